#!/usr/bin/env bash
# The Windows build: cross-compiles turnconv.exe and the tests with
# mingw-w64, runs the whole test suite under Wine, converts the example game
# with turnconv.exe and with the Linux binary and compares the two byte for
# byte, and packs the release ZIP.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=$(nproc 2>/dev/null || echo 2)
windows_build=build/windows
linux_build=${LINUX_BUILD:-build/release}

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || need+=(wine64)
command -v wine >/dev/null || need+=(wine)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v groff >/dev/null || need+=(groff-base)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update </dev/null
  apt-get install -y --no-install-recommends "${need[@]}" </dev/null
fi

wine=/usr/lib/wine/wine64
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

make windows WINDOWS_BUILD="$windows_build" JOBS="$jobs"

# Only system DLLs may remain: the binary is copied alone onto Windows.
dlls=$(x86_64-w64-mingw32-objdump -p "$windows_build/turnconv.exe" | sed -n 's/^\s*DLL Name: //p')
echo "turnconv.exe imports: $(echo $dlls)"
for dll in $dlls; do
  case "${dll,,}" in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | advapi32.dll | user32.dll) ;;
    *) echo "turnconv.exe needs $dll, which Windows does not ship" >&2; exit 1 ;;
  esac
done

# One Wine prefix for this build, and one server for the whole step. The
# server is started here with its output sent nowhere: a server that the
# first test started would hold the test runner's pipes open after the test.
export WINEPREFIX="$PWD/$windows_build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
"$wineserver" -p </dev/null >/dev/null 2>&1 || true  # or one running for this build already
trap '"$wineserver" -k </dev/null >/dev/null 2>&1 || true' EXIT
"$wine" wineboot -i </dev/null >/dev/null 2>&1

ctest --test-dir "$windows_build" --output-on-failure -j "$jobs" --timeout 600

# The Linux binary of this checkout (already built by the Linux tests).
[ -f "$linux_build/CMakeCache.txt" ] ||
  cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$linux_build" -j "$jobs" --target turnconv

# The example game, turn after turn in one directory (the map file carries
# over), once with each binary. In the target reports the number drawn at
# random for each of your groups in space is masked; everything else must be
# identical: reports, map files after every turn, console and exit status.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; "$wineserver" -k </dev/null >/dev/null 2>&1 || true' EXIT
. .ci/lib/example_game.sh
convert_game "$scratch/linux" "$PWD/$linux_build/turnconv"
convert_game "$scratch/windows" "$wine" "$PWD/$windows_build/turnconv.exe"
compare_games "$scratch/linux" "$scratch/windows" Windows

make package-windows WINDOWS_BUILD="$windows_build" JOBS="$jobs"
