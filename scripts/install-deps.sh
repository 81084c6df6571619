#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the fuzzers need.
# Skips apt entirely when everything is already present, so repeated runs are cheap.
set -euo pipefail
pkgs=(cmake make g++ clang libclang-rt-14-dev pkg-config
      libpugixml-dev zlib1g-dev libdeflate-dev libminizip-dev nettle-dev libgsf-1-dev
      libgtest-dev libgmock-dev libbenchmark-dev python3-msoffcrypto-tool)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
