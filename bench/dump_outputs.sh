#!/bin/sh
# Writes the outputs of every fuzzing-corpus input, every test fixture, the
# example game and four generated reports, converted by the build in
# BUILD (default build/release), to the file given as argument 1; two
# such files from two builds must be equal byte for byte.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build/release}
out=${1:?usage: dump_outputs.sh OUTPUT}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O1 -I"$here/src" "$here/bench/dump_outputs.cc" \
  "$here/$build/libturnconv_core.a" -pthread -o "$work/dump"
for sizes in "125 8 2500 1" "250 15 5000 2" "1000 60 20000 3" "1000 60 80000 4"; do
  set -- $sizes
  python3 "$here/bench/make_report.py" --planets $1 --races $2 --groups $3 --seed $4 \
    >"$work/bench_$4.rep"
done
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
cd "$here"
"$work/dump" --corpus fuzz/corpus --reports tests/data examples/turn1.rep examples/turn2.rep \
  >"$out"
cd "$work"
./dump bench_*.rep >>"$out"
