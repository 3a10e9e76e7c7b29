#!/usr/bin/env bash
# Builds every libFuzzer target (clang, build-fuzz/) and runs each for
# SECONDS (default 60) on its seeds (fuzz/corpus/<name>/) and its kept
# regression inputs (fuzz/regresiones/<name>/). A crash, a leak or a failed
# oracle stops with the input saved under build-fuzz/hallazgos/<name>/.
#   bash scripts/fuzz.sh [SECONDS] [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
shift || true
bash scripts/install-deps.sh
BUILD_DIR="${FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$BUILD_DIR" -DVELANTRA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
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
failed=0
for n in "${names[@]}"; do
  work="$BUILD_DIR/corpus/$n"
  out="$BUILD_DIR/hallazgos/$n"
  mkdir -p "$work" "$out"
  inputs=("$work" "fuzz/corpus/$n")
  [ -d "fuzz/regresiones/$n" ] && inputs+=("fuzz/regresiones/$n")
  log="$BUILD_DIR/fuzz_$n.log"
  if "$BUILD_DIR/fuzz/fuzz_$n" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$out/" "${inputs[@]}" > "$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1)"
  echo "fuzz_$n: $status, ${execs:-?} executions, ${cov:-cov: ?} edges in ${SECONDS_EACH} s"
  if [ "$status" = FAILED ]; then tail -40 "$log"; fi
done
exit $failed
