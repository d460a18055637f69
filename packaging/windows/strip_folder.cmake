# SPDX-License-Identifier: MIT
# Strips the debugging information from every program and library in a
# folder: cmake -DFOLDER= -DSTRIP= -P strip_folder.cmake
file(GLOB_RECURSE binaries ${FOLDER}/*.exe ${FOLDER}/*.dll)
if(NOT binaries)
  message(FATAL_ERROR "${FOLDER} holds no program or library to strip")
endif()
execute_process(COMMAND ${STRIP} --strip-debug ${binaries} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${STRIP} failed on ${FOLDER}")
endif()
