#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL cluster for the tests: scripts/pg-cluster.sh start|stop DIR
#
# The cluster lives in DIR (created by start, removed by stop), listens on no TCP address, only on
# a unix socket in DIR/s, and trusts only its owner login `korva` on that socket (other logins
# need their passwords). Run as root, the server runs as the system user korva-pg, made when
# missing (initdb refuses root). start prints the libpq connection string, and writes it to
# DIR/connection.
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

# Removes DIR only when it holds a cluster of ours (or nothing), never another directory.
remove_cluster_dir() {
  [ -e "$dir" ] || return 0
  if [ -f "$dir/data/PG_VERSION" ] || [ -f "$dir/initdb.log" ] || [ -z "$(ls -A "$dir")" ]; then
    rm -rf "$dir"
  else
    echo "pg-cluster: $dir is not a test cluster; left alone" >&2
    exit 1
  fi
}

case "$action" in
start)
  dir=$(realpath -m "$dir")
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  remove_cluster_dir
  mkdir -p "$dir/s"
  if [ ${#dir} -gt 80 ]; then
    echo "pg-cluster: $dir is too long for a unix socket path" >&2
    exit 1
  fi
  # A port of its own per directory, so that clusters of several checkouts never share a name.
  port=$((50000 + $(printf '%s' "$dir" | cksum | cut -d' ' -f1) % 10000))
  if [ "$(id -u)" -eq 0 ]; then
    id korva-pg >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin korva-pg
    chown -R korva-pg "$dir"
  fi
  chmod 700 "$dir"
  as_server "$bindir/initdb" -D "$dir/data" -U korva --auth-local=scram-sha-256 \
    --auth-host=reject -E UTF8 --locale=C.UTF-8 --no-instructions >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 1
  }
  # Trust only the owner login, only on the private socket; every other login gives its password.
  { echo "local all korva trust"; echo "local all all scram-sha-256"; } >"$dir/data/pg_hba.conf"
  cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
port = $port
unix_socket_directories = '$dir/s'
unix_socket_permissions = 0700
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 40
shared_buffers = 64MB
CONF
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null || {
    cat "$dir/server.log" >&2
    exit 1
  }
  connection="host=$dir/s port=$port user=korva dbname=postgres"
  echo "$connection" >"$dir/connection"
  echo "$connection"
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null ||
      as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null || true
  fi
  remove_cluster_dir
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
