#!/usr/bin/env bash
# Builds and runs a libFuzzer target under ASan and UBSan (by hand; not in CI):
#   scripts/fuzz.sh TARGET [executions]        (default executions: 1000000)
# FUZZ_TIMEOUT sets the seconds one input may take (default 10); raise it while the machine runs
# other work, since this process runs niced.
# Targets, each with its seeds in fuzz/seeds/TARGET (sql: every statement of
# tests/sql/statements.sql):
#   sql         the SQL parser and the SQLite emitter
#   formats     the format models of TO_CHAR/TO_DATE/TO_NUMBER (a model, a newline, a text)
#   layout      the report layout reader
#   settings    the module's settings file reader
#   parameters  the host's session parameters
#   logo        the company logo (graphic header and bitmap)
#   texts       typed numbers and dates (the edits) and korva-report's options
# A crasher lands in build/fuzz/ as TARGET-crash-*; once fixed, keep it as a test case next to
# the tests of what crashed (SQL ones in tests/sql/fuzz_findings/).
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-sql}
runs=${2:-1000000}
case "$target" in
sql) program=fuzz_sql_parser max_len=8192 ;;
formats) program=fuzz_format_models max_len=256 ;;
layout) program=fuzz_layout max_len=16384 ;;
settings) program=fuzz_settings max_len=4096 ;;
parameters) program=fuzz_session_parameters max_len=1024 ;;
logo) program=fuzz_logo max_len=4096 ;;
texts) program=fuzz_texts max_len=512 ;;
*)
  echo "usage: $0 sql|formats|layout|settings|parameters|logo|texts [executions]" >&2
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
flock /tmp/korva-build.lock cmake --build "$build" --target "$program" -j 2
seeds="fuzz/seeds/$target"
extra=()
if [ "$target" = sql ]; then
  seeds="$build/sql-seeds"
  rm -rf "$seeds"
  mkdir -p "$seeds"
  awk -v dir="$seeds" '$0 == "/" { n++; next } { f = sprintf("%s/%04d.sql", dir, n); print >> f; close(f) }' \
    tests/sql/statements.sql
  cp tests/sql/fuzz_findings/* "$seeds"/ 2>/dev/null || true
  extra=(-dict=fuzz/sql.dict)
fi
mkdir -p "$build/$target-corpus"
# Niced, and under the build lock: the machine is shared. The widgets' target needs no display;
# the leaks of the system's font and display libraries are the tests' known ones. A timeout
# while the machine is busy elsewhere is worth running again alone before it is taken as real.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
QT_QPA_PLATFORM=offscreen exec flock /tmp/korva-build.lock nice -n 19 "$build/fuzz/$program" \
  -runs="$runs" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb=2048 -print_final_stats=1 -max_len="$max_len" \
  "${extra[@]}" -artifact_prefix="$build/$target-crash-" "$build/$target-corpus" "$seeds"
