# A test of the .deb: builds the package from a built tree into a folder of its
# own, then holds it to Debian's checks: lintian (no error, no warning), the
# AppStream entry (appstreamcli, offline, not even a pedantic note), the menu
# entry (desktop-file-validate), and the Qt libraries modem play links in its
# Depends.
#
#   cmake -DBUILD_DIR=<build dir> -DWORK=<folder of its own> -P CheckPackage.cmake
if(NOT BUILD_DIR OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DBUILD_DIR=<build dir> -DWORK=<folder> -P CheckPackage.cmake")
endif()

foreach(tool cpack lintian appstreamcli desktop-file-validate dpkg-deb)
  string(MAKE_C_IDENTIFIER "${tool}" var)
  find_program(${var}_PROGRAM ${tool})
  if(NOT ${var}_PROGRAM)
    message(FATAL_ERROR "${tool} is missing: scripts/setup.sh installs it")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/tmp")
set(ENV{TMPDIR} "${WORK}/tmp")

# The build tree's own CPack settings, as the "package" target uses them, but
# without its first step: for Makefiles cpack runs the "preinstall" target, which
# builds everything. A generator without that step packages the tree as it is
# built and leaves the shared build folder alone.
file(WRITE "${WORK}/CPackConfig.cmake"
     "include(\"${BUILD_DIR}/CPackConfig.cmake\")\nset(CPACK_CMAKE_GENERATOR Ninja)\n")
execute_process(COMMAND ${cpack_PROGRAM} --config ${WORK}/CPackConfig.cmake -B ${WORK}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(GLOB debs "${WORK}/*.deb")
list(LENGTH debs count)
if(NOT result EQUAL 0 OR NOT count EQUAL 1)
  message(FATAL_ERROR "cpack did not make one .deb:\n${output}")
endif()
set(deb "${debs}")
message(STATUS "Package: ${deb}")

set(failures "")
# A function, not a macro: the tools' reports may hold characters a macro would
# read as CMake code.
function(fail text)
  set(failures "${failures}  ${text}\n" PARENT_SCOPE)
endfunction()

# Lintian with the default profile; info and pedantic tags are shown, not failed.
# (Its notice about running as root goes to stderr and is no tag.)
execute_process(COMMAND ${lintian_PROGRAM} --fail-on error,warning --display-info --pedantic ${deb}
                RESULT_VARIABLE result OUTPUT_VARIABLE tags ERROR_VARIABLE notes)
message(STATUS "lintian:\n${tags}")
if(NOT result EQUAL 0 OR tags MATCHES "(^|\n)[EW]: ")
  fail("lintian reports errors or warnings:\n${tags}${notes}")
endif()

# The package's contents, unpacked, for the checks of single files.
set(root "${WORK}/root")
execute_process(COMMAND ${dpkg_deb_PROGRAM} -x ${deb} ${root} RESULT_VARIABLE result
                ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "dpkg-deb cannot unpack ${deb}:\n${output}")
endif()

# The AppStream entry, checked with the tree it ships in: its file is named after
# its id, and its launchable is a menu entry in the package. Every note fails it,
# down to the pedantic ones (an id with capitals is only pedantic); the report
# indents them under the file's name.
file(GLOB metainfo "${root}/usr/share/metainfo/*.metainfo.xml")
if(metainfo)
  execute_process(COMMAND ${appstreamcli_PROGRAM} validate-tree --no-net --pedantic ${root}
                  RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
  if(NOT result EQUAL 0 OR report MATCHES "(^|\n) *[EWIP]: ")
    fail("the AppStream entry does not validate:\n${report}")
  endif()
else()
  fail("no AppStream entry in usr/share/metainfo")
endif()

set(entry "${root}/usr/share/applications/org.example.kestro.desktop")
if(EXISTS "${entry}")
  execute_process(COMMAND ${desktop_file_validate_PROGRAM} ${entry}
                  RESULT_VARIABLE result OUTPUT_VARIABLE complaint ERROR_VARIABLE complaint)
  if(NOT result EQUAL 0 OR NOT complaint STREQUAL "")
    fail("org.example.kestro.desktop does not validate: ${complaint}")
  endif()
else()
  fail("no usr/share/applications/org.example.kestro.desktop")
endif()

# The languages Kestro speaks: their catalogues, and their names in the menu
# entry and the AppStream entry.
foreach(language de fr es)
  if(NOT EXISTS "${root}/usr/share/locale/${language}/LC_MESSAGES/kestro.mo")
    fail("no usr/share/locale/${language}/LC_MESSAGES/kestro.mo")
  endif()
  if(EXISTS "${entry}")
    file(READ "${entry}" entry_text)
    foreach(key Comment GenericName)
      if(NOT entry_text MATCHES "\n${key}\\[${language}\\]=")
        fail("the menu entry has no ${key}[${language}]")
      endif()
    endforeach()
  endif()
  if(metainfo)
    file(READ "${metainfo}" metainfo_text)
    if(NOT metainfo_text MATCHES "<summary xml:lang=\"${language}\">" OR
       NOT metainfo_text MATCHES "<p xml:lang=\"${language}\">")
      fail("the AppStream entry has no summary or description in ${language}")
    endif()
  endif()
  if(NOT EXISTS "${root}/usr/share/man/${language}/man6/kestro.6.gz")
    fail("no manual page in ${language}")
  endif()
endforeach()

# dpkg-shlibdeps finds the Qt libraries the program links, and those of modem
# play's line I/O module (Qt Network, Qt SerialPort, miniupnpc, libnatpmp), which the
# program loads.
execute_process(COMMAND ${dpkg_deb_PROGRAM} -f ${deb} Depends OUTPUT_VARIABLE depends
                OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(library libqt6core6 libqt6widgets6 libqt6serialport6 libqt6network6 libminiupnpc17 libnatpmp1)
  if(NOT depends MATCHES "(^|[ ,])${library}([ ,(]|$)")
    fail("Depends lacks ${library}: ${depends}")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The package ${deb} does not pass:\n${failures}")
endif()
