# Embeds the page scripts (page/*.js and the services' own services/**/*.js) into the binary as
# std::string_view constants in the generated header "page/scripts.h": page/bootstrap.js becomes
# zora::page::scripts::kBootstrap, services/shell/shell_link.js becomes kShellLink.
#
# Run as a script (cmake -P) with OUTPUT_DIR and SOURCES (a ;-list) to write the files.

function(zora_script_constant file out)
  get_filename_component(stem ${file} NAME_WE)
  string(REPLACE "_" ";" words ${stem})
  set(name "k")
  foreach(word IN LISTS words)
    string(SUBSTRING ${word} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(APPEND name ${first}${rest})
  endforeach()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(VERSION 3.25)
  set(header "#pragma once\n// Generated from the page scripts; do not edit.\n\n#include <string_view>\n\nnamespace zora::page::scripts {\n\n")
  set(source "#include \"page/scripts.h\"\n\nnamespace zora::page::scripts {\n\n")
  set(seen "")
  foreach(file IN LISTS SOURCES)
    zora_script_constant(${file} name)
    if(name IN_LIST seen)
      message(FATAL_ERROR "two page scripts would both be ${name}: rename ${file}")
    endif()
    list(APPEND seen ${name})
    file(READ ${file} text)
    string(FIND "${text}" ")zora_js\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} contains the embedding delimiter")
    endif()
    string(APPEND header "extern const std::string_view ${name};\n")
    string(APPEND source "const std::string_view ${name} = R\"zora_js(${text})zora_js\";\n\n")
  endforeach()
  string(APPEND header "\n}  // namespace zora::page::scripts\n")
  string(APPEND source "}  // namespace zora::page::scripts\n")
  file(WRITE ${OUTPUT_DIR}/page/scripts.h.new "${header}")
  file(WRITE ${OUTPUT_DIR}/page/scripts.cpp.new "${source}")
  # Touch the outputs only when they change, so an edit elsewhere rebuilds nothing.
  foreach(out scripts.h scripts.cpp)
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT_DIR}/page/${out}.new
                            ${OUTPUT_DIR}/page/${out})
  endforeach()
  return()
endif()

# zora_embed_scripts(<target> [<generated script>...]): the library of every page script of the
# tree (page/*.js, and services/**/*.js), plus the given scripts that the build generates. The
# modules under page/api are not scripts of their own: they reach the page through their bundle.
function(zora_embed_scripts target)
  file(GLOB page_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/page/*.js)
  file(GLOB_RECURSE service_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/services/*.js)
  set(scripts ${page_scripts} ${service_scripts} ${ARGN})
  list(SORT scripts)
  set(out ${CMAKE_BINARY_DIR}/generated)
  add_custom_command(
    OUTPUT ${out}/page/scripts.h ${out}/page/scripts.cpp
    COMMAND ${CMAKE_COMMAND} -DOUTPUT_DIR=${out} "-DSOURCES=${scripts}" -P
            ${PROJECT_SOURCE_DIR}/cmake/EmbedScripts.cmake
    DEPENDS ${scripts} ${PROJECT_SOURCE_DIR}/cmake/EmbedScripts.cmake
    COMMENT "Embedding the page scripts"
    VERBATIM)
  add_library(${target} STATIC ${out}/page/scripts.cpp)
  target_include_directories(${target} PUBLIC ${out})
endfunction()
