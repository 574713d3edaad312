cmake_minimum_required(VERSION 3.25)

# Runs one of the test hosts into a fresh output directory, so frames left by
# an earlier run can never stand in for frames this run failed to write.
#
#   cmake -DOUTPUT_DIR=<dir> -DHOST=<program> [-DLAUNCHER=<wine>] [-DPLUGIN=<aex>]
#         [-DWINDOWS_PATHS=ON] -P run_host.cmake
#
# With WINDOWS_PATHS the plug-in and output paths are handed over as Wine's
# Z: drive paths, which Wine maps to the Unix root.
foreach(required OUTPUT_DIR HOST)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_host.cmake: ${required} is not set")
  endif()
endforeach()

foreach(file IN ITEMS "${HOST}" "${PLUGIN}")
  if(file AND NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} does not exist (for the Windows files: build the windows preset first)")
  endif()
endforeach()

file(REMOVE_RECURSE "${OUTPUT_DIR}")
file(MAKE_DIRECTORY "${OUTPUT_DIR}")

set(prefix "")
if(WINDOWS_PATHS)
  set(prefix "Z:")
endif()
set(arguments)
if(DEFINED PLUGIN)
  list(APPEND arguments "${prefix}${PLUGIN}")
endif()
list(APPEND arguments "${prefix}${OUTPUT_DIR}")

execute_process(COMMAND ${LAUNCHER} "${HOST}" ${arguments} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${HOST} ended with ${result}")
endif()
