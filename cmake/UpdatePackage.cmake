# Signed update packages for a local update endpoint, as the demo and the end-to-end tests serve
# them: a signing key per build tree, a package (a gzip'ed tar of a bundle folder) with its
# minisign signature, and the static manifest that offers it at the path the updater asks for.
#
# Run as a script (cmake -P) with STAGE, TOP_FOLDER, PACKAGE, SECRET_KEY, MANIFEST, URL, VERSION,
# NOTES and PLATFORM to pack STAGE/TOP_FOLDER into PACKAGE, sign it and write the manifest.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)

  # A JSON string literal holding `text`.
  function(zora_json_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
  endfunction()

  get_filename_component(package_folder "${PACKAGE}" DIRECTORY)
  file(MAKE_DIRECTORY "${package_folder}")
  execute_process(COMMAND tar czf "${PACKAGE}" "${TOP_FOLDER}" WORKING_DIRECTORY "${STAGE}"
                  COMMAND_ERROR_IS_FATAL ANY)
  # The key has no password, so minisign asks for nothing (its input is closed all the same).
  execute_process(COMMAND minisign -S -s "${SECRET_KEY}" -m "${PACKAGE}" -x "${PACKAGE}.minisig"
                  INPUT_FILE /dev/null OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND base64 -w0 "${PACKAGE}.minisig" OUTPUT_VARIABLE signature
                  COMMAND_ERROR_IS_FATAL ANY)
  string(TIMESTAMP published "%Y-%m-%dT%H:%M:%SZ" UTC)
  foreach(field VERSION NOTES PLATFORM URL)
    zora_json_string(${field}_json "${${field}}")
  endforeach()
  zora_json_string(signature_json "${signature}")
  file(WRITE "${MANIFEST}" "{
  \"version\": ${VERSION_json},
  \"notes\": ${NOTES_json},
  \"pub_date\": \"${published}\",
  \"platforms\": {
    ${PLATFORM_json}: {
      \"url\": ${URL_json},
      \"signature\": ${signature_json}
    }
  }
}
")
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/AppBundle.cmake)
set(ZORA_UPDATE_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_FILE})
# Where the updater looks for its manifest, below the update origin.
set(ZORA_UPDATE_MANIFEST_DIR static-v2/suite/updates/desktop)

# zora_update_key(<folder> <variable>): a minisign key pair without a password in <folder>
# (key.pub, key.sec), made unless both are there, and <variable> set to the base64 of key.pub,
# the form the product's compiled-in public key takes. Made while configuring because that key is
# compiled in; it belongs to the build tree and is never committed.
function(zora_update_key folder variable)
  set(public ${folder}/key.pub)
  set(secret ${folder}/key.sec)
  if(NOT EXISTS ${public} OR NOT EXISTS ${secret})
    find_program(ZORA_MINISIGN minisign REQUIRED)
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND ${ZORA_MINISIGN} -G -f -W -p ${public} -s ${secret}
                    INPUT_FILE /dev/null OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  endif()
  execute_process(COMMAND base64 -w0 ${public} OUTPUT_VARIABLE encoded COMMAND_ERROR_IS_FATAL ANY)
  # A key pair removed from the build tree is made afresh, and the program built with it.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${public} ${secret})
  set(${variable} ${encoded} PARENT_SCOPE)
endfunction()

# This build's key in the manifest's "platforms": the target's system and architecture, named as
# the updater names them (a Mac reports its processor as "arm64", the updater says "aarch64").
function(zora_update_platform out)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
  string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
  if(processor STREQUAL "arm64")
    set(processor aarch64)
  elseif(processor STREQUAL "amd64")
    set(processor x86_64)
  endif()
  set(${out} ${system}-${processor} PARENT_SCOPE)
endfunction()

