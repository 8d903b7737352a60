# What both Windows toolchains share; toolchain-win64.cmake and toolchain-win32.cmake
# set PV_WIN_ARCH (the processor) and PV_WIN_NASM_FORMAT, then include this.
# The -posix compilers: std::mutex and std::thread need them. Libraries are looked
# up in the mingw root and in PV_WIN_PREFIX, where tools/windows.sh keeps its own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${PV_WIN_ARCH})
set(PV_WIN_TRIPLET ${PV_WIN_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${PV_WIN_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PV_WIN_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PV_WIN_TRIPLET}-windres)
set(CMAKE_ASM_NASM_OBJECT_FORMAT ${PV_WIN_NASM_FORMAT})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PV_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${PV_WIN_TRIPLET} ${PV_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
