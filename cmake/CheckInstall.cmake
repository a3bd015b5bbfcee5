# A test of the desktop install: installs the build into a staging folder (DESTDIR)
# and checks that the program, its line I/O module, its menu entry, its icons, its
# AppStream entry, the manual page and the documentation are there.
#
#   cmake -DBUILD_DIR=<build dir> -DSTAGE=<empty folder>
#         -DLINE_IO_DIR=<the module's folder from the prefix> -P CheckInstall.cmake
if(NOT BUILD_DIR OR NOT STAGE OR NOT LINE_IO_DIR)
  message(FATAL_ERROR "usage: cmake -DBUILD_DIR=<build dir> -DSTAGE=<folder> -DLINE_IO_DIR=<folder> -P CheckInstall.cmake")
endif()

file(REMOVE_RECURSE "${STAGE}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(root "${STAGE}/usr")
set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# The program, among the games: an executable ELF file.
set(program "${root}/games/kestro")
if(EXISTS "${program}")
  file(READ "${program}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    fail("games/kestro is not a program")
  endif()
else()
  fail("games/kestro is missing")
endif()

# Modem play's line I/O module, in the program's private library folder, where
# the program looks for it (test_line_io_loading checks the program's side). The
# program itself links neither Qt Network, Qt SerialPort nor the router libraries
# (miniupnpc, libnatpmp); the module does.
set(module "${root}/${LINE_IO_DIR}/kestro_line_io.so")
find_program(READELF readelf)
if(NOT EXISTS "${module}")
  fail("${LINE_IO_DIR}/kestro_line_io.so is missing")
elseif(READELF AND EXISTS "${program}")
  foreach(binary program module)
    execute_process(COMMAND ${READELF} --dynamic "${${binary}}" OUTPUT_VARIABLE ${binary}_dynamic
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      fail("readelf cannot read the ${binary}")
    endif()
  endforeach()
  foreach(library libQt6Network libQt6SerialPort libminiupnpc libnatpmp)
    if(program_dynamic MATCHES "NEEDED[^\n]*${library}\\.so")
      fail("the program links ${library}")
    endif()
    if(NOT module_dynamic MATCHES "NEEDED[^\n]*${library}\\.so")
      fail("the line I/O module does not link ${library}")
    endif()
  endforeach()
endif()

# The menu entry and the AppStream entry are named after the AppStream id.
set(id org.example.kestro)

# The menu entry: starts the program by name with our icon, among the board games.
# Named after the id, not the program, it names the program's windows as X11
# knows them (WM_CLASS "kestro", the program's name) so that docks tie them to it.
set(entry "${root}/share/applications/${id}.desktop")
if(EXISTS "${entry}")
  file(STRINGS "${entry}" lines)
  foreach(line "[Desktop Entry]" "Type=Application" "Name=Kestro" "Exec=kestro" "Icon=kestro"
               "StartupWMClass=kestro" "Categories=Game;BoardGame;")
    # A list of the file's lines cannot hold ";" as such: compare line by line.
    set(present FALSE)
    foreach(candidate IN LISTS lines)
      string(REPLACE ";" "" flat_candidate "${candidate}")
      string(REPLACE ";" "" flat_line "${line}")
      if(flat_candidate STREQUAL flat_line)
        set(present TRUE)
      endif()
    endforeach()
    if(NOT present)
      fail("${id}.desktop lacks the line ${line}")
    endif()
  endforeach()
  find_program(VALIDATE desktop-file-validate)
  if(VALIDATE)
    execute_process(COMMAND ${VALIDATE} "${entry}" RESULT_VARIABLE valid
                    OUTPUT_VARIABLE complaint ERROR_VARIABLE complaint)
    if(NOT valid EQUAL 0 OR NOT complaint STREQUAL "")
      fail("${id}.desktop does not validate: ${complaint}")
    endif()
  endif()
else()
  fail("share/applications/${id}.desktop is missing")
endif()

# The icon, named as the entry names it, scalable.
set(icon "${root}/share/icons/hicolor/scalable/apps/kestro.svg")
if(EXISTS "${icon}")
  file(READ "${icon}" drawing)
  if(NOT drawing MATCHES "<svg[^>]*viewBox")
    fail("kestro.svg is not an SVG drawing")
  endif()
else()
  fail("share/icons/hicolor/scalable/apps/kestro.svg is missing")
endif()

# The icon drawn at each of the theme's fixed sizes, in the folder of its size: a
# PNG (its signature and its first chunk, IHDR) of that width and height, 8-bit
# RGBA so that the corners stay see-through.
foreach(size 16 22 24 32 48 64 128 256)
  set(file "share/icons/hicolor/${size}x${size}/apps/kestro.png")
  if(NOT EXISTS "${root}/${file}")
    fail("${file} is missing")
    continue()
  endif()
  file(READ "${root}/${file}" header LIMIT 26 HEX)
  string(LENGTH "${header}" length)
  if(NOT length EQUAL 52 OR NOT header MATCHES "^89504e470d0a1a0a0000000d49484452")
    fail("${file} is not a PNG")
    continue()
  endif()
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  string(SUBSTRING "${header}" 48 4 depth_and_type)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT width EQUAL size OR NOT height EQUAL size)
    fail("${file} is ${width}x${height}")
  endif()
  if(NOT depth_and_type STREQUAL "0806")
    fail("${file} is not 8-bit RGBA")
  endif()
endforeach()

# The AppStream entry, naming the menu entry and the program.
set(metainfo "${root}/share/metainfo/${id}.metainfo.xml")
if(EXISTS "${metainfo}")
  file(READ "${metainfo}" component)
  foreach(part "<id>${id}</id>"
               "<launchable type=\"desktop-id\">${id}.desktop</launchable>"
               "<binary>kestro</binary>")
    string(FIND "${component}" "${part}" at)
    if(at EQUAL -1)
      fail("the AppStream entry lacks ${part}")
    endif()
  endforeach()
else()
  fail("share/metainfo/${id}.metainfo.xml is missing")
endif()

# The manual page, the copyright file and the changelog, gzipped where Debian
# wants them.
foreach(file share/man/man6/kestro.6.gz share/doc/kestro/changelog.gz)
  if(EXISTS "${root}/${file}")
    file(READ "${root}/${file}" magic LIMIT 2 HEX)
    if(NOT magic STREQUAL "1f8b")
      fail("${file} is not gzipped")
    endif()
  else()
    fail("${file} is missing")
  endif()
endforeach()
if(NOT EXISTS "${root}/share/doc/kestro/copyright")
  fail("share/doc/kestro/copyright is missing")
endif()

# The help pages, starting from the contents.
foreach(page contents.html rules.html main_screen.html players_dialog.html
             colors_messages.html modem_play.html computer_players.html)
  if(NOT EXISTS "${root}/share/doc/kestro/help/${page}")
    fail("help page ${page} is missing")
  endif()
endforeach()

# The languages Kestro speaks: a catalogue, a manual page and the help pages
# for each.
foreach(language de fr es)
  foreach(file share/locale/${language}/LC_MESSAGES/kestro.mo share/man/${language}/man6/kestro.6.gz
               share/doc/kestro/help/${language}/contents.html share/doc/kestro/help/${language}/rules.html)
    if(NOT EXISTS "${root}/${file}")
      fail("${file} is missing")
    endif()
  endforeach()
endforeach()

# Nothing of the build besides (libraries, headers, test programs).
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^usr/(games/kestro$|${LINE_IO_DIR}/kestro_line_io\\.so$|share/applications/|share/icons/|share/metainfo/|share/man/(|[a-z][a-z]/)man6/kestro\\.6\\.gz$|share/locale/[a-z][a-z]/LC_MESSAGES/kestro\\.mo$|share/doc-base/kestro$|share/doc/kestro/)")
    fail("unexpected file installed: ${file}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The install into ${STAGE} is not right:\n${failures}")
endif()
list(JOIN installed "\n  " listing)
message(STATUS "Installed:\n  ${listing}")
