# Cross build for IBM Z Linux (package g++-s390x-linux-gnu), a big-endian
# processor, tested under qemu-user:
#
#   cmake -S . -B build/s390x -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/s390x-linux-gnu.cmake
#
# The map file's byte order is not the processor's there.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TURNCONV_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
