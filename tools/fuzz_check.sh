#!/usr/bin/env bash
# The fuzzing step of ./test.sh: builds the native sanitizer build, runs its
# unit tests, runs every fuzz target over its regression inputs
# (FOLDER/fuzz_inputs/TARGET/) and its seeds, then fuzzes each target for
# GV_FUZZ_SECONDS (default 20) seconds, all targets side by side. Any
# sanitizer report, crash, leak, time-out or memory blow-up fails the step;
# the input that found it is kept in build-native/fuzz/findings/TARGET/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GV_NATIVE_BUILD:-$root/build-native}
seconds=${GV_FUZZ_SECONDS:-20}
export GV_NATIVE_BUILD=$build

"$root/tools/native.sh" >/dev/null
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 300 | tail -n 3)

fz=$build/fuzz
rm -rf "$fz/seeds" "$fz/work" "$fz/findings" "$fz/logs"
mkdir -p "$fz/work" "$fz/findings" "$fz/logs"
"$fz/fuzz_seeds" "$fz/seeds"

# Options every run shares: a hang of 10 s or 2.5 GB of memory is a finding.
common=(-timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=2560 -print_final_stats=1)

run_target() {  # name folder
  local name=$1 dir=$2 bin=$fz/$1 log=$fz/logs/$1.log
  local inputs=() dict=() d
  for d in "$root/$dir/fuzz_inputs/$name" "$fz/seeds/$name"; do
    [ -d "$d" ] && inputs+=("$d")
  done
  [ -f "$root/$dir/$name.dict" ] && dict=(-dict="$root/$dir/$name.dict")
  mkdir -p "$fz/findings/$name" "$fz/work/$name"
  {
    # Every regression input and seed, one run each.
    local files=()
    for d in "${inputs[@]}"; do
      while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$d" -type f -print0)
    done
    if [ ${#files[@]} -gt 0 ]; then
      "$bin" "${common[@]}" -artifact_prefix="$fz/findings/$name/" "${files[@]}" || return 1
    fi
    "$bin" "${common[@]}" "${dict[@]}" -max_total_time="$seconds" \
      -artifact_prefix="$fz/findings/$name/" "$fz/work/$name" "${inputs[@]}" || return 1
  } >"$log" 2>&1
}

pids=() names=()
while IFS=: read -r name dir; do
  [ -n "$name" ] || continue
  run_target "$name" "$dir" & pids+=($!); names+=("$name")
done < "$fz/targets.txt"

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  ok=1
  wait "${pids[$i]}" || ok=0
  runs=$( (grep -o 'stat::number_of_executed_units: [0-9]*' "$fz/logs/$name.log" || true) |
          tail -n1 | awk '{print $2}')
  if [ $ok = 1 ]; then
    echo "fuzz: $name clean (${runs:-0} runs)"
  else
    failed=$((failed + 1))
    echo "fuzz: $name FOUND A FAULT (log $fz/logs/$name.log, input in $fz/findings/$name/)"
    grep -E -m 12 -A 12 'ERROR|runtime error|deadly signal|Timeout|out-of-memory' "$fz/logs/$name.log" || tail -n 30 "$fz/logs/$name.log"
  fi
done
if [ $failed -gt 0 ]; then
  echo "fuzz: $failed of ${#names[@]} targets found faults"
  exit 1
fi
echo "fuzz: all ${#names[@]} targets clean"
