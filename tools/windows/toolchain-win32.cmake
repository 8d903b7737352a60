# Cross-compiling for 32-bit Windows with mingw-w64 (the -posix compilers: std::mutex
# and std::thread need them). Libraries are looked up in the mingw root and in the
# folder given as PV_WIN_PREFIX, where tools/windows.sh keeps its own builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(PV_WIN_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${PV_WIN_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PV_WIN_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PV_WIN_TRIPLET}-windres)
set(CMAKE_ASM_NASM_OBJECT_FORMAT win32)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PV_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${PV_WIN_TRIPLET} ${PV_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
