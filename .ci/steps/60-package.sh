#!/usr/bin/env bash
# The Debian package: builds it as `make deb` does, in a build directory of
# its own, and fails on any error or warning of lintian. Then the package's
# own binary converts the example game that the package installs, and must
# give the expected results installed beside it; and `cmake --install
# --strip` must install a stripped binary and the same example game, without
# the files that only the package carries.
set -euo pipefail
cd "$(dirname "$0")/../.."

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
package_build=build/package
started=$SECONDS

tools/install-deps package </dev/null

make deb DEB_BUILD="$package_build" JOBS="$jobs" CMAKE_FLAGS=-DTURNCONV_WERROR=ON </dev/null
debs=("$package_build"/turnconv_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package, found: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

# make deb has run lintian already; here its whole report is shown, and it
# must be empty: an error or a warning fails the step, and so would anything
# else lintian has to say by default.
status=0
lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
lintian_out=$(grep -v '^running with root privileges is not recommended' <<<"$lintian_out" || true)
if [ "$status" -ne 0 ] || [ -n "$lintian_out" ]; then
  echo "lintian (status $status) on $deb:" >&2
  echo "$lintian_out" >&2
  exit 1
fi
echo "lintian: nothing to report on $deb"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# has_symbols <binary>: whether it still carries a symbol table or debug
# information.
has_symbols() {
  LC_ALL=C readelf -S --wide "$1" | grep -qE ' \.(symtab|debug_[a-z_]+) '
}

# The package's files, as dpkg would install them.
dpkg-deb -x "$deb" "$scratch/root"
doc=$scratch/root/usr/share/doc/turnconv
for file in usr/bin/turnconv usr/share/man/man1/turnconv.1.gz \
  usr/share/doc/turnconv/copyright usr/share/doc/turnconv/changelog.Debian.gz; do
  [ -f "$scratch/root/$file" ] || { echo "the package lacks /$file" >&2; exit 1; }
done
if has_symbols "$scratch/root/usr/bin/turnconv"; then
  echo "the packaged binary is not stripped" >&2
  exit 1
fi
diff -r examples/expected "$doc/examples/expected"

# The example game as the README runs it, from the package's own copy, turn
# after turn in one directory, by the package's binary.
. .ci/lib/example_game.sh
game=$scratch/game
mkdir -p "$game"
size=$(tr -d '\r\n ' <"$doc/examples/galaxy-size.txt")
for turn in turn1 turn2; do
  cp "$doc/examples/$turn.rep" "$game/"
  (cd "$game" && printf '%s\n' "$size" | "$scratch/root/usr/bin/turnconv" "$turn.rep" >"$turn.console") ||
    { echo "the packaged binary does not convert $turn:" >&2; cat "$game/$turn.console" >&2; exit 1; }
  cmp "$game/$turn.console" "$doc/examples/expected/$turn/console.txt"
  for want in "$doc/examples/expected/$turn"/*; do
    name=$(basename "$want")
    [ "$name" != console.txt ] || continue
    cmp <(mask_random "$game/$name") <(mask_random "$want") ||
      { echo "$turn: $name differs from the expected one" >&2; exit 1; }
  done
done
echo "example game: the packaged binary gives the expected results"

# A plain install, stripped on request: the same example game, no Debian
# changelog and no lintian overrides.
DESTDIR="$scratch/install" cmake --install "$package_build" --prefix /usr/local --strip >/dev/null
installed=$scratch/install/usr/local
if has_symbols "$installed/bin/turnconv"; then
  echo "cmake --install --strip installs a binary that is not stripped" >&2
  exit 1
fi
diff -r examples/expected "$installed/share/doc/turnconv/examples/expected"
[ -f "$installed/share/man/man1/turnconv.1.gz" ] && [ -f "$installed/share/doc/turnconv/copyright" ]
if [ -e "$installed/share/doc/turnconv/changelog.Debian.gz" ] || [ -e "$installed/share/lintian" ]; then
  echo "cmake --install installs files that belong to the Debian package alone" >&2
  exit 1
fi
echo "package step: $((SECONDS - started)) s"
