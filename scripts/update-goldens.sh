#!/usr/bin/env bash
# Renders every moment of tests/golden/moments.txt afresh into tests/golden/<name>.png, after a
# change that is meant to change the pictures. Look at them before committing.
#   scripts/update-goldens.sh [BUILD_DIR]     (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin="$build/apps/stickdash"
[ -x "$bin" ] || { echo "update-goldens: no $bin (build first: make build)" >&2; exit 1; }
while IFS= read -r line; do
  case "$line" in ''|'#'*) continue ;; esac
  name=${line%%:*}
  args=${line#*:}
  # shellcheck disable=SC2086
  env -u DISPLAY "$bin" --screenshot "tests/golden/$name.png" --size 360x640 $args
  echo "update-goldens: tests/golden/$name.png"
done < tests/golden/moments.txt
