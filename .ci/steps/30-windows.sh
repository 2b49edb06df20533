#!/usr/bin/env bash
# The Windows build: cross-compiles turnconv.exe and the tests with
# mingw-w64, runs the whole test suite under Wine, converts the example game
# with turnconv.exe and with the Linux binary and compares the two byte for
# byte, and packs the release ZIP.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
windows_build=build/windows
linux_build=${LINUX_BUILD:-build/release}

tools/install-deps windows </dev/null

# Every Wine process runs with address-space randomisation off (see
# cmake/toolchains/wine-fixed-layout): the tests' through wine-logged, the
# prefix's start-up and the example game's through "wine". Where it cannot
# be turned off, Wine would fail to start at random, so the step stops.
setarch -R true ||
  { echo "address-space randomisation cannot be turned off here, and Wine would fail to start at random" >&2; exit 1; }
wine=("$PWD/cmake/toolchains/wine-fixed-layout" /usr/lib/wine/wine64)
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
# prefix's first start (its creation, then its services) runs to its very
# end before the server that the tests share is started: a server cannot
# start for a prefix that does not exist yet, and without one every test
# process would start a server and the prefix's services of its own, many
# at once. That server is started here with its output in a file: a server
# that a test started would hold the test runner's pipes open after the
# test.
export WINEPREFIX="$PWD/$windows_build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
"$wineserver" -k </dev/null >/dev/null 2>&1 || true  # one left by an earlier run
"${wine[@]}" wineboot -i </dev/null >/dev/null 2>&1
"$wineserver" -w
"$wineserver" -p </dev/null >"$windows_build/wineserver.log" 2>&1 ||
  { echo "the Wine server does not start:" >&2; cat "$windows_build/wineserver.log" >&2; exit 1; }
trap '"$wineserver" -k </dev/null >/dev/null 2>&1 || true' EXIT
"${wine[@]}" wineboot </dev/null >/dev/null 2>&1  # the services, once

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
convert_game "$scratch/windows" "${wine[@]}" "$PWD/$windows_build/turnconv.exe"
compare_games "$scratch/linux" "$scratch/windows" Windows

make package-windows WINDOWS_BUILD="$windows_build" JOBS="$jobs"
