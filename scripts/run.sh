#!/usr/bin/env bash
# Installs what is missing, builds the release build, makes the demo suite database when it is
# missing, and starts the host program with the stock movement report module; without a display
# it writes the report to var/relatorio.pdf and var/relatorio.xlsx with korva-report instead.
# Extra arguments go to korva-host (see korva-host --help), or to korva-report without a display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
# Progress lines are dropped; errors and warnings show. pipefail keeps the build's status.
scripts/build.sh release 2>&1 | { grep -vE '^\[[0-9]+/[0-9]+\] |^ninja: no work to do' || true; }
echo "Built every library, tool and test in build/release."

# The demo database's logins and role: the generator, the host and the module read the same
# variables. These defaults belong to the demo data only; set the variables for anything else.
export KORVA_DEMO_PASSWORD="${KORVA_DEMO_PASSWORD:-demo}"
export KORVA_ROLE_PASSWORD="${KORVA_ROLE_PASSWORD:-korva}"
export KORVA_HOST_PASSWORD="${KORVA_HOST_PASSWORD:-$KORVA_DEMO_PASSWORD}"
# The module's own connection, used only while it is not attached to the host's.
export KORVA_SERVER_NAME="${KORVA_SERVER_NAME:-$PWD/var/demo.db}"
export KORVA_USER_NAME="${KORVA_USER_NAME:-demo}"
export KORVA_PASSWORD="${KORVA_PASSWORD:-$KORVA_DEMO_PASSWORD}"

mkdir -p var
if [ ! -f var/demo.db ]; then
  build/release/apps/korva-suitedb/korva-suitedb create var/demo.db
fi

host=build/release/apps/korva-host/korva-host
report=build/release/apps/korva-report/korva-report
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display: the report runs without a window, over the demo data's whole period (2024).
  echo "No display (DISPLAY and WAYLAND_DISPLAY are not set): writing the stock movement report"
  echo "with korva-report instead of opening the host program's windows."
  for output in var/relatorio.pdf var/relatorio.xlsx; do
    "$report" --database var/demo.db --from 01/01/2024 --to 31/12/2024 --output "$output" "$@"
  done
  echo "The report is in $PWD/var/relatorio.pdf and $PWD/var/relatorio.xlsx."
  exit 0
fi
exec "$host" --database var/demo.db "$@"
