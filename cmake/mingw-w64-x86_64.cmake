# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers.
#
# The compilers are named with their thread-model suffix so the result does not
# depend on which variant update-alternatives happens to select. The posix
# variant carries the complete C++ standard library; its winpthreads runtime,
# like libgcc and libstdc++, is linked statically (see below), so the built
# files need nothing beside the DLLs that come with Windows.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)
set(CMAKE_AR ${MINGW_TRIPLET}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${MINGW_TRIPLET}-ranlib CACHE FILEPATH "Archive indexer")
set(CMAKE_OBJDUMP ${MINGW_TRIPLET}-objdump CACHE FILEPATH "Object file dumper")

# Target libraries and headers come only from the MinGW-w64 sysroot; build
# tools are still looked up on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Plain x86-64: SSE2 arithmetic and no later instruction set, so the files run
# on any 64-bit processor and compute exactly what the native build computes.
set(CMAKE_CXX_FLAGS_INIT "-march=x86-64 -mtune=generic -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "-march=x86-64 -mtune=generic -mfpmath=sse")

# -static takes libgcc, libstdc++ and winpthreads from their static archives;
# Windows' own DLLs (kernel32, msvcrt) stay ordinary imports.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
