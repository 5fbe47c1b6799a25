#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test, then
# every fuzz target for a few seconds over its seed corpus (ZYL_FUZZ_SECONDS each, 3 by default).
# Usage: test.sh [label]; with a label only one subsystem's tests run, and no fuzz target: a deliverable
# (messaging, relay, serverkernel, ...), "platform", or a platform library (win, zylfc, ...; their tests are
# labelled platform/win, ...).
# At its end, failed or not, it prints the wall and CPU time of each phase.
set -euo pipefail
cd "$(dirname "$0")/.."

phase_lines=()
run_start_wall=$EPOCHREALTIME
times_file=$(mktemp)
# Sets cpu_seconds to the CPU time (user + system) of every process this shell has waited for.  `times` must run
# in this shell itself: a subshell's count starts at nothing.
read_children_cpu() {
  times >"$times_file"
  cpu_seconds=$(awk 'NR == 2 { for (i = 1; i <= 2; ++i) { split($i, t, "m"); total += t[1] * 60 + t[2] } }
                     END { print total + 0 }' "$times_file")
}
# add_time_line <name> <start wall> <start CPU> [status]: adds a line to the table printed at the end.
add_time_line() {
  read_children_cpu
  phase_lines+=("$(awk -v name="$1" -v wall="$EPOCHREALTIME" -v start_wall="$2" -v cpu="$cpu_seconds" \
      -v start_cpu="$3" -v status="${4:-0}" 'BEGIN {
    printf "%-16s %6.1f min wall %6.1f CPU-min%s\n", name, (wall - start_wall) / 60, (cpu - start_cpu) / 60,
           status ? "  (failed)" : "" }')")
}
# phase <name> <command...>: runs one phase of the run and keeps its wall and CPU time.
phase() {
  local name=$1 start_wall=$EPOCHREALTIME status=0
  shift
  read_children_cpu
  local start_cpu=$cpu_seconds
  "$@" || status=$?
  add_time_line "$name" "$start_wall" "$start_cpu" "$status"
  return "$status"
}
finish() {
  if ((${#phase_lines[@]})); then
    add_time_line total "$run_start_wall" 0
    echo "---- time per phase"
    printf '%s\n' "${phase_lines[@]}"
  fi
  rm -f "$times_file"
}
trap finish EXIT

# The sanitize kind links the fuzz targets, so it needs libFuzzer's engine even when no target runs.
phase setup scripts/setup.sh fuzz
phase "build sanitize" scripts/build.sh sanitize
# CI (ZYL_CHECK_RELEASE=1) also builds the release kind, so a warning that only optimised code shows stops it too.
if [[ ${ZYL_CHECK_RELEASE:-} == 1 ]]; then
  phase "build release" scripts/build.sh release
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
only_label=()
if [[ -n ${1:-} ]]; then
  only_label=(-L "(^|/)$1(/|\$)")
fi
# One test more than there are processors: a test that waits for a server it starts, or plays against one,
# leaves its processor partly idle.  A failed test's output goes into the log whole (CTest keeps only 300 KB
# of it by default, and a failed session's case prints its whole session), so the log names every failing case.
phase tests ctest --test-dir build/sanitize --output-on-failure --test-output-size-failed 16777216 \
  --no-tests=error -j "$(($(nproc) + 1))" "${only_label[@]}"

# An input that once found a fault is in its target's corpus, so the fault coming back fails here.
if [[ -z ${1:-} ]]; then
  phase fuzz scripts/fuzz.sh --all "${ZYL_FUZZ_SECONDS:-3}"
fi
