#!/usr/bin/env bash
# Builds the release build's programs, module and manual pages and makes the Debian package
# with CPack: build/package/korva_<version>_<arch>.deb. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/build.sh release korva-host korva-report korva-sql korva-suitedb korva_movimentacao \
  korva_man_pages >/dev/null
# A fresh configure picks up help2man if it was installed after the first one.
cmake build/release >/dev/null
mkdir -p build/package
rm -f build/package/*.deb
(cd build/package && cpack --config ../release/CPackConfig.cmake -B . >/dev/null)
ls build/package/*.deb
