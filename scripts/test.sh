#!/usr/bin/env bash
# Sets up the machine, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test, then
# every fuzz target for a few seconds over its seed corpus (ZYL_FUZZ_SECONDS each, 5 by default).
# Usage: test.sh [label]; with a label only one subsystem's tests run, and no fuzz target: a deliverable
# (messaging, relay, serverkernel, ...), "platform", or a platform library (win, zylfc, ...; their tests are
# labelled platform/win, ...).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ -n ${1:-} ]]; then
  scripts/setup.sh
else
  scripts/setup.sh fuzz
fi
scripts/build.sh sanitize
# CI (ZYL_WERROR=1) also builds the release kind, so a warning that only optimised code shows stops it too.
if [[ ${ZYL_WERROR:-} == 1 ]]; then
  scripts/build.sh release
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
only_label=()
if [[ -n ${1:-} ]]; then
  only_label=(-L "(^|/)$1(/|\$)")
fi
ctest --test-dir build/sanitize --output-on-failure --no-tests=error -j "$(nproc)" "${only_label[@]}"

# An input that once found a fault is in its target's corpus, so the fault coming back fails here.
if [[ -z ${1:-} ]]; then
  scripts/fuzz.sh --all "${ZYL_FUZZ_SECONDS:-5}"
fi
