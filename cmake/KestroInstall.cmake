# Installing Kestro on a Linux desktop, and its .deb.
#
#   cmake --install <build dir>                      (or with DESTDIR=... for a staging tree)
#   cmake --build <build dir> --target package       (writes kestro_<version>_<arch>.deb)
#
# The program goes to bin, its menu entry and icon where desktops look for them,
# and the help pages (also compiled into the program) to the documentation folder.
include(GNUInstallDirs)

install(TARGETS kestro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/desktop/kestro.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/kestro.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KESTRO_HELP_PAGES}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestro/help)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestro developers")
set(CPACK_PACKAGE_CONTACT "The Kestro developers <kestro@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dice game for one to eight players")
set(CPACK_PACKAGE_DESCRIPTION "Throw six dice, keep the ones that score and decide whether to roll on
or bank your points. The first player past 15,000 starts the final round.
People and computer players can share a game, and two computers can play
one game over a pair of modems.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The Qt libraries come from dpkg-shlibdeps (dpkg-dev); the plugins it cannot see
# are listed: the window system's (qt6-qpa-plugins) and the SVG icon's (libqt6svg6).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2")
include(CPack)
