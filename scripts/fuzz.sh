#!/usr/bin/env bash
# Builds every libFuzzer target (the sanitizer build, cmake/sanitize.cmake,
# build-sanitize/) and runs each for SECONDS (default 60) on its seeds
# (fuzz/corpus/<name>/) and its kept regression inputs
# (fuzz/regresiones/<name>/), as many at once as there are processors. A
# crash, a leak or a failed oracle stops that target with the input saved
# under build-sanitize/hallazgos/<name>/.
#   bash scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
shift || true
bash scripts/install-deps.sh
BUILD_DIR="${FUZZ_BUILD_DIR:-build-sanitize}"
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
cmake -C cmake/sanitize.cmake -S . -B "$BUILD_DIR" > /dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target fuzz

if [ $# -gt 0 ]; then
  names=("$@")
else
  names=()
  for src in fuzz/fuzz_*.cpp; do
    n="$(basename "$src" .cpp)"
    names+=("${n#fuzz_}")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Runs one target; its log is build-sanitize/fuzz_<name>.log, its exit status
# build-sanitize/fuzz_<name>.rc.
run_target() {
  local n="$1" work="$BUILD_DIR/corpus/$1" out="$BUILD_DIR/hallazgos/$1"
  mkdir -p "$work" "$out"
  local inputs=("$work" "fuzz/corpus/$n")
  [ -d "fuzz/regresiones/$n" ] && inputs+=("fuzz/regresiones/$n")
  local dict=()
  [ -f "fuzz/$n.dict" ] && dict=(-dict="fuzz/$n.dict")
  local rc=0
  "$BUILD_DIR/fuzz/fuzz_$n" "${dict[@]}" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$out/" "${inputs[@]}" \
    > "$BUILD_DIR/fuzz_$n.log" 2>&1 || rc=$?
  echo "$rc" > "$BUILD_DIR/fuzz_$n.rc"
}

running=0
for n in "${names[@]}"; do
  run_target "$n" &
  running=$((running + 1))
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for n in "${names[@]}"; do
  log="$BUILD_DIR/fuzz_$n.log"
  if [ "$(cat "$BUILD_DIR/fuzz_$n.rc" 2>/dev/null)" = 0 ]; then status=ok; else status=FAILED; failed=1; fi
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)"
  echo "fuzz_$n: $status, ${execs:-?} executions, ${cov:-cov: ?} edges in ${SECONDS_EACH} s"
  if [ "$status" = FAILED ]; then tail -40 "$log"; fi
done
exit $failed
