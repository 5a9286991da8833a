# Adds every direct sub-folder of the current folder that has a CMakeLists.txt, in name order,
# so that modules, tests and benchmarks can be added without touching a shared list.
# VT_SKIP (a list of folder names) leaves some out, for building while a folder is being written.
set(VT_SKIP "" CACHE STRING "Sub-folders of platform/, tests/ and bench/ to leave out")
function(vt_add_subdirs)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(child IN_LIST VT_SKIP)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
