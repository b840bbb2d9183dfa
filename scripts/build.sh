#!/usr/bin/env bash
# Configures (once) and builds one CMake preset: scripts/build.sh debug|release|asan [targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-debug}
shift || true
[ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build --preset "$preset" --target "$@"
else
  cmake --build --preset "$preset"
fi
