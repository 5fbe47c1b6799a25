#!/usr/bin/env bash
# Builds the release kind and runs every benchmark program (build/release/bench/*), printing its figures.
# Usage: bench.sh [program] [benchmark options...]; with a program's name (zylwin_bench, keelbrin_bench, ...)
# only that one runs.  Options go to every program run, for example --benchmark_filter=Profile.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh release

programs=(build/release/bench/*)
if [[ $# -gt 0 && $1 != -* ]]; then
  programs=("build/release/bench/$1")
  shift
fi
for program in "${programs[@]}"; do
  if [[ ! -x $program ]]; then
    echo "no benchmark program $program" >&2
    exit 2
  fi
  echo "== ${program##*/}"
  "$program" "$@"
done
