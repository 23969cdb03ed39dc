#!/usr/bin/env bash
# A longer campaign of one fuzz target: tools/fuzz.sh TARGET [SECONDS]
# (default 600). The corpus it grows is kept in build-native/fuzz/corpus/TARGET
# and read again by the next campaign; a finding goes to
# build-native/fuzz/findings/TARGET/ (copy it into the target's
# fuzz_inputs/TARGET/ folder once its fault is mended).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GV_NATIVE_BUILD:-$root/build-native}
[ $# -ge 1 ] || { echo "usage: tools/fuzz.sh TARGET [SECONDS]" >&2; exit 2; }
name=$1 seconds=${2:-600}
export GV_NATIVE_BUILD=$build
mkdir -p "$build"
# Campaigns of several targets may start together: one build at a time.
flock "$build/.fuzz-build.lock" "$root/tools/native.sh" "$name" fuzz_seeds >/dev/null
fz=$build/fuzz
dir=$(awk -F: -v n="$name" '$1 == n {print $2}' "$fz/targets.txt")
[ -n "$dir" ] || { echo "fuzz: no target $name (see $fz/targets.txt)" >&2; exit 2; }
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
"$fz/fuzz_seeds" "$seeds"
mkdir -p "$fz/corpus/$name" "$fz/findings/$name"
inputs=()
[ -d "$seeds/$name" ] && inputs+=("$seeds/$name")
[ -d "$root/$dir/fuzz_inputs/$name" ] && inputs+=("$root/$dir/fuzz_inputs/$name")
dict=()
[ -f "$root/$dir/$name.dict" ] && dict=(-dict="$root/$dir/$name.dict")
"$fz/$name" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=2560 -print_final_stats=1 \
  "${dict[@]}" -max_total_time="$seconds" -artifact_prefix="$fz/findings/$name/" \
  "$fz/corpus/$name" "${inputs[@]}"
