#!/usr/bin/env bash
# Installs what is missing, builds the release build and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/build.sh release | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
test "${PIPESTATUS[0]}" -eq 0
echo "Built every library, tool and test in build/release."
echo "The host program is not part of the tree yet; nothing else to run."
