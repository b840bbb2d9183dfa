#!/usr/bin/env bash
# Builds and runs a libFuzzer target under ASan and UBSan (by hand; not in CI):
#   scripts/fuzz.sh [sql|formats] [executions]        (default: sql, 1000000)
# sql: the SQL parser and the SQLite emitter, seeded with every statement of
#   tests/sql/statements.sql; crashers land in build/fuzz/ as sql-crash-*; copy them to
#   tests/sql/fuzz_findings/ once fixed.
# formats: the format models of TO_CHAR/TO_DATE/TO_NUMBER, seeded with fuzz/format_seeds (a model,
#   a newline, a text); crashers land as format-crash-*; once fixed, add them as cases of
#   tests/engine/functions_test.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-sql}
runs=${2:-1000000}
case "$target" in
sql | formats) ;;
*)
  echo "usage: $0 [sql|formats] [executions]" >&2
  exit 2
  ;;
esac
# clang and its fuzzer runtime (Debian's clang 14), installed only for this script.
missing=()
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  flock /tmp/korva-apt.lock sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends ${missing[*]} >/dev/null"
fi
build=build/fuzz
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKORVA_FUZZ=ON >/dev/null
fi
common=(-runs="$runs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
if [ "$target" = sql ]; then
  flock /tmp/korva-build.lock cmake --build "$build" --target fuzz_sql_parser -j 2
  seeds="$build/sql-seeds"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$build/sql-corpus"
  awk -v dir="$seeds" '$0 == "/" { n++; next } { f = sprintf("%s/%04d.sql", dir, n); print >> f; close(f) }' \
    tests/sql/statements.sql
  cp tests/sql/fuzz_findings/* "$seeds"/ 2>/dev/null || true
  # Niced, and under the build lock: the machine is shared.
  exec flock /tmp/korva-build.lock nice -n 19 "$build/fuzz/fuzz_sql_parser" "${common[@]}" \
    -max_len=8192 -dict=fuzz/sql.dict -artifact_prefix="$build/sql-crash-" "$build/sql-corpus" "$seeds"
else
  flock /tmp/korva-build.lock cmake --build "$build" --target fuzz_format_models -j 2
  mkdir -p "$build/format-corpus"
  exec flock /tmp/korva-build.lock nice -n 19 "$build/fuzz/fuzz_format_models" "${common[@]}" \
    -max_len=256 -artifact_prefix="$build/format-crash-" "$build/format-corpus" fuzz/format_seeds
fi
