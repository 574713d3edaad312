cmake_minimum_required(VERSION 3.25)

# Runs the cross-built kernel path check under Wine and requires it to choose
# the path the native build chooses on the same processor (so AVX2 wherever
# the processor has it) and to find every path's bytes equal to the plain
# rendering's.
#
#   cmake -DNATIVE=<vornel_kernel_paths> -DWINDOWS=<vornel_kernel_paths.exe> -DLAUNCHER=<wine> -P run_kernel_paths.cmake
foreach(required NATIVE WINDOWS LAUNCHER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_kernel_paths.cmake: ${required} is not set")
  endif()
endforeach()
if(NOT EXISTS "${WINDOWS}")
  message(FATAL_ERROR "${WINDOWS} does not exist: build the windows preset first")
endif()

execute_process(COMMAND "${NATIVE}" --path OUTPUT_VARIABLE expected RESULT_VARIABLE result
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT result EQUAL 0 OR expected STREQUAL "")
  message(FATAL_ERROR "${NATIVE} --path ended with ${result}")
endif()

execute_process(COMMAND ${LAUNCHER} "${WINDOWS}" OUTPUT_VARIABLE report RESULT_VARIABLE result)
message("${report}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${WINDOWS} ended with ${result}")
endif()
if(NOT report MATCHES "kernel path: ${expected}\n")
  message(FATAL_ERROR "under Wine the kernel did not choose ${expected}, the path this processor supports")
endif()
if(NOT report MATCHES "${expected}: compared\n")
  message(FATAL_ERROR "under Wine the ${expected} path was not compared")
endif()
message(STATUS "under Wine the kernel chose ${expected} and every path gave the plain rendering's bytes")
