# `cmake --install` puts Vornel.ofx.bundle where OpenFX hosts look: under a
# system prefix (/usr, here below DESTDIR) into /usr/OFX/Plugins, under any
# other prefix into PREFIX/OFX/Plugins.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -P check_install.cmake
cmake_minimum_required(VERSION 3.25)
set(bundle_binary "OFX/Plugins/Vornel.ofx.bundle/Contents/Linux-x86-64/Vornel.ofx")
file(REMOVE_RECURSE "${WORK_DIR}")

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${WORK_DIR}/home"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK_DIR}/home/${bundle_binary}")
  message(FATAL_ERROR "an own prefix did not get ${bundle_binary} (cmake --install ended with ${result})")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${WORK_DIR}/root"
                        ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK_DIR}/root/usr/${bundle_binary}")
  message(FATAL_ERROR "the prefix /usr did not get /usr/${bundle_binary} (cmake --install ended with ${result})")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
message(STATUS "installed where hosts look")
