#!/usr/bin/env bash
# Configures and builds one build folder.  Usage: build.sh <release|sanitize|fuzz> [folder]
# The folder defaults to build/<kind>; a second folder of the same kind (one per line of work) shares the
# compiler cache with the first, since cached objects are keyed by paths relative to the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
folder=${2:-build/$kind}
targets=()
case "$kind" in
  release)  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) options=(-DCMAKE_BUILD_TYPE=Debug -DZYL_SANITIZE=ON) ;;
  # The fuzz targets and what they link, sanitized and instrumented for libFuzzer (see docs/build.md);
  # optimised a little, since a fuzzer's worth is the inputs it tries, and with assertions kept.
  fuzz)
    options=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" "-DCMAKE_C_FLAGS_DEBUG=-g -O1"
             -DZYL_SANITIZE=ON -DZYL_FUZZ=ON)
    targets=(--target fuzz) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
fi

# ZYL_WERROR=1 in the environment (CI sets it) turns every compiler warning of the release kind into an
# error: optimised builds show warnings the others don't.  The other kinds keep their flags, so CI reuses the
# objects of a developer's builds.
if [[ $kind == release ]]; then
  options+=("-DZYL_WERROR=$([[ ${ZYL_WERROR:-} == 1 ]] && echo ON || echo OFF)")
fi

cmake -S . -B "$folder" -G Ninja "${options[@]}" "${launcher[@]}" >/dev/null
cmake --build "$folder" "${targets[@]}"
