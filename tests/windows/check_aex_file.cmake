# Checks VornelPlugin.aex as a file, through objdump's reading of its PE
# headers: a 64-bit x86 DLL that exports exactly EffectMain and
# PluginDataEntryFunction2 by their plain names, imports only DLLs that come
# with Windows, and holds one resource, PIPL 16000 in language 1033, of 286
# bytes; and its code uses no instruction beyond the x86-64 baseline (SSE2)
# outside the row kernels built for AVX2 and AVX-512, which are chosen at run
# time, so it
# runs on any 64-bit x86 processor. Every failure is listed before the script
# fails.
#
#   cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DAEX=<VornelPlugin.aex> -P check_aex_file.cmake
#
# Vornel.ofx for Win64 takes the same checks with its own exports and no
# resource: -DEXPORTS="OfxGetNumberOfPlugins;OfxGetPlugin" -DRESOURCE=NONE.

cmake_minimum_required(VERSION 3.25)

foreach(required OBJDUMP AEX)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "check_aex_file.cmake: ${required} is not set")
  endif()
endforeach()
if(NOT DEFINED EXPORTS)
  set(EXPORTS "EffectMain;PluginDataEntryFunction2")
endif()
list(SORT EXPORTS)
if(NOT EXISTS "${AEX}")
  message(FATAL_ERROR "${AEX} does not exist: build the windows preset first")
endif()

execute_process(COMMAND "${OBJDUMP}" -p "${AEX}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${AEX} ended with ${result}")
endif()

# Square brackets would upset CMake's list handling below.
string(REPLACE "[" "<" dump "${dump}")
string(REPLACE "]" ">" dump "${dump}")
set(failures)

if(NOT dump MATCHES "file format pei-x86-64")
  list(APPEND failures "not a PE32+ file for x86-64")
endif()
# IMAGE_FILE_DLL (0x2000) in the file header's characteristics.
if(NOT dump MATCHES "\nCharacteristics 0x([0-9a-fA-F]+)")
  list(APPEND failures "no file characteristics found")
else()
  math(EXPR is_dll "0x${CMAKE_MATCH_1} & 0x2000")
  if(is_dll EQUAL 0)
    list(APPEND failures "not marked as a DLL (characteristics 0x${CMAKE_MATCH_1})")
  endif()
endif()

# Exports: the names after "[Ordinal/Name Pointer] Table".
string(REGEX MATCH "<Ordinal/Name Pointer> Table\n(([ \t]+<[ 0-9]+> [^\n]+\n)*)" table "${dump}")
string(REGEX MATCHALL "> [^\n]+" entries "${CMAKE_MATCH_1}")
set(exports)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^> " "" name "${entry}")
  list(APPEND exports "${name}")
endforeach()
list(SORT exports)
message(STATUS "exports: ${exports}")
if(NOT exports STREQUAL EXPORTS)
  list(APPEND failures "exports are [${exports}], expected exactly [${EXPORTS}]")
endif()

# Imports: every DLL must be one that Windows itself provides.
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
set(imports)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^DLL Name: " "" name "${line}")
  string(STRIP "${name}" name)
  list(APPEND imports "${name}")
endforeach()
message(STATUS "imports: ${imports}")
set(system_dlls kernel32.dll msvcrt.dll ucrtbase.dll ntdll.dll user32.dll advapi32.dll)
foreach(name IN LISTS imports)
  string(TOLOWER "${name}" lower)
  if(NOT lower IN_LIST system_dlls AND NOT lower MATCHES "^api-ms-win-")
    list(APPEND failures "imports ${name}, which is not part of Windows")
  endif()
endforeach()
if(NOT imports)
  list(APPEND failures "no imports found")
endif()

# The resource directory: type PIPL, id 16000 (0x3e80), language 1033
# (0x409), one leaf of 286 (0x11e) bytes, and nothing else.
string(REGEX MATCH "The \\.rsrc Resource Directory section:\n.*" rsrc "${dump}")
if(RESOURCE STREQUAL "NONE")
  if(rsrc)
    list(APPEND failures "holds resources, expected none")
  endif()
else()
string(REGEX MATCHALL "Entry: [^\n]+" rsrc_entries "${rsrc}")
string(REGEX MATCHALL "Leaf: [^\n]+" rsrc_leaves "${rsrc}")
list(LENGTH rsrc_entries entry_count)
list(LENGTH rsrc_leaves leaf_count)
if(NOT entry_count EQUAL 3 OR NOT leaf_count EQUAL 1
   OR NOT rsrc MATCHES "Entry: name: [^\n]*: PIPL,"
   OR NOT rsrc MATCHES "Entry: ID: 0x0*3e80,"
   OR NOT rsrc MATCHES "Entry: ID: 0x0*409,"
   OR NOT rsrc MATCHES "Leaf: [^\n]*Size: 0x0*11e,")
  list(APPEND failures "resources are not exactly PIPL 16000 in language 1033 of 286 bytes:\n${rsrc_entries}\n${rsrc_leaves}")
endif()
endif()

