#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test in it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
# Progress lines are dropped; errors and warnings show. pipefail keeps the build's status.
scripts/build.sh asan 2>&1 | { grep -vE '^\[[0-9]+/[0-9]+\] |^ninja: no work to do' || true; }
exec ctest --preset asan
