#!/usr/bin/env bash
# Builds and runs the SQL parser's and emitter's libFuzzer target under ASan and UBSan (by hand; not in CI):
#   scripts/fuzz.sh [executions]        (default 1000000)
# Seeds: every statement of tests/sql/statements.sql. New crashers land in build/fuzz/ as
# sql-crash-*; copy them to tests/sql/fuzz_findings/ once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}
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
flock /tmp/korva-build.lock cmake --build "$build" --target fuzz_sql_parser -j 2
seeds="$build/sql-seeds"
rm -rf "$seeds"
mkdir -p "$seeds" "$build/sql-corpus"
awk -v dir="$seeds" '$0 == "/" { n++; next } { f = sprintf("%s/%04d.sql", dir, n); print >> f; close(f) }' \
  tests/sql/statements.sql
cp tests/sql/fuzz_findings/* "$seeds"/ 2>/dev/null || true
# Niced, and under the build lock: the machine is shared.
exec flock /tmp/korva-build.lock nice -n 19 "$build/fuzz/fuzz_sql_parser" -runs="$runs" -max_len=8192 -timeout=10 \
  -rss_limit_mb=2048 -dict=fuzz/sql.dict -print_final_stats=1 \
  -artifact_prefix="$build/sql-crash-" "$build/sql-corpus" "$seeds"
