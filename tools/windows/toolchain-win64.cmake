# Cross-compiling for 64-bit Windows with mingw-w64.
set(PV_WIN_ARCH x86_64)
set(PV_WIN_NASM_FORMAT win64)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
