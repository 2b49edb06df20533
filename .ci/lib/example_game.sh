# Shell functions for the CI steps that compare another build's conversions
# of the example game with the Linux x86-64 binary's. Sourced, not run; the
# caller runs from the checkout's top directory with `set -euo pipefail`.

# The example game's reports in turn order, and the galaxy size that its
# first run asks for.
example_reports=$(ls examples/*.rep | sort -V)
example_galaxy_size=$(tr -d '\r\n ' <examples/galaxy-size.txt)

# convert_game <dir> <command...>: converts the example game turn after turn
# in <dir> (the map file carries over) with <command>, keeping each turn's
# console, exit status and map file.
convert_game() {
  local dir=$1
  shift
  mkdir -p "$dir"
  local report turn status file inputs=" "
  for report in $example_reports; do inputs+="$(basename "$report") "; done
  for report in $example_reports; do
    turn=$(basename "$report" .rep)
    cp "$report" "$dir/"
    status=0
    (cd "$dir" && printf '%s\r\n' "$example_galaxy_size" | "$@" "$(basename "$report")" \
      >"$turn.console" 2>&1) || status=$?
    echo "$status" >"$dir/$turn.status"
    # Each turn's map file and target reports, before the next turn
    # rewrites them (reports of the same turn number have the same name).
    for file in "$dir"/*.map "$dir"/*.rep; do
      [ -e "$file" ] || continue
      case "$inputs" in *" $(basename "$file") "*) continue ;; esac
      cp "$file" "$file.after-$turn"
    done
  done
}

# A target report with the number drawn at random for each of your groups in
# space masked; any other file as it is.
mask_random() {
  case "$1" in
    *.rep | *.rep.after-*) LC_ALL=C sed -E '/In_Space\r?$/ s/#[0-9]+/#N/g' "$1" ;;
    *) cat "$1" ;;
  esac
}

# compare_games <reference dir> <other dir> <other's name>: every file of
# both runs must be identical but for the masked numbers. Fails (status 1)
# after listing the differences.
compare_games() {
  local reference=$1 other=$2 name=$3
  local failed=0 compared=0 file base
  for file in "$reference"/*; do
    base=$(basename "$file")
    if [ ! -f "$other/$base" ]; then
      echo "missing from the $name run: $base" >&2
      failed=1
    elif ! cmp -s <(mask_random "$file") <(mask_random "$other/$base"); then
      echo "differs between Linux x86-64 and $name: $base" >&2
      diff <(mask_random "$file" | cat -A) <(mask_random "$other/$base" | cat -A) | head -20 >&2 || true
      failed=1
    fi
    compared=$((compared + 1))
  done
  for file in "$other"/*; do
    [ -e "$reference/$(basename "$file")" ] || {
      echo "only in the $name run: $(basename "$file")" >&2
      failed=1
    }
  done
  [ "$failed" -eq 0 ] || return 1
  echo "example game: $compared files identical between Linux x86-64 and $name"
}
