# Cross-compiles kaltomod for 64-bit Windows with MinGW-w64 (Debian's
# g++-mingw-w64-x86-64-posix). Everything is linked statically, so
# kaltomod.exe needs no DLL beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KALTOMOD_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KALTOMOD_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KALTOMOD_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KALTOMOD_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KALTOMOD_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