# Instructions beyond the baseline: AVX and later (VEX and EVEX encodings, ymm
# and zmm registers, mask registers) and the SSE3 to SSE4.2 and bit-manipulation additions.
# They are allowed only inside the row kernels built for AVX2 and AVX-512,
# whose functions all carry the path tag Avx2Lanes or Avx512Lanes in their
# names (and the two entry points RenderRowAvx2 and RenderRowAvx512); the
# kernel chooses a path at run time only on processors that report it, so the
# file still runs on any 64-bit x86 processor. zmm registers and mask
# registers (EVEX encodings) belong to the AVX-512 kernel alone. Both kernels
# must be there, and no fused multiply-add may be anywhere, not even in them.
set(beyond_baseline_pattern
  "\t(v[a-z0-9]+|[a-z0-9]+[ \t][^\n]*%([yz]mm[0-9]+|k[0-7][^0-9a-z])|pshufb|palignr|ph(add|sub)[a-z]+|pabs[bwd]|psign[bwd]|pmaddubsw|pmulhrsw|ptest|pblend[a-z]*|blendv?p[sd]|round[sp][sd]|pmulld|pmuldq|insertps|extractps|pextr[bdq]|pinsr[bdq]|pmov[sz]x[a-z]+|pm(in|ax)(s[bd]|u[wd])|packusdw|pcmp[eg][qt]q|pcmp[ei]str[im]|dpp[sd]|mpsadbw|phminposuw|movntdqa|h(add|sub)p[sd]|addsubp[sd]|movddup|movs[hl]dup|lddqu|popcnt|lzcnt|andn|bextr|bls[ir]|blsmsk|bzhi|pdep|pext|[sr][ah][lr]x|rorx|mulx|movbe|crc32[a-z]*)[ \t\n]")
execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${AEX}" OUTPUT_VARIABLE code RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  list(APPEND failures "${OBJDUMP} -d ended with ${result}")
else()
  string(REGEX MATCHALL "\tv?f(n?m(add|sub)|maddsub|msubadd)[0-9a-z]*[ \t]" fused "${code}")
  if(fused)
    list(REMOVE_DUPLICATES fused)
    string(REGEX REPLACE "[ \t]" "" fused "${fused}")
    list(JOIN fused ", " names)
    list(APPEND failures "fused multiply-adds, which round differently: ${names}")
  endif()

  # objdump lists each function as "<address> <name>:" followed by its
  # instructions and a blank line. The AVX-512 kernel's functions are cut out
  # first and checked to hold what only it may; then the AVX2 kernel's, which
  # must use no zmm or mask register; what remains must keep to the baseline.
  set(avx512_function "\n[0-9a-f]+ <([^>\n]*Avx512Lanes[^>\n]*|_?_Z15RenderRowAvx512[^>\n]*)>:\n")
  string(REGEX MATCHALL "${avx512_function}" avx512_functions "${code}")
  list(LENGTH avx512_functions avx512_function_count)
  string(REGEX MATCHALL "${avx512_function}([^\n]+\n)*" avx512_code "${code}")
  string(REGEX REPLACE "${avx512_function}([^\n]+\n)*" "\n" code "${code}")
  if(avx512_function_count EQUAL 0)
    list(APPEND failures "no function of the AVX-512 row kernel (Avx512Lanes) found")
  elseif(NOT avx512_code MATCHES "%zmm[0-9]+")
    list(APPEND failures "the AVX-512 row kernel uses no zmm register: it was not built for AVX-512")
  endif()
  string(LENGTH "${avx512_code}" avx512_length)
  message(STATUS "AVX-512 row kernel: ${avx512_function_count} functions, ${avx512_length} characters of disassembly")

  set(kernel_function "\n[0-9a-f]+ <([^>\n]*Avx2Lanes[^>\n]*|_?_Z13RenderRowAvx2[^>\n]*)>:\n")
  string(REGEX MATCHALL "${kernel_function}" kernel_functions "${code}")
  list(LENGTH kernel_functions kernel_function_count)
  string(REGEX MATCHALL "${kernel_function}([^\n]+\n)*" avx2_code "${code}")
  string(REGEX REPLACE "${kernel_function}([^\n]+\n)*" "\n" outside_kernel "${code}")
  if(kernel_function_count EQUAL 0)
    list(APPEND failures "no function of the AVX2 row kernel (Avx2Lanes) found")
  endif()
  string(REGEX MATCHALL "\t[a-z0-9]+[ \t][^\n]*%(zmm[0-9]+|k[0-7])[^0-9a-z]" avx2_beyond "${avx2_code}")
  if(avx2_beyond)
    list(GET avx2_beyond 0 first_beyond)
    string(STRIP "${first_beyond}" first_beyond)
    list(APPEND failures "the AVX2 row kernel uses AVX-512 registers, e.g. ${first_beyond}")
  endif()
  string(LENGTH "${avx2_code}" kernel_length)
  message(STATUS "AVX2 row kernel: ${kernel_function_count} functions, ${kernel_length} characters of disassembly; instructions beyond the baseline allowed in the two kernels only")

  string(REGEX MATCHALL "${beyond_baseline_pattern}" beyond_baseline "${outside_kernel}")
  list(REMOVE_DUPLICATES beyond_baseline)
  if(beyond_baseline)
    string(REGEX REPLACE "[ \t\n]" "" beyond_baseline "${beyond_baseline}")
    list(JOIN beyond_baseline ", " names)
    list(APPEND failures "instructions beyond the x86-64 baseline outside the AVX2 and AVX-512 row kernels: ${names}")
  endif()
endif()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${AEX}:\n  ${text}")
endif()
message(STATUS "${AEX}: exports, imports and resource as expected")
