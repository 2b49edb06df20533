# Cross build of turnconv.exe for 64-bit Windows with Debian's mingw-w64
# compiler (package g++-mingw-w64-x86-64-posix):
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake
#
# The program and the tests are linked statically, so turnconv.exe needs no
# DLL beyond those of Windows itself. The tests run under Wine (package
# wine64), which CTest uses as the emulator for every Windows executable.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TURNCONV_MINGW_TRIPLET x86_64-w64-mingw32)

# The compiler of the posix thread model: its libstdc++ is complete
# (std::thread and std::mutex included), which GCC 12's win32 model is not.
find_program(CMAKE_CXX_COMPILER NAMES ${TURNCONV_MINGW_TRIPLET}-g++-posix
             ${TURNCONV_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${TURNCONV_MINGW_TRIPLET}-gcc-posix
             ${TURNCONV_MINGW_TRIPLET}-gcc)
find_program(CMAKE_RC_COMPILER NAMES ${TURNCONV_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TURNCONV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Self-contained executables: libgcc, libstdc++ and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian installs the 64-bit Wine loader as /usr/lib/wine/wine64; the
# "wine" front end picks it as well when it is the only one installed.
find_program(TURNCONV_WINE NAMES wine64 wine HINTS /usr/lib/wine
             NO_CMAKE_FIND_ROOT_PATH)
# Each test process runs through wine-logged, which keeps Wine's messages of
# that run and prints them when the test fails.
if(TURNCONV_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-logged ${TURNCONV_WINE})
endif()

# GoogleTest for Windows is built from Debian's sources (package googletest)
# with this compiler; tests/CMakeLists.txt adds it when cross-compiling.
set(TURNCONV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built with the cross compiler for the tests")
