#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those already present.
# Usage: setup.sh [fuzz]; with fuzz, also what the fuzz build kind and scripts/fuzz.sh need.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libxml2-dev libxlsxwriter-dev python3-openpyxl
  libpq-dev postgresql
  libcpp-httplib-dev libcurl4-openssl-dev dante-server tzdata
  libcairo2-dev libpango1.0-dev libjpeg62-turbo-dev fonts-wqy-microhei
  libicu-dev libsqlite3-dev libssl-dev zlib1g-dev uuid-dev
)
# libFuzzer's engine (it brings clang, which the fuzz build does not use otherwise); ip, to bring up loopback
# in the network namespace the targets run in.
if [[ ${1:-} == fuzz ]]; then
  packages+=(libfuzzer-14-dev iproute2)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
