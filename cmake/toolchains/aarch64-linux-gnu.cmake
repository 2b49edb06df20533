# Cross build for 64-bit ARM Linux with Debian's cross compiler (package
# g++-aarch64-linux-gnu); the tests run under qemu-user (package qemu-user):
#
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
#
# long double is a 128-bit quad there, so the report arithmetic is the
# software type. Everything is linked statically, so that qemu needs no
# ARM libraries at run time.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TURNCONV_CROSS_TRIPLET aarch64-linux-gnu)

find_program(CMAKE_CXX_COMPILER NAMES ${TURNCONV_CROSS_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${TURNCONV_CROSS_TRIPLET}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${TURNCONV_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TURNCONV_QEMU NAMES qemu-aarch64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(TURNCONV_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TURNCONV_QEMU})
endif()

# GoogleTest is built from Debian's sources (package googletest) with this
# compiler; tests/CMakeLists.txt adds it when cross-compiling.
set(TURNCONV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built with the cross compiler for the tests")

# GNU MPFR for ARM from Debian's multiarch packages (libmpfr-dev:arm64),
# for the equality program only; without it that program is not built.
if(EXISTS /usr/lib/${TURNCONV_CROSS_TRIPLET}/libmpfr.a AND
   EXISTS /usr/include/${TURNCONV_CROSS_TRIPLET}/gmp.h)
  set(TURNCONV_MPFR_INCLUDE_DIR /usr/include/${TURNCONV_CROSS_TRIPLET} /usr/include CACHE STRING "")
  set(TURNCONV_MPFR_LIBRARY /usr/lib/${TURNCONV_CROSS_TRIPLET}/libmpfr.a CACHE FILEPATH "")
  set(TURNCONV_GMP_LIBRARY /usr/lib/${TURNCONV_CROSS_TRIPLET}/libgmp.a CACHE FILEPATH "")
endif()
