# Cross-compiling the game for x86_64 Windows with Debian's MinGW-w64. The -posix compilers: their
# C++ library has std::thread and std::mutex (the default -win32 ones do not), and the game links
# it statically, so the program needs no DLL beyond those every Windows has.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Programs of this build run under wine on the build machine (tests, test discovery).
find_program(BD_WINE_PROGRAM NAMES wine)
if(BD_WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BD_WINE_PROGRAM})
endif()
