#!/usr/bin/env bash
# The build for 64-bit ARM Linux: cross-compiled, its whole test suite run
# under qemu-user, and its conversions of the example game and of generated
# reports compared byte for byte with the Linux x86-64 build's.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib/cross_linux.sh
check_cross_linux aarch64-linux-gnu arm64 with-mpfr
