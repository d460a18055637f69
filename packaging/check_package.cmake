# SPDX-License-Identifier: MIT
# Builds the Debian package and checks what it holds and what it needs.
set(out ${BUILD}/package-test)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND ${CPACK} -G DEB -B ${out} WORKING_DIRECTORY ${BUILD}
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cpack failed:\n${said}")
endif()
file(GLOB packages ${out}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package, found: ${packages}")
endif()
execute_process(COMMAND dpkg-deb -c ${packages} OUTPUT_VARIABLE contents COMMAND_ERROR_IS_FATAL ANY)
foreach(path
    ./usr/bin/picaxe-terminal
    ./usr/bin/picaxe-board
    ./usr/${LIBRARY_DIR}/libRS232.so
    ./usr/share/applications/picaxe-terminal.desktop
    ./usr/share/metainfo/org.example.picaxe_terminal.metainfo.xml
    ./usr/share/man/man1/picaxe-terminal.1.gz
    ./usr/share/man/man1/picaxe-board.1.gz
    ./usr/share/doc/picaxe-terminal/copyright
    ./usr/share/doc/picaxe-terminal/changelog.gz
    ./usr/share/picaxe-terminal/translations/picaxe-terminal_cs.qm
    ./usr/share/picaxe-terminal/translations/picaxe-board_cs.qm
    ./usr/share/icons/hicolor/16x16/apps/picaxe-terminal.png
    ./usr/share/icons/hicolor/32x32/apps/picaxe-terminal.png
    ./usr/share/icons/hicolor/256x256/apps/picaxe-terminal.png)
  string(FIND "${contents}" " ${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks ${path}:\n${contents}")
  endif()
endforeach()
execute_process(COMMAND dpkg-deb -f ${packages} Depends OUTPUT_VARIABLE depends COMMAND_ERROR_IS_FATAL ANY)
foreach(needed libqt6widgets6 qt6-qpa-plugins fonts-liberation)
  string(FIND "${depends}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package does not depend on ${needed}: ${depends}")
  endif()
endforeach()
# The serial library speaks to the system itself.
string(FIND "${depends}" "serialport" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the package depends on Qt Serial Port, which nothing uses: ${depends}")
endif()
# Debian's own checks: no tag at the default level, a software centre's
# entry and a menu entry that validate, manual pages that render cleanly.
# No error or warning, and, among what lintian only mentions, no sign of a
# binary built without Debian's hardening or carrying sections it need not.
execute_process(COMMAND lintian -I --fail-on error,warning ${packages} OUTPUT_VARIABLE tags ERROR_VARIABLE tags
                RESULT_VARIABLE failed)
string(REGEX REPLACE "[^\n]*running with root privileges[^\n]*\n?" "" tags "${tags}")
string(REGEX MATCHALL "[^\n]*(hardening-|binary-has-unneeded-section)[^\n]*" unhardened "${tags}")
string(REGEX REPLACE "(^|\n)I: [^\n]*" "" serious "${tags}")
string(STRIP "${serious}" serious)
if(failed OR NOT serious STREQUAL "" OR unhardened)
  message(FATAL_ERROR "lintian:\n${tags}")
endif()
execute_process(COMMAND appstreamcli validate --pedantic --no-net ${SOURCE}/org.example.picaxe_terminal.metainfo.xml
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE failed)
if(failed OR said MATCHES "[EWI]:|Pedantic")
  message(FATAL_ERROR "appstreamcli:\n${said}")
endif()
execute_process(COMMAND desktop-file-validate ${SOURCE}/picaxe-terminal.desktop
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE failed)
if(failed OR NOT said STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate:\n${said}")
endif()
foreach(page picaxe-terminal.1 picaxe-board.1)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l ${SOURCE}/${page}
                  OUTPUT_QUIET ERROR_VARIABLE said RESULT_VARIABLE failed)
  if(failed OR NOT said STREQUAL "")
    message(FATAL_ERROR "man ${page}:\n${said}")
  endif()
endforeach()
message(STATUS "${packages}: ${depends}")
file(REMOVE_RECURSE ${out})
