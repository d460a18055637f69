# SPDX-License-Identifier: MIT
# A packager configures without the tests: that must work with nothing that
# the tests bring, and leave the programs, the library and their
# installation to build.
file(REMOVE_RECURSE ${BUILD})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -DPICAXE_TESTS=OFF
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake -DPICAXE_TESTS=OFF failed:\n${said}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target help OUTPUT_VARIABLE targets)
foreach(needed picaxe-terminal picaxe-board RS232 install)
  if(NOT targets MATCHES "\\.\\.\\. ${needed}\n")
    message(FATAL_ERROR "the packager's build has no target ${needed}:\n${targets}")
  endif()
endforeach()
if(targets MATCHES "_tests\n")
  message(FATAL_ERROR "the packager's build has tests:\n${targets}")
endif()
file(REMOVE_RECURSE ${BUILD})
