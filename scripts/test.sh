#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test in it; then builds
# the release build, the one users run, and runs there the tests that start the programs and
# load and unload the module (label "programs"): faults that only an optimised build shows.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
# Progress lines are dropped; errors and warnings show. pipefail keeps the build's status.
quiet() { grep -vE '^\[[0-9]+/[0-9]+\] |^ninja: no work to do' || true; }
scripts/build.sh asan 2>&1 | quiet
ctest --preset asan
scripts/build.sh release batch_tests module_tests 2>&1 | quiet
ctest --preset release -L programs
# The Debian package, installed into a scratch root, runs from there.
scripts/check-package.sh
