#!/usr/bin/env bash
# Builds qvdump at a git revision in a temporary tree and compares its
# `qvdump --json` output (every line, and the exit status) over every package
# of ../shared/corpus with the qvdump of a build of the current tree.
#   scripts/compare-json.sh [REVISION [BUILD_DIR]]   default: main, build
# Exits 0 when every package gives the same lines, 1 otherwise (with a diff).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
revision="${1:-main}"
current="$(cd "${2:-$root/build}" && pwd)/qvdump"
corpus="$root/../shared/corpus"
[ -x "$current" ] || { echo "no qvdump at $current: build the current tree first" >&2; exit 2; }
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
git -C "$root" archive "$revision" | tar -x -C "$work/src"
cmake -S "$work/src" -B "$work/build" -DQV_TESTS=OFF >/dev/null
cmake --build "$work/build" -j 8 --target qvdump >/dev/null
before="$work/build/qvdump"

# The encrypted packages of the corpus open with their published test passwords.
password() {
  case "$1" in
    protect.xlsx | protected_agile.docx) echo "VelvetSweatshop" ;;
    protected_sha512.xlsx) echo "this is a test" ;;
  esac
}

run() {
  local qvdump="$1" package="$2" pw
  pw="$(password "$(basename "$package")")"
  local status=0
  if [ -n "$pw" ]; then
    "$qvdump" --json --password "$pw" "$package" 2>/dev/null || status=$?
  else
    "$qvdump" --json "$package" 2>/dev/null || status=$?
  fi
  echo "exit $status"
}

differ=0 count=0
for package in "$corpus"/*.pptx "$corpus"/*.xlsx "$corpus"/*.docx; do
  [ -f "$package" ] || continue
  count=$((count + 1))
  run "$before" "$package" >"$work/before.json"
  run "$current" "$package" >"$work/after.json"
  if ! diff -u --label "$revision" --label current "$work/before.json" "$work/after.json"; then
    echo "differs: $(basename "$package")"
    differ=$((differ + 1))
  fi
done
echo "$count packages, $differ differ from $revision"
[ "$differ" -eq 0 ]
