# Cross-compiling for 32-bit Windows with mingw-w64.
set(PV_WIN_ARCH i686)
set(PV_WIN_NASM_FORMAT win32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-common.cmake)
