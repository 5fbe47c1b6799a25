#!/usr/bin/env bash
# Runs fuzz targets over their seed corpora.  Usage: fuzz.sh TARGET [SECONDS] | fuzz.sh --all [SECONDS]
#
# Builds the fuzz targets of the sanitize kind (the `fuzz` target of build/sanitize) first.  A target starts
# from its seed corpus in the checkout (<folder>/fuzz/corpus/<target>, read only) and tries new inputs for
# SECONDS (10 by default).  Any crash, sanitizer report, leak, violated invariant, input slower than
# ZYL_FUZZ_INPUT_SECONDS (3) or memory past 2 GiB fails the run: the exit status is non-zero, the output is
# shown, and the input is kept in build/sanitize/findings/<target>/.  With --all, as many targets run at once as
# there are cores.  Targets run in a network namespace of their own when one can be made, so no input reaches
# past loopback.  See docs/build.md.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 TARGET [SECONDS] | $0 --all [SECONDS]" >&2
  exit 2
}
[[ $# -ge 1 && $# -le 2 ]] || usage
[[ ${2:-10} =~ ^[1-9][0-9]*$ ]] || usage
seconds=${2:-10}

folder=build/sanitize
scripts/build.sh sanitize "$folder" fuzz

declare -A corpus_of=()
while read -r name corpus; do corpus_of[$name]=$corpus; done <"$folder/fuzz/targets.txt"
if [[ $1 == --all ]]; then
  mapfile -t selected < <(cut -d' ' -f1 "$folder/fuzz/targets.txt")
else
  [[ -v corpus_of[$1] ]] || { echo "no fuzz target $1; there are: ${!corpus_of[*]}" >&2; exit 2; }
  selected=("$1")
fi

# A private network with loopback up, when this user may make one.
isolation=()
for candidate in "unshare --net" "unshare --net --map-root-user"; do
  if $candidate ip link set lo up 2>/dev/null; then
    read -r -a isolation <<<"$candidate"
    isolation+=(sh -c 'ip link set lo up && exec "$@"' isolated)
    break
  fi
done
((${#isolation[@]})) || echo "fuzz.sh: no network namespace here; the targets run on the machine's network" >&2

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp

# Runs one target; its output goes to a log that is shown when the run fails.
run_target() {
  local name=$1 findings=$folder/findings/$1 work
  work=$(mktemp -d)
  mkdir -p "$work/corpus" "$work/tmp"
  rm -rf "$findings" && mkdir -p "$findings"
  local status=0
  # New inputs go to the first folder; the seed corpus is only read.  TMPDIR holds the targets' own files.
  # libFuzzer ends a run once the whole seconds since its start exceed -max_total_time, so a second later than
  # asked, and 0 means no end: it is asked for one second less (a run of 1 s takes 2).
  TMPDIR=$work/tmp "${isolation[@]}" "$folder/fuzz/$name" -max_total_time="$((seconds > 1 ? seconds - 1 : 1))" \
    -timeout="${ZYL_FUZZ_INPUT_SECONDS:-3}" -rss_limit_mb=2048 -artifact_prefix="$findings/" \
    "$work/corpus" "${corpus_of[$name]}" >"$findings/log.txt" 2>&1 || status=$?
  rm -rf "$work"
  if ((status)); then
    tail -n 60 "$findings/log.txt"
    echo "FAIL $name (status $status); the input and the whole log are in $findings/"
    return 1
  fi
  echo "ok   $name: $(grep -o 'Done [0-9]* runs' "$findings/log.txt" || echo 'ran')"
}

# The targets run side by side, one a core; each one's report is shown as it ends.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
declare -A name_of=()
cores=$(nproc)
failed=()
# Waits for one running target and shows its report.
finish_one() {
  local pid status=0
  wait -n -p pid || status=$?
  cat "$reports/${name_of[$pid]}"
  ((status == 0)) || failed+=("${name_of[$pid]}")
  unset "name_of[$pid]"
}
for name in "${selected[@]}"; do
  ((${#name_of[@]} < cores)) || finish_one
  run_target "$name" >"$reports/$name" 2>&1 &
  name_of[$!]=$name
done
while ((${#name_of[@]})); do finish_one; done

if ((${#failed[@]})); then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
