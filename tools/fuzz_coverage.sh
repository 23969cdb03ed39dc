#!/usr/bin/env bash
# Line coverage of the fuzz targets' own folders by their corpora:
# tools/fuzz_coverage.sh [CORPUS_ROOT]. Builds build-native-coverage/ (the
# native build with coverage instrumentation), runs each target once over
# CORPUS_ROOT/TARGET (default: the campaigns' corpora in
# build-native/fuzz/corpus), its seeds and regression inputs, and prints one
# line a target: its files' covered lines of all lines.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
corpora=${1:-$root/build-native/fuzz/corpus}
build=$root/build-native-coverage
GV_NATIVE_BUILD=$build GV_NATIVE_CMAKE_ARGS=-DGV_NATIVE_COVERAGE=ON "$root/tools/native.sh" >/dev/null
fz=$build/fuzz
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
LLVM_PROFILE_FILE=/dev/null "$fz/fuzz_seeds" "$seeds"
while IFS=: read -r name dir; do
  [ -n "$name" ] || continue
  inputs=()
  for d in "$corpora/$name" "$seeds/$name" "$root/$dir/fuzz_inputs/$name"; do
    [ -d "$d" ] && inputs+=("$d")
  done
  [ ${#inputs[@]} -gt 0 ] || continue
  rm -f "$fz/$name".prof*
  LLVM_PROFILE_FILE="$fz/$name.profraw" "$fz/$name" -runs=0 -rss_limit_mb=2560 \
    -malloc_limit_mb=2560 "${inputs[@]}" >/dev/null 2>&1 || true
  llvm-profdata-14 merge -sparse "$fz/$name.profraw" -o "$fz/$name.profdata"
  files=$(find "$root/$dir" -maxdepth 1 -name '*.cpp' ! -name '*_test.cpp' ! -name '*_fuzz.cpp' \
          ! -name '*_bench.cpp' ! -name 'main.cpp')
  # shellcheck disable=SC2086
  llvm-cov-14 report "$fz/$name" -instr-profile="$fz/$name.profdata" $files 2>/dev/null |
    awk -v n="$name" -v d="$dir" '$1 == "TOTAL" {
      printf "coverage: %s (%s): %s of %s lines (%s), %s of %s regions\n", n, d, $8 - $9, $8, $10, $2 - $3, $2 }'
done < "$fz/targets.txt"
