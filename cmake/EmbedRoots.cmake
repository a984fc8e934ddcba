# Embeds the public root certificates into the binary: the PEM files of SOURCES (the Mozilla root
# program's certificates as Debian's ca-certificates package ships them, one file per root) become
# the constant zora::http::kPublicRootsPem in the generated source OUTPUT. The program then trusts
# these roots, whatever the machine it runs on holds.
#
# Run as a script: cmake -DSOURCES=<;-list> -DOUTPUT=... -P EmbedRoots.cmake

cmake_policy(VERSION 3.25)

set(pem "")
foreach(file IN LISTS SOURCES)
  file(READ ${file} text)
  if(NOT text MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "${file} holds no PEM certificate")
  endif()
  string(STRIP "${text}" text)
  string(APPEND pem "${text}\n")
endforeach()
if(pem MATCHES "\\)zora_pem\"")
  message(FATAL_ERROR "the root certificates contain the embedding delimiter")
endif()

file(WRITE ${OUTPUT}.new
     "// Generated from the public root certificates; do not edit.\n"
     "#include \"support/tls_roots.h\"\n\n"
     "namespace zora::http {\n\n"
     "const std::string_view kPublicRootsPem = R\"zora_pem(${pem})zora_pem\";\n\n"
     "}  // namespace zora::http\n")
# Touch the output only when it changes, so a rerun rebuilds nothing.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
