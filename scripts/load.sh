#!/usr/bin/env bash
# Runs a command as a loaded machine would: held to a few processors (taskset) while busy loops keep others
# busy, to see that what it tests does not depend on how fast the machine runs.
# Usage: load.sh [-c CPUS] [-n LOOPS] [-l LOOP_CPUS] [--] COMMAND...
#   -c CPUS       the processors the command is held to, as taskset lists them (0,1 by default)
#   -n LOOPS      how many busy loops run beside it (6 by default)
#   -l LOOP_CPUS  the processors the loops run on: by default every processor but the command's, or the
#                 command's own where the machine has no other; give the command's own for a harder load
# The loops end with the command, whose exit status is the script's.
# Example: scripts/load.sh -- ctest --test-dir build/sanitize -R runner --output-on-failure
set -euo pipefail

cpus=0,1
loops=6
loop_cpus=
while getopts c:n:l: option; do
  case "$option" in
    c) cpus=$OPTARG ;;
    n) loops=$OPTARG ;;
    l) loop_cpus=$OPTARG ;;
    *) echo "usage: load.sh [-c CPUS] [-n LOOPS] [-l LOOP_CPUS] [--] COMMAND..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if (($# == 0)); then
  echo "usage: load.sh [-c CPUS] [-n LOOPS] [-l LOOP_CPUS] [--] COMMAND..." >&2
  exit 2
fi

# The processors of a taskset list ("0,2-3"), one a line.
expand_cpus() {
  local part
  for part in ${1//,/ }; do
    if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
  done
}

if [[ -z $loop_cpus ]]; then
  loop_cpus=$(comm -23 <(seq 0 $(($(nproc --all) - 1)) | sort) <(expand_cpus "$cpus" | sort) | paste -sd,)
  loop_cpus=${loop_cpus:-$cpus}
fi

loop_pids=()
end_loops() {
  if ((${#loop_pids[@]})); then kill "${loop_pids[@]}" 2>/dev/null || true; fi
}
trap end_loops EXIT
for ((i = 0; i < loops; ++i)); do
  taskset -c "$loop_cpus" bash -c 'while :; do :; done' &
  loop_pids+=($!)
done
echo "load.sh: $* on processors $cpus, $loops busy loop(s) on $loop_cpus" >&2
status=0
taskset -c "$cpus" "$@" || status=$?
exit "$status"
