# Cross build for another Linux processor with Debian's cross compiler
# (package g++-<triplet>), the tests run under qemu-user (package
# qemu-user). Included by the processor's own toolchain file, which sets
# CMAKE_SYSTEM_PROCESSOR and TURNCONV_CROSS_TRIPLET.
#
# Everything is linked statically, so that qemu needs no libraries of the
# other processor at run time.

set(CMAKE_SYSTEM_NAME Linux)

find_program(CMAKE_CXX_COMPILER NAMES ${TURNCONV_CROSS_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${TURNCONV_CROSS_TRIPLET}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${TURNCONV_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(TURNCONV_QEMU NAMES qemu-${CMAKE_SYSTEM_PROCESSOR} qemu-${CMAKE_SYSTEM_PROCESSOR}-static
             NO_CMAKE_FIND_ROOT_PATH)
# A test that starts programs from several threads at once makes qemu copy
# its whole process (it runs a vfork as a fork) while other threads go on,
# and a lock that another thread holds at that moment stays held in the
# copy, which then waits for it forever before it becomes the new program.
# Two such locks are not taken around the copy:
# - "-L /": no prefix for the other processor's files, which static
#   programs do not need; with Debian's default prefix qemu looks up every
#   absolute path under it holding a lock;
# - G_SLICE=always-malloc: GLib's slice allocator, which qemu uses for its
#   translated code, takes memory from malloc, whose locks the C library
#   takes around a fork, instead of from its own.
find_program(TURNCONV_ENV env REQUIRED)
if(TURNCONV_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TURNCONV_ENV} G_SLICE=always-malloc ${TURNCONV_QEMU} -L /)
endif()

# GoogleTest is built from Debian's sources (package googletest) with this
# compiler; tests/CMakeLists.txt adds it when cross-compiling.
set(TURNCONV_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources, built with the cross compiler for the tests")

# GNU MPFR for that processor from Debian's multiarch packages
# (libmpfr-dev:<arch>), for the equality program only; without it that
# program is not built.
if(EXISTS /usr/lib/${TURNCONV_CROSS_TRIPLET}/libmpfr.a AND
   EXISTS /usr/include/${TURNCONV_CROSS_TRIPLET}/gmp.h)
  set(TURNCONV_MPFR_INCLUDE_DIR /usr/include/${TURNCONV_CROSS_TRIPLET} /usr/include CACHE STRING "")
  set(TURNCONV_MPFR_LIBRARY /usr/lib/${TURNCONV_CROSS_TRIPLET}/libmpfr.a CACHE FILEPATH "")
  set(TURNCONV_GMP_LIBRARY /usr/lib/${TURNCONV_CROSS_TRIPLET}/libgmp.a CACHE FILEPATH "")
endif()
