#!/usr/bin/env bash
# The report arithmetic's software type on x86-64: the whole test suite with
# -DTURNCONV_SOFT_EXTENDED=ON, and the equality program (software type
# against GNU MPFR and against the x87 hardware) in both x86-64 builds.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
linux_build=${LINUX_BUILD:-build/release}
soft_build=${SOFT_BUILD:-build/soft}
started=$SECONDS

if [ ! -f /usr/include/mpfr.h ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update </dev/null
  apt-get install -y --no-install-recommends libmpfr-dev </dev/null
fi

# The Linux build finds MPFR now if it was installed after its first
# configuration, and builds the equality program.
cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$linux_build" -j "$jobs"
ctest --test-dir "$linux_build" --output-on-failure -R '^extended_equality$'

cmake -S . -B "$soft_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTURNCONV_SOFT_EXTENDED=ON
cmake --build "$soft_build" -j "$jobs"
ctest --test-dir "$soft_build" --output-on-failure -j "$jobs"
echo "software arithmetic: $((SECONDS - started)) s"
