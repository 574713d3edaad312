# Compile rules shared by every target, native and cross.
#
# Pixel results must agree to the last bit across builds and platforms, so the
# compiler may not fuse multiply-adds or reorder float arithmetic: contraction
# is switched off everywhere and value-changing float options are refused.

foreach(flags_var CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_DEBUG CMAKE_CXX_FLAGS_RELEASE
                  CMAKE_CXX_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_MINSIZEREL)
  foreach(forbidden -ffast-math -Ofast -funsafe-math-optimizations -fassociative-math
                    -freciprocal-math -ffinite-math-only -ffp-contract=fast -mfma -march=native)
    string(FIND " ${${flags_var}} " " ${forbidden} " found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${flags_var} contains ${forbidden}, which changes pixel values")
    endif()
  endforeach()
endforeach()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(
  -ffp-contract=off
  -fno-fast-math
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
)
