#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test in it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/build.sh asan | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
test "${PIPESTATUS[0]}" -eq 0
exec ctest --preset asan
