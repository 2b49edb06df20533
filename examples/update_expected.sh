#!/bin/sh
# Rewrites examples/expected/ by converting the example game's two turns, one
# after the other, in a fresh directory with the given turnconv binary:
#
#   examples/update_expected.sh [path/to/turnconv]
#
# The expected files are only worth something once checked: read the diff
# line by line before committing it.
set -eu
cd "$(dirname "$0")/.."
binary=$(realpath "${1:-build/release/turnconv}")
size=$(tr -d '\r\n ' <examples/galaxy-size.txt)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cp examples/turn1.rep examples/turn2.rep "$scratch/"
for turn in 1 2; do
  mkdir -p "examples/expected/turn$turn"
  # Only the first run asks for the galaxy size; the second finds the map.
  (cd "$scratch" && printf '%s\n' "$size" | "$binary" "turn$turn.rep" >"console$turn.txt") || {
    echo "turn $turn did not convert:" >&2
    cat "$scratch/console$turn.txt" >&2
    exit 1
  }
  rm -f examples/expected/turn$turn/*
  cp "$scratch/console$turn.txt" "examples/expected/turn$turn/console.txt"
  cp "$scratch"/*.map "examples/expected/turn$turn/"
  target=$(sed -n 's/^All done, result in \(.*\)\r$/\1/p' "$scratch/console$turn.txt")
  cp "$scratch/$target" "examples/expected/turn$turn/"
done
ls -l examples/expected/turn1 examples/expected/turn2
