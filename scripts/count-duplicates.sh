#!/usr/bin/env bash
# Counts the repeated code of the product: every tracked C++ source, header and CMake file of the
# program, leaving out what is not shipped (tests/ folders, bench/, fuzz/, scripts/, docs/,
# testsupport/). They are copied to a temporary folder so that `duplicates` reads only them.
#
#   scripts/count-duplicates.sh              # the count, and the 200 most repeated rows
#   scripts/count-duplicates.sh --rev REV    # the same for a commit (read through git, no checkout)
#   SECONDS_LIMIT=300 scripts/count-duplicates.sh
#
# After the rows it prints the pairs inside each layer and inside each area of core, each read on
# its own.
# scripts/list-duplicate-pairs.py lists every pair, past the 200 rows, sorted by what the runs hold.
set -euo pipefail
cd "$(dirname "$0")/.."
rev=
if [[ ${1:-} == --rev ]]; then
  rev=$2
fi
limit=${SECONDS_LIMIT:-120}

tree=$(mktemp -d)
report=$(mktemp)
trap 'rm -rf "$tree" "$report"' EXIT

product_files() {
  if [[ -n $rev ]]; then git ls-tree -r --name-only "$rev"; else git ls-files; fi |
    grep -E '(\.cpp|\.hpp|\.h|CMakeLists\.txt|\.cmake)$' |
    grep -Ev '(^|/)tests/|^(bench|fuzz|scripts|docs|testsupport)/'
}

while IFS= read -r path; do
  mkdir -p "$tree/$(dirname "$path")"
  if [[ -n $rev ]]; then
    git show "$rev:$path" > "$tree/$path"
  else
    cp "$path" "$tree/$path"
  fi
done < <(product_files)

(cd "$tree" && duplicates --seconds "$limit" --most 200) > "$report"
cat "$report"

# Each layer, and each area of core, read on its own: the pairs that lie inside it.
echo
echo "by area (pairs inside each, read on its own):"
for layer in base packages core platform app service tools; do
  [[ -d $tree/$layer ]] || continue
  echo "  $layer: $( (cd "$tree/$layer" && duplicates --seconds "$limit" --most 1) | head -1 | cut -d" " -f1 | sed "s/^no$/0/")"
done
for area in "$tree"/core/*/; do
  count=$( (cd "$area" && duplicates --seconds "$limit" --most 1) | head -1 | cut -d" " -f1 | sed "s/^no$/0/")
  [[ $count =~ ^[0-9]+$ ]] && echo "    core/$(basename "$area"): $count"
done | sort -t: -k2 -nr
