#!/usr/bin/env bash
# The build for IBM Z Linux, a big-endian processor: as for 64-bit ARM, and
# it proves the map file's byte order. The equality program is left out:
# the report arithmetic is integer code that runs alike on either byte
# order, and the ARM step checks it against GNU MPFR.
set -euo pipefail
cd "$(dirname "$0")/../.."
. .ci/lib/cross_linux.sh
check_cross_linux s390x-linux-gnu s390x
