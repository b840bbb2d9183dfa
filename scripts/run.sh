#!/usr/bin/env bash
# Installs what is missing, builds the release build, makes the demo suite database when it is
# missing, and starts the host program with the stock movement report module.
# Extra arguments go to korva-host (see korva-host --help).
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
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: DISPLAY and WAYLAND_DISPLAY are not set, so the host program's windows"
  echo "cannot be shown here. Run scripts/run.sh in a graphical session to use it."
  echo "Checking instead that the host starts, opens the report and exits cleanly (offscreen):"
  QT_QPA_PLATFORM=offscreen "$host" --database var/demo.db --autoclose "$@" 2>&1 |
    grep -vE 'XDG_RUNTIME_DIR|propagateSizeHints' || true
  exit "${PIPESTATUS[0]}"
fi
exec "$host" --database var/demo.db "$@"
