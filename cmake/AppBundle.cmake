# Application bundle folders laid out as the product ships: <Name>.app/Contents/MacOS/<program>
# and Contents/Info.plist naming it, so that relaunching and updating find the program here the
# way they do on the product's own platform.
#
# zora_app_bundle(<target> PROGRAM <executable target> FOLDER <.../Name.app>
#                 EXECUTABLE_NAME <file name> VERSION <version> [ALL])
#   a custom target that remakes the bundle folder whenever the program changes.
#
# Run as a script (cmake -P) with PROGRAM (a file), FOLDER, EXECUTABLE_NAME, VERSION, ZORA_APP_ID
# and ZORA_PRODUCT_NAME to make one bundle folder, replacing whatever was there; with STRIP (a strip program) the bundle's copy
# of the program loses its debugging information, as a shipped one does.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  # The name lands in Info.plist unescaped and in the MacOS folder as one file name.
  if(NOT EXECUTABLE_NAME MATCHES "^[A-Za-z0-9._-]+$" OR EXECUTABLE_NAME MATCHES "^\\.\\.?$")
    message(FATAL_ERROR "not a plain file name for the bundle's program: '${EXECUTABLE_NAME}'")
  endif()
  if(NOT VERSION MATCHES "^[0-9A-Za-z.+-]+$")
    message(FATAL_ERROR "not a version: '${VERSION}'")
  endif()
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}/Contents/MacOS")
  file(COPY_FILE "${PROGRAM}" "${FOLDER}/Contents/MacOS/${EXECUTABLE_NAME}")
  if(STRIP)
    execute_process(COMMAND "${STRIP}" --strip-debug "${FOLDER}/Contents/MacOS/${EXECUTABLE_NAME}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  configure_file("${CMAKE_CURRENT_LIST_DIR}/Info.plist.in" "${FOLDER}/Contents/Info.plist" @ONLY)
  return()
endif()

set(ZORA_APP_BUNDLE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
set(ZORA_APP_BUNDLE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/Info.plist.in)

# The command that makes a bundle folder from a program target, for add_custom_command. A further
# argument STRIP strips the bundle's copy of the program.
function(zora_app_bundle_command out program folder executable_name version)
  set(strip "")
  if(ARGN STREQUAL "STRIP")
    set(strip -DSTRIP=${CMAKE_STRIP})
  endif()
  set(${out}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DFOLDER=${folder}
              -DEXECUTABLE_NAME=${executable_name} -DVERSION=${version}
              -DZORA_APP_ID=${ZORA_APP_ID} -DZORA_PRODUCT_NAME=${ZORA_PRODUCT_NAME} ${strip}
              -P ${ZORA_APP_BUNDLE_SCRIPT}
      PARENT_SCOPE)
endfunction()

function(zora_app_bundle target)
  cmake_parse_arguments(ARG "ALL" "PROGRAM;FOLDER;EXECUTABLE_NAME;VERSION" "" ${ARGN})
  zora_app_bundle_command(command ${ARG_PROGRAM} ${ARG_FOLDER} ${ARG_EXECUTABLE_NAME}
                          ${ARG_VERSION})
  set(outputs ${ARG_FOLDER}/Contents/Info.plist
              ${ARG_FOLDER}/Contents/MacOS/${ARG_EXECUTABLE_NAME})
  add_custom_command(
    OUTPUT ${outputs} ${command}
    DEPENDS ${ARG_PROGRAM} ${ZORA_APP_BUNDLE_SCRIPT} ${ZORA_APP_BUNDLE_TEMPLATE}
    COMMENT "Making the bundle ${ARG_FOLDER}" VERBATIM)
  set(all "")
  if(ARG_ALL)
    set(all ALL)
  endif()
  add_custom_target(${target} ${all} DEPENDS ${outputs})
endfunction()
