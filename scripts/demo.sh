#!/usr/bin/env bash
# Installs what the build needs, builds, and runs qvdump on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A folder of its own, so that the test build in build/ keeps its settings.
cmake -S . -B build-demo -DQV_TESTS=OFF >/dev/null
cmake --build build-demo -j "$(nproc)" --target qvdump
build-demo/qvdump "${@:-samples/hello.pptx}"
