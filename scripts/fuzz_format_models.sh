#!/usr/bin/env bash
# Builds and runs the format models' libFuzzer target under ASan and UBSan (by hand; not in CI):
#   scripts/fuzz_format_models.sh [executions]        (default 1000000)
# Seeds: fuzz/format_seeds (a model, a newline, a text). New crashers land in build/fuzz/ as
# format-crash-*; once fixed, add them as cases of tests/engine/functions_test.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000000}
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
flock /tmp/korva-build.lock cmake --build "$build" --target fuzz_format_models -j 2
mkdir -p "$build/format-corpus"
# Niced: the machine is shared.
exec nice -n 19 "$build/fuzz/fuzz_format_models" -runs="$runs" -max_len=256 -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/format-crash-" \
  "$build/format-corpus" fuzz/format_seeds