# zora_update_package(<target> PROGRAM <executable target> EXECUTABLE_NAME <file name>
#                     VERSION <version> TOP_FOLDER <Name.app> KEY_FOLDER <folder> SITE <folder>
#                     ORIGIN <origin> NOTES <text> [ALL])
#   packs PROGRAM (stripped) as the bundle TOP_FOLDER, signs the package with the key in KEY_FOLDER and
#   writes the manifest offering VERSION for this platform, both under
#   SITE/static-v2/suite/updates/desktop, for a server that serves SITE at ORIGIN.
function(zora_update_package target)
  cmake_parse_arguments(
    ARG "ALL" "PROGRAM;EXECUTABLE_NAME;VERSION;TOP_FOLDER;KEY_FOLDER;SITE;ORIGIN;NOTES" "" ${ARGN})
  zora_update_platform(platform)
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}-stage)
  set(package_name Zoraradod_${ARG_VERSION}_${platform}.app.tar.gz)
  set(served ${ARG_SITE}/${ZORA_UPDATE_MANIFEST_DIR})
  set(outputs ${served}/latest.json ${served}/${package_name})
  # Shipped without debugging information, which would only make the download several times
  # larger.
  zora_app_bundle_command(bundle ${ARG_PROGRAM} ${stage}/${ARG_TOP_FOLDER} ${ARG_EXECUTABLE_NAME}
                          ${ARG_VERSION} STRIP)
  add_custom_command(
    OUTPUT ${outputs} ${bundle}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DTOP_FOLDER=${ARG_TOP_FOLDER}
            -DPACKAGE=${served}/${package_name} -DSECRET_KEY=${ARG_KEY_FOLDER}/key.sec
            -DMANIFEST=${served}/latest.json
            -DURL=${ARG_ORIGIN}/${ZORA_UPDATE_MANIFEST_DIR}/${package_name}
            -DVERSION=${ARG_VERSION} "-DNOTES=${ARG_NOTES}" -DPLATFORM=${platform}
            -P ${ZORA_UPDATE_PACKAGE_SCRIPT}
    DEPENDS ${ARG_PROGRAM} ${ZORA_APP_BUNDLE_SCRIPT} ${ZORA_APP_BUNDLE_TEMPLATE}
            ${ZORA_UPDATE_PACKAGE_SCRIPT} ${ARG_KEY_FOLDER}/key.sec
    COMMENT "Making the signed ${ARG_VERSION} update package in ${served}" VERBATIM)
  set(all "")
  if(ARG_ALL)
    set(all ALL)
  endif()
  add_custom_target(${target} ${all} DEPENDS ${outputs})
endfunction()

# zora_update_products(<name> WEBAPP_URL <url> ORIGIN <origin> FOLDER <folder>
#                      NEXT_VERSION <version> NOTES <text> [PACKAGE_FOLDER <Name.app>]
#                      [PACKAGE_EXECUTABLE_NAME <file name>] [ALL])
# What a local update flow needs, with a signing key of its own in FOLDER:
#   <name>         the product at the project's version, loading WEBAPP_URL and asking ORIGIN
#                  for updates;
#   <name>-next    the same product at NEXT_VERSION;
#   <name>-bundle  FOLDER/bundle/Zoraradod.app, a bundle holding <name> under its own name;
#   <name>-update  the signed package of <name>-next (top folder PACKAGE_FOLDER, default
#                  Zoraradod.app; its program named PACKAGE_EXECUTABLE_NAME, default <name>) and
#                  the manifest offering it, under FOLDER/site: serve FOLDER/site/static-v2 at
#                  ORIGIN/static-v2/.
# With ALL every build makes them; otherwise only <name> is built by default.
function(zora_update_products name)
  cmake_parse_arguments(
    ARG "ALL" "WEBAPP_URL;ORIGIN;FOLDER;NEXT_VERSION;NOTES;PACKAGE_FOLDER;PACKAGE_EXECUTABLE_NAME"
    "" ${ARGN})
  if(NOT DEFINED ARG_PACKAGE_FOLDER)
    set(ARG_PACKAGE_FOLDER Zoraradod.app)
  endif()
  if(NOT DEFINED ARG_PACKAGE_EXECUTABLE_NAME)
    set(ARG_PACKAGE_EXECUTABLE_NAME ${name})
  endif()
  set(all "")
  if(ARG_ALL)
    set(all ALL)
  endif()

  zora_update_key(${ARG_FOLDER} pubkey)
  set(settings WEBAPP_URL ${ARG_WEBAPP_URL} UPDATE_ORIGIN ${ARG_ORIGIN} UPDATER_PUBKEY ${pubkey})
  zora_product_config(${name}-config ${settings})
  zora_product_executable(${name} ${name}-config)
  zora_product_config(${name}-next-config ${settings} VERSION ${ARG_NEXT_VERSION})
  zora_product_executable(${name}-next ${name}-next-config)
  if(NOT ARG_ALL)
    set_target_properties(${name}-next PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()

  zora_app_bundle(${name}-bundle ${all} PROGRAM ${name}
                  FOLDER ${ARG_FOLDER}/bundle/Zoraradod.app EXECUTABLE_NAME ${name}
                  VERSION ${PROJECT_VERSION})
  zora_update_package(${name}-update ${all} PROGRAM ${name}-next
                      EXECUTABLE_NAME ${ARG_PACKAGE_EXECUTABLE_NAME}
                      VERSION ${ARG_NEXT_VERSION} TOP_FOLDER ${ARG_PACKAGE_FOLDER}
                      KEY_FOLDER ${ARG_FOLDER} SITE ${ARG_FOLDER}/site ORIGIN ${ARG_ORIGIN}
                      NOTES "${ARG_NOTES}")
endfunction()
