# SPDX-License-Identifier: MIT
# Every source file says its licence in its first lines.
# The project's own folders, not the build folders beside them.
file(GLOB sources LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/CMakeLists.txt ${SOURCE}/tools/* ${SOURCE}/.ci/*)
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE}/${folder} AND NOT folder MATCHES "^build")
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${SOURCE} ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.h
         ${SOURCE}/${folder}/*.cmake ${SOURCE}/${folder}/CMakeLists.txt ${SOURCE}/${folder}/*.py ${SOURCE}/${folder}/*.nsi
         ${SOURCE}/${folder}/*.in)
    list(APPEND sources ${found})
  endif()
endforeach()
list(REMOVE_DUPLICATES sources)
set(unlicensed)
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE}/${source} head LIMIT_COUNT 3)
  if(NOT head MATCHES "SPDX-License-Identifier: MIT")
    list(APPEND unlicensed ${source})
  endif()
endforeach()
if(unlicensed)
  message(FATAL_ERROR "no SPDX-License-Identifier line at the top of:\n  ${unlicensed}")
endif()
list(LENGTH sources count)
message(STATUS "${count} source files say their licence")
