# Installing on Linux: the program, its desktop entry, the icon theme's sizes made from one source
# image, the AppStream metadata and the page API's declarations. CPack packs the same files as a
# Debian package whose library dependencies dpkg-shlibdeps reads from the program.
#
# The desktop entry, the icons and the metadata are named after ZORA_APP_ID, which is also the
# class of the program's windows, so the desktop shows the installed icon for them.

include(GNUInstallDirs)

find_program(ZORA_RSVG_CONVERT rsvg-convert REQUIRED)

set(ZORA_PROGRAM_NAME ze-dodur-urirozo)
set(ZORA_SUMMARY "Desktop client of the ${ZORA_PRODUCT_NAME} cloud platform")
set(ZORA_HOMEPAGE "${ZORA_WEBAPP_URL}")
# The desktop finds the program on PATH, wherever the prefix put it.
set(ZORA_INSTALLED_PROGRAM ${ZORA_PROGRAM_NAME})

set(packaging ${PROJECT_SOURCE_DIR}/packaging/linux)
set(staged ${CMAKE_BINARY_DIR}/packaging)
configure_file(${packaging}/app.desktop.in ${staged}/${ZORA_APP_ID}.desktop @ONLY)
configure_file(${packaging}/app.metainfo.xml.in ${staged}/${ZORA_APP_ID}.metainfo.xml @ONLY)

install(TARGETS ${ZORA_PROGRAM_NAME} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${staged}/${ZORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${staged}/${ZORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon theme's usual application sizes, each drawn from the vector source, and the source
# itself for any other size.
set(icon_pngs "")
foreach(side 16 22 24 32 48 64 128 256 512)
  set(folder ${staged}/icons/${side}x${side})
  set(png ${folder}/${ZORA_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${ZORA_RSVG_CONVERT} -w ${side} -h ${side} -o ${png} ${packaging}/icon.svg
    DEPENDS ${packaging}/icon.svg
    COMMENT "Drawing the ${side}x${side} application icon" VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
endforeach()
add_custom_target(zora_icons ALL DEPENDS ${icon_pngs})
install(FILES ${packaging}/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${ZORA_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zoraradod)
set(CPACK_PACKAGE_VENDOR ${ZORA_PRODUCT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${ZORA_SUMMARY})
set(CPACK_PACKAGE_CONTACT "${ZORA_PRODUCT_NAME} <desktop@${ZORA_PLATFORM_DOMAIN}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZORA_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
