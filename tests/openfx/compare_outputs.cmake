# Compares the files two runs of the OpenFX test host program wrote, byte for
# byte: every file of the first folder must be in the second and the same.
#
#   cmake -DEXPECTED=<dir> -DACTUAL=<dir> -P compare_outputs.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB expected RELATIVE "${EXPECTED}" "${EXPECTED}/*.raw")
if(NOT expected)
  message(FATAL_ERROR "no frames in ${EXPECTED}")
endif()
set(failures)
foreach(name IN LISTS expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${EXPECTED}/${name}" "${ACTUAL}/${name}"
                  RESULT_VARIABLE differ)
  if(differ)
    list(APPEND failures "${name}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "frames that differ or are missing in ${ACTUAL}: ${failures}")
endif()
list(LENGTH expected count)
message(STATUS "${count} frames the same")
