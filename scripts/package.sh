#!/usr/bin/env bash
# Builds the release build's programs, module and manual pages and makes the Debian package
# with CPack: build/package/korva_<version>_<arch>.deb. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh >&2
# Configured again when it exists: help2man may have come after the first configure.
[ ! -f build/release/build.ninja ] || cmake build/release >/dev/null
scripts/build.sh release korva-host korva-report korva-sql korva-suitedb korva_movimentacao \
  korva_man_pages >/dev/null
mkdir -p build/package
rm -f build/package/*.deb
(cd build/package && cpack --config ../release/CPackConfig.cmake -B . >/dev/null)
ls build/package/*.deb
