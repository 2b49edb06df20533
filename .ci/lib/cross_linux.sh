# The CI check of a Linux build for another processor, shared by the steps
# for 64-bit ARM and for IBM Z. Sourced, not run, from the checkout's top
# directory with `set -euo pipefail`.
#
# check_cross_linux <triplet> <Debian architecture> [with-mpfr]: installs
# what is missing, cross-compiles turnconv and the tests, runs the whole
# suite under qemu-user (with-mpfr: the equality program among them, against
# GNU MPFR for that processor when its multiarch package installs), then
# converts the example game and a series of generated reports with that
# build and with the Linux x86-64 one and compares the results byte for
# byte.

. .ci/lib/example_game.sh

check_cross_linux() {
  local triplet=$1 arch=$2 with_mpfr=${3:-}
  local processor=${triplet%%-*}
  local jobs build linux_build started
  jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
  build=build/$processor
  linux_build=${LINUX_BUILD:-build/release}
  started=$SECONDS

  local need=()
  command -v "$triplet-g++" >/dev/null || need+=("g++-$triplet")
  command -v "qemu-$processor" >/dev/null || need+=(qemu-user)
  [ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
  command -v python3 >/dev/null || need+=(python3)
  export DEBIAN_FRONTEND=noninteractive
  if [ ${#need[@]} -gt 0 ]; then
    apt-get update </dev/null
    apt-get install -y --no-install-recommends "${need[@]}" </dev/null
  fi
  # MPFR for the other processor from Debian's multiarch packages; without
  # it the equality program is left out of that build, and the foreign
  # architecture is taken off again.
  if [ "$with_mpfr" = with-mpfr ] && [ ! -f "/usr/lib/$triplet/libmpfr.a" ]; then
    local added=0
    dpkg --print-foreign-architectures | grep -qx "$arch" || { dpkg --add-architecture "$arch"; added=1; }
    if ! { apt-get update </dev/null &&
      apt-get install -y --no-install-recommends "libmpfr-dev:$arch" </dev/null; }; then
      echo "no GNU MPFR for $arch: the equality program is not built for $processor" >&2
      if [ "$added" -eq 1 ]; then dpkg --remove-architecture "$arch" && apt-get update </dev/null; fi
    fi
  fi

  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/$triplet.cmake"
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

  # The Linux x86-64 binary of this checkout (already built by the Linux tests).
  [ -f "$linux_build/CMakeCache.txt" ] ||
    cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$linux_build" -j "$jobs" --target turnconv

  # The build's program under the emulator exactly as the tests run it (see
  # cmake/toolchains/linux-cross.cmake).
  local emulated=$PWD/$build/tests/turnconv-emulated scratch
  scratch=$(mktemp -d)
  # The example game, turn after turn in one directory, with each binary.
  convert_game "$scratch/linux" "$PWD/$linux_build/turnconv"
  convert_game "$scratch/$processor" "$emulated"
  compare_games "$scratch/linux" "$scratch/$processor" "$processor"

  # Generated reports of many seeds: thousands of groups whose drive and
  # shield values and positions go through every kind of operation, some
  # of them near a rounding edge of the two-decimal text.
  mkdir -p "$scratch/generated"
  local seed
  for seed in $(seq 1 "${CROSS_REPORTS:-40}"); do
    python3 bench/make_report.py --planets 200 --races 12 --groups 1500 --seed "$seed" \
      >"$scratch/generated/g$seed.rep"
  done
  example_reports=$(ls "$scratch"/generated/g*.rep | sort -V)
  convert_game "$scratch/generated-linux" "$PWD/$linux_build/turnconv"
  convert_game "$scratch/generated-$processor" "$emulated"
  compare_games "$scratch/generated-linux" "$scratch/generated-$processor" \
    "$processor (generated reports)"
  rm -rf "$scratch"
  echo "$processor: $((SECONDS - started)) s"
}
