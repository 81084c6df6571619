#!/usr/bin/env bash
# An optimised build guided by a profile of qvdump's own runs: built once to
# write the profile, qvdump run over the packages of ../shared/corpus (else
# samples/), then built again by that profile, in the same folder.
#   scripts/build-profiled.sh [DIR [CMAKE OPTION...]]   (DIR: build-profiled)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-profiled}
shift || true
rm -rf "$dir/profile"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQV_TESTS=OFF "$@" -DQV_PROFILE=generate >/dev/null
cmake --build "$dir" -j "$(nproc)" --target qvdump
shopt -s nullglob
packages=(samples/*.pptx)
if [ -d ../shared/corpus ]; then packages=(../shared/corpus/*.pptx ../shared/corpus/*.xlsx ../shared/corpus/*.docx); fi
# Damaged and encrypted packages fail as they should; their runs count too.
for package in "${packages[@]}"; do "$dir/qvdump" --json "$package" >/dev/null 2>&1 || true; done
cmake -S . -B "$dir" -DQV_PROFILE=use >/dev/null
cmake --build "$dir" -j "$(nproc)"
