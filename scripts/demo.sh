#!/usr/bin/env bash
# Installs what the build needs, builds, and runs qvdump on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DQV_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target qvdump
build/qvdump "${@:-samples/hello.pptx}"
