# Installing Kestro on a Linux desktop, and its .deb.
#
#   cmake --install <build dir>                      (or with DESTDIR=... for a staging tree)
#   cmake --build <build dir> --target package       (writes kestro_<version>_<arch>.deb)
#
# The program goes to games (a game's place on Debian), its menu entry, icons and
# AppStream entry where desktops and software centres look for them, the manual
# page to section 6, and the help pages (also compiled into the program), the
# copyright file and the changelog to the documentation folder.
include(GNUInstallDirs)

install(TARGETS kestro RUNTIME DESTINATION games)
# Modem play's line I/O module, in the program's private library folder, where
# the program looks for it (src/CMakeLists.txt).
install(TARGETS kestro_line_io LIBRARY DESTINATION ${KESTRO_LINE_IO_INSTALL_DIR})
# A stripped install (the .deb) also drops the compiler's notes, as Debian's
# tools do; the program and the module are linked with read-only relocations,
# bound at start.
target_link_options(kestro PRIVATE -Wl,-z,relro,-z,now)
target_link_options(kestro_line_io PRIVATE -Wl,-z,relro,-z,now)
if(CMAKE_OBJCOPY)
  foreach(binary games/kestro ${KESTRO_LINE_IO_INSTALL_DIR}/$<TARGET_FILE_NAME:kestro_line_io>)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()
# The menu entry and the AppStream entry are named after Kestro's AppStream id,
# org.example.kestro (the homepage's name reversed, all lowercase).
# Both carry every language's names (cmake/KestroTranslations.cmake).
install(FILES ${KESTRO_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/kestro.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The same icon as PNGs at the icon theme's fixed sizes, for menus and docks that
# do not scale SVG: drawn from the SVG by tools/render_icon.cpp when the build
# runs (the "kestro_icons" target), again whenever the drawing or the tool
# changes. Building the program draws them too, so that an install after any
# build of the program is whole.
add_executable(render_icon ${PROJECT_SOURCE_DIR}/tools/render_icon.cpp)
target_link_libraries(render_icon PRIVATE Qt6::Gui)
set_target_properties(render_icon PROPERTIES AUTOMOC OFF)
set(kestro_icon_pngs "")
foreach(size 16 22 24 32 48 64 128 256)
  set(folder ${CMAKE_BINARY_DIR}/icons/${size}x${size})
  add_custom_command(OUTPUT ${folder}/kestro.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND render_icon ${PROJECT_SOURCE_DIR}/desktop/kestro.svg ${size} ${folder}/kestro.png
    DEPENDS render_icon ${PROJECT_SOURCE_DIR}/desktop/kestro.svg
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND kestro_icon_pngs ${folder}/kestro.png)
  install(FILES ${folder}/kestro.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(kestro_icons ALL DEPENDS ${kestro_icon_pngs})
add_dependencies(kestro kestro_icons kestro_catalogues)
install(FILES ${KESTRO_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KESTRO_HELP_PAGES}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestro/help)
foreach(page ${KESTRO_TRANSLATED_HELP_PAGES})
  get_filename_component(folder ${page} DIRECTORY)
  get_filename_component(language ${folder} NAME)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestro/help/${language})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestro)
# The help pages registered with the system's documentation index.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/kestro.doc-base
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base RENAME kestro)

# The manual page and the changelog are installed gzipped, as Debian wants them;
# gzip -n -9 leaves out the name and time, so the same text gives the same bytes.
# They are compressed when CMake configures, and again whenever the text changes.
function(kestro_gzip source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
  execute_process(COMMAND gzip -n -9 -c ${source}
                  OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/${output}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()
kestro_gzip(${PROJECT_SOURCE_DIR}/packaging/kestro.6 kestro.6.gz)
kestro_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/kestro.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The manual page in the languages the game speaks: its name line, what the
# game is, and where the rest is told.
foreach(language ${KESTRO_LANGUAGES})
  kestro_gzip(${PROJECT_SOURCE_DIR}/packaging/man/kestro.${language}.6 kestro.${language}.6.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/kestro.${language}.6.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man6 RENAME kestro.6.gz)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestro)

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
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestro.example.org/")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Files owned by root with the modes Debian expects (0644 for control files).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The Qt libraries come from dpkg-shlibdeps (dpkg-dev); the plugins it cannot see
# are listed: the window system's (qt6-qpa-plugins) and the SVG icon's (libqt6svg6).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# The mDNS responder through which games on the same network are found (the
# client library itself comes from dpkg-shlibdeps, through the modem play module).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, avahi-daemon")
include(CPack)
