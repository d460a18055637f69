# SPDX-License-Identifier: MIT
# Makes the installer from the program's folder: lists each file and folder
# that it installs, so that the uninstaller removes exactly those and never
# a file of the user's, then runs makensis.
# cmake -DFOLDER= -DMAKENSIS= -DSCRIPT= -DVERSION= -DOUTPUT= -DWORK= -P make_installer.cmake
file(GLOB_RECURSE files RELATIVE ${FOLDER} ${FOLDER}/*)
list(SORT files)
if(NOT files)
  message(FATAL_ERROR "${FOLDER} is empty")
endif()

set(install_lines "")
set(remove_lines "")
set(folders "")
foreach(file ${files})
  string(REPLACE "/" "\\" windows_file "${file}")
  get_filename_component(subfolder "${file}" DIRECTORY)
  string(REPLACE "/" "\\" windows_subfolder "${subfolder}")
  string(APPEND install_lines "SetOutPath \"$INSTDIR\\${windows_subfolder}\"\nFile \"${FOLDER}/${file}\"\n")
  string(APPEND remove_lines "Delete \"$INSTDIR\\${windows_file}\"\n")
  if(subfolder)
    list(APPEND folders "${windows_subfolder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
# The deepest first, so that each is empty when it goes.
list(SORT folders)
list(REVERSE folders)
foreach(folder ${folders})
  string(APPEND remove_lines "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
file(WRITE ${WORK}/installed_files.nsh "${install_lines}")
file(WRITE ${WORK}/removed_files.nsh "${remove_lines}")

execute_process(COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DVERSION=${VERSION} -DLISTS=${WORK}
                        -DOUTPUT=${OUTPUT} ${SCRIPT}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "makensis failed")
endif()
