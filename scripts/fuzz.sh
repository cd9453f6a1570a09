#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, several at once, starting
# from its committed seed corpus. Fails when any target reports a crash, a leak, a
# sanitizer error, a time-out or a broken check.
#   scripts/fuzz.sh [build folder, default build-fuzz] [seconds per target, default 20]
# The corpus each run grows is kept in <build>/fuzz-work/<target>/ and used again next time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-fuzz}
seconds=${2:-20}
case "$build" in /*) ;; *) build="$here/$build" ;; esac

targets="$build/fuzz/targets.txt"
if [ ! -f "$targets" ]; then
  echo "fuzz: $targets not found; configure with -DTORVAN_FUZZ=ON and build first" >&2
  exit 1
fi

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:allocator_may_return_null=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

run_one() {
  local target=$1 work="$build/fuzz-work/$1"
  mkdir -p "$work/corpus" "$work/artifacts"
  local dict=()
  [ -f "$here/fuzz/dict/$target.dict" ] && dict=("-dict=$here/fuzz/dict/$target.dict")
  local rc=0
  # New inputs go to the work corpus only; the committed seeds stay as they are.
  "$build/fuzz/bin/$target" "${dict[@]}" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "$here/fuzz/corpus/$target" > "$work/log" 2>&1 || rc=$?
  local execs
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  if [ "$rc" -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|FUZZ_CHECK failed' "$work/log"; then
    echo "fuzz: $target FAILED (exit $rc); log: $work/log"
    grep -E 'ERROR|runtime error|FUZZ_CHECK|SUMMARY|Test unit written' "$work/log" | head -20 | sed 's/^/    /'
    return 1
  fi
  echo "fuzz: $target ok, ${execs:-?} executions in ${seconds} s"
}
export -f run_one
export build seconds here

jobs=$(nproc)
failed=0
grep -v '^$' "$targets" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} || failed=1
if [ "$failed" -ne 0 ]; then
  echo "fuzz: at least one target failed" >&2
  exit 1
fi
echo "fuzz: every target ran ${seconds} s without a finding"
