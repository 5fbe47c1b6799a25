#!/usr/bin/env bash
# Configures and builds one build folder.  Usage: build.sh <release|sanitize> [folder]
# The folder defaults to build/<kind>; a second folder of the same kind (one per line of work) shares the
# compiler cache with the first, since cached objects are keyed by paths relative to the checkout.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-release}
folder=${2:-build/$kind}
case "$kind" in
  release)  options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  sanitize) options=(-DCMAKE_BUILD_TYPE=Debug -DZYL_SANITIZE=ON) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
fi

cmake -S . -B "$folder" -G Ninja "${options[@]}" "${launcher[@]}" >/dev/null
cmake --build "$folder"
