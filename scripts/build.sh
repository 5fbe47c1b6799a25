#!/usr/bin/env bash
# Configures and builds one build folder.  Usage: build.sh <release|sanitize> [folder [target...]]
# The folder defaults to build/<kind>, the targets to all of the kind (scripts/run.sh asks for `session` only).
# Any folder of a kind, in any checkout, shares the compiler cache with the others of that kind: cached objects
# are keyed by paths relative to the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
folder=${2:-build/$kind}
targets=("${@:3}")
# Debug information is line tables only (-g1) in every kind: stack traces, sanitizer reports and profiles still
# name file and line, for about a third less compile time than full debug information.
case "$kind" in
  # Every warning is an error in the release and sanitize kinds, for developers and CI alike, so both share
  # their cached objects: optimised code shows warnings (such as -Wmaybe-uninitialized) that the others don't.
  # The tests run in the sanitize kind, so the release kind builds none (-DZYL_TESTS=OFF): their optimised
  # compile was the dearest part of CI.
  release)
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
             "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DZYL_WERROR=ON -DZYL_TESTS=OFF) ;;
  # The benchmarks are measured in the release kind only, so the sanitize kind leaves them out.  It also builds
  # the fuzz targets (ZYL_FUZZ): everything is instrumented for libFuzzer, so the targets link the very objects
  # the tests do (see docs/build.md).
  sanitize)
    options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DZYL_SANITIZE=ON
             -DZYL_FUZZ=ON -DZYL_WERROR=ON -DZYL_BENCHMARKS=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
fi

target_options=()
for target in "${targets[@]}"; do target_options+=(--target "$target"); done

# ZYL_QUIET_BUILD=1 leaves out the line per build step (scripts/run.sh: the main job's console); what the compiler
# says still shows.
quiet=()
if [[ ${ZYL_QUIET_BUILD:-} == 1 ]]; then quiet=(-- --quiet); fi

cmake -S . -B "$folder" -G Ninja "${options[@]}" "${launcher[@]}" >/dev/null
cmake --build "$folder" "${target_options[@]}" "${quiet[@]}"
