# SPDX-License-Identifier: MIT
# The program for Windows, cross-built from Linux with MinGW-w64 against a
# Qt for Windows built from Debian's own source (tools/windows-qt, cached
# outside the clone): the target windows-installer writes
# picaxe-terminal-<version>-setup.exe and picaxe-terminal-<version>.zip into
# this build folder. Its tests run under Wine, where the test command has
# made it.
set(PICAXE_WINDOWS_BUILD ${CMAKE_BINARY_DIR}/windows-program)
find_program(PICAXE_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(PICAXE_MAKENSIS makensis)
if(PICAXE_MINGW_CXX AND PICAXE_MAKENSIS)
  add_custom_target(windows-installer
    COMMAND ${PROJECT_SOURCE_DIR}/tools/windows-build ${PICAXE_WINDOWS_BUILD} ${CMAKE_BINARY_DIR}
    USES_TERMINAL
    VERBATIM)
else()
  add_custom_target(windows-installer
    COMMAND ${CMAKE_COMMAND} -E echo
            "The Windows installer needs MinGW-w64 and NSIS: apt-get install g++-mingw-w64-x86-64-posix nsis"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()

find_program(PICAXE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(NOT PICAXE_TESTS OR NOT PICAXE_MINGW_CXX OR NOT PICAXE_WINE OR PICAXE_SANITIZE)
  return()
endif()

# The library's, the window's and the text box's tests, built for Windows,
# under Wine with the offscreen platform. Each is skipped (77) while the
# Windows program has not been built.
foreach(test bin/rs232_windows_tests tests/form1_tests tests/form1_fuzz_tests nolib/form1_missing_library_tests
             tests/text_view_tests tests/text_store_tests tests/text_editing_tests)
  get_filename_component(name ${test} NAME)
  add_test(NAME windows_${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-test ${PICAXE_WINDOWS_BUILD}/wineprefix ${PICAXE_WINE}
                   ${PROJECT_SOURCE_DIR}/tools/wine-run-test ${PICAXE_WINDOWS_BUILD}/${test}.exe)
  set_tests_properties(windows_${name} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 RESOURCE_LOCK wine)
endforeach()

# The installer as a user meets it: installed silently into a fresh Wine,
# the program started from where it went and driven by its keys.
add_test(NAME windows_installer_tests
         COMMAND ${PROJECT_SOURCE_DIR}/tools/wine-test --fresh --x11 ${PICAXE_WINDOWS_BUILD}/installer-wineprefix
                 ${PICAXE_WINE}
                 ${PROJECT_SOURCE_DIR}/tools/windows-installer-test
                 ${CMAKE_BINARY_DIR}/picaxe-terminal-${PROJECT_VERSION}-setup.exe)
# One X server at a time: two started at once may pick the same display.
set_tests_properties(windows_installer_tests PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 RESOURCE_LOCK "wine;x_server")
