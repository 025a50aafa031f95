# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, for std::thread and std::mutex). Everything is linked statically
# (libgcc, libstdc++, winpthread), so a program is one .exe with no DLLs
# beside it.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(urok_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${urok_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${urok_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${urok_mingw}-windres)
set(CMAKE_AR ${urok_mingw}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${urok_mingw}-ranlib CACHE FILEPATH "")

# Libraries and headers come from the MinGW tree only; programs (the build's
# own tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${urok_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file, no DLLs: the C and C++ runtimes and the thread library inside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Windows Vista's API and later: GetAdaptersAddresses, inet_ntop and the
# condition variables the thread library uses.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)

# Test programs built here run under Wine on the build machine.
find_program(UROK_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(UROK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${UROK_WINE})
endif()
