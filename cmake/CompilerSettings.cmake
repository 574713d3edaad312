# Compile rules shared by every target, native and cross.
#
# Pixel results must agree to the last bit across builds and platforms, so the
# compiler may not fuse multiply-adds: contraction is switched off everywhere,
# and no float option that changes values is set.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(
  -ffp-contract=off
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
)
