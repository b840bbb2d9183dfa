#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster for the tests: scripts/pg-cluster.sh start|stop DIR
#
# The cluster's files live in a private folder under /tmp (short enough for a socket path, and
# reachable by the server's user wherever DIR is); DIR holds the connection string
# (DIR/connection) and the folder's name (DIR/cluster). The server listens on no TCP address,
# only on a unix socket in that folder, and trusts only its owner login `korva` on it (other
# logins need their passwords). Run as root, the server runs as the system user korva-pg, made
# when missing (initdb refuses root). start prints the connection string; stop stops the server
# and removes both folders.
set -euo pipefail
action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
bindir=$(pg_config --bindir 2>/dev/null || true)
[ -x "$bindir/pg_ctl" ] || bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)
if [ ! -x "$bindir/pg_ctl" ]; then
  echo "pg-cluster: PostgreSQL server programs not found (scripts/setup-deps.sh installs them)" >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u korva-pg -- "$@"; else "$@"; fi
}

# Stops the cluster DIR names, if any, and removes its folders; never a folder of another kind.
stop_cluster() {
  if [ -f "$dir/cluster" ]; then
    local cluster
    cluster=$(cat "$dir/cluster")
    case "$cluster" in
    /tmp/korva-pg.*)
      if [ -f "$cluster/data/postmaster.pid" ]; then
        as_server "$bindir/pg_ctl" -D "$cluster/data" -m fast -w -t 60 stop >/dev/null ||
          as_server "$bindir/pg_ctl" -D "$cluster/data" -m immediate stop >/dev/null || true
      fi
      rm -rf "$cluster"
      ;;
    esac
  fi
  if [ -d "$dir" ]; then
    rm -f "$dir/cluster" "$dir/connection"
    rmdir "$dir" 2>/dev/null || true
  fi
}

case "$action" in
start)
  stop_cluster
  mkdir -p "$dir"
  cluster=$(mktemp -d /tmp/korva-pg.XXXXXX)
  echo "$cluster" >"$dir/cluster"
  mkdir "$cluster/s"
  # A port of its own per folder, so that clusters of several runs never share a socket name.
  port=$((50000 + $(printf '%s' "$cluster" | cksum | cut -d' ' -f1) % 10000))
  if [ "$(id -u)" -eq 0 ]; then
    id korva-pg >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin korva-pg
    chown -R korva-pg "$cluster"
  fi
  chmod 700 "$cluster"
  as_server "$bindir/initdb" -D "$cluster/data" -U korva --auth-local=scram-sha-256 \
    --auth-host=reject -E UTF8 --locale=C.UTF-8 --no-instructions >"$cluster/initdb.log" 2>&1 || {
    cat "$cluster/initdb.log" >&2
    exit 1
  }
  # Trust only the owner login, only on the private socket; every other login gives its password.
  { echo "local all korva trust"; echo "local all all scram-sha-256"; } >"$cluster/data/pg_hba.conf"
  cat >>"$cluster/data/postgresql.conf" <<CONF
listen_addresses = ''
port = $port
unix_socket_directories = '$cluster/s'
unix_socket_permissions = 0700
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 40
shared_buffers = 64MB
CONF
  as_server "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 start >/dev/null || {
    cat "$cluster/server.log" >&2
    exit 1
  }
  connection="host=$cluster/s port=$port user=korva dbname=postgres"
  echo "$connection" >"$dir/connection"
  echo "$connection"
  ;;
stop)
  stop_cluster
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
