#!/usr/bin/env bash
# Fails when a C++ source differs from the project's format (.clang-format), naming each file that
# does; `make format` rewrites them. Runs in CI before the build, since it takes seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 2
fi
differing=$(git ls-files -z '*.cpp' '*.hpp' | xargs -0 -P4 -n50 clang-format --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$differing" ]; then
  echo "check-format: these files differ from .clang-format (run \`make format\`):" >&2
  echo "$differing" | sed 's/^/  /' >&2
  exit 1
fi
echo "check-format: $(git ls-files '*.cpp' '*.hpp' | wc -l) sources follow .clang-format"
