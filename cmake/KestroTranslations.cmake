# Kestro in the player's language: GNU gettext's catalogues (po/<lang>.po),
# compiled with msgfmt into the build tree's locale/<lang>/LC_MESSAGES/kestro.mo,
# where the program run from the build tree and the tests find them, and
# installed under share/locale/. The menu entry and the AppStream entry get
# their translations merged in from the same catalogues.
include(GNUInstallDirs)
find_program(KESTRO_MSGFMT msgfmt REQUIRED)
file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS KESTRO_LANGUAGES REGEX "^[a-zA-Z_@]+$")
set(KESTRO_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
set(kestro_catalogues "")
set(kestro_po_files "")
foreach(language ${KESTRO_LANGUAGES})
  set(po ${PROJECT_SOURCE_DIR}/po/${language}.po)
  set(mo ${KESTRO_LOCALE_DIR}/${language}/LC_MESSAGES/kestro.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KESTRO_LOCALE_DIR}/${language}/LC_MESSAGES
    COMMAND ${KESTRO_MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${language} catalogue"
    VERBATIM)
  list(APPEND kestro_catalogues ${mo})
  list(APPEND kestro_po_files ${po})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_DATADIR}/locale/${language}/LC_MESSAGES)
endforeach()

# The menu entry and the AppStream entry, every language's texts merged in.
set(KESTRO_DESKTOP_FILE ${CMAKE_BINARY_DIR}/desktop/org.example.kestro.desktop)
set(KESTRO_METAINFO_FILE ${CMAKE_BINARY_DIR}/desktop/org.example.kestro.metainfo.xml)
add_custom_command(OUTPUT ${KESTRO_DESKTOP_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop
  COMMAND ${KESTRO_MSGFMT} --desktop --template=${PROJECT_SOURCE_DIR}/desktop/org.example.kestro.desktop
          -d ${PROJECT_SOURCE_DIR}/po -o ${KESTRO_DESKTOP_FILE}
  DEPENDS ${PROJECT_SOURCE_DIR}/desktop/org.example.kestro.desktop ${kestro_po_files}
          ${PROJECT_SOURCE_DIR}/po/LINGUAS
  COMMENT "Merging the translations into the menu entry"
  VERBATIM)
add_custom_command(OUTPUT ${KESTRO_METAINFO_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop
  COMMAND ${KESTRO_MSGFMT} --xml --template=${PROJECT_SOURCE_DIR}/desktop/org.example.kestro.metainfo.xml
          -d ${PROJECT_SOURCE_DIR}/po -o ${KESTRO_METAINFO_FILE}
  DEPENDS ${PROJECT_SOURCE_DIR}/desktop/org.example.kestro.metainfo.xml ${kestro_po_files}
          ${PROJECT_SOURCE_DIR}/po/LINGUAS
  COMMENT "Merging the translations into the AppStream entry"
  VERBATIM)
add_custom_target(kestro_catalogues ALL DEPENDS ${kestro_catalogues} ${KESTRO_DESKTOP_FILE} ${KESTRO_METAINFO_FILE})

# "cmake --build <dir> --target update-po": the template extracted again from
# the sources, and every language's catalogue brought up to it (new texts
# untranslated, changed ones fuzzy) for a translator to finish.
add_custom_target(update-po
  COMMAND sh ${PROJECT_SOURCE_DIR}/po/update.sh
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Extracting the texts into po/kestro.pot and merging the catalogues"
  VERBATIM)
