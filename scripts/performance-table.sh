#!/usr/bin/env bash
# Runs the benchmarks in a Release build and writes docs/performance.md from their own output: one
# row a benchmark with its time and counters, under a heading that names the machine (its name,
# processor model and cores), the date, the load and the commit. The sections written by hand after
# the table (each from a "## " heading on: how a figure is made, what bounds a goal) are kept as
# they are.
# Usage: scripts/performance-table.sh [benchmark filter regex]
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-.}"
make -s build/bench/build.ninja
cmake --build build/bench --target tallowmere_bench
out="$(mktemp --suffix=.json)"
trap 'rm -f "$out"' EXIT
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
./build/bench/bench/tallowmere_bench --benchmark_filter="$filter" --benchmark_out="$out" \
  --benchmark_out_format=json > /dev/null
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
kept="$(awk 'found || /^## / { found = 1; print }' docs/performance.md 2> /dev/null || true)"
# The processor's model, so that a figure can be set beside one made on another machine.
processor="$(grep -m 1 '^model name' /proc/cpuinfo | cut -d: -f2- | xargs || true)"
table="$(python3 scripts/performance-table.py "$out" "$load_before" "$load_after" "$(git rev-parse --short HEAD)" \
  "${processor:-unknown processor}")"
{
  printf '%s\n' "$table"
  if [ -n "$kept" ]; then printf '\n%s\n' "$kept"; fi
} > docs/performance.md
echo "wrote docs/performance.md"
