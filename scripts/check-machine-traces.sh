#!/usr/bin/env bash
# CI: no tracked file holds a trace of one developer's machine, so that every command and path the
# project gives works from a clone with the project's own scripts and Debian's tools.
#
# The rule, over every tracked text file (git grep -I skips binary files; the screenshots and this
# script itself are left out):
#   - no absolute path under /work/, /root/ or /tmp/bash_jobs (folders of one machine's sessions,
#     never of a clone): "absolute" means the slash opens the path, so a relative "net/work/" passes;
#   - no home folder /home/NAME or /Users/NAME unless NAME is one of the invented people the
#     fixtures and the guides' printouts use (EXAMPLE_PEOPLE below): a test of how a home folder is
#     shown needs a home, a developer's own home is a trace;
#   - no word naming a wrapper that is not in the repository (WRAPPERS below): a command goes through
#     scripts/ or Debian's tools (taskset -c N,M pins one to cores).
# Each finding is printed as FILE:LINE: TEXT; the check fails when there is one.
#
#   bash scripts/check-machine-traces.sh
set -euo pipefail
cd "$(dirname "$0")/.."

readonly EXAMPLE_PEOPLE='ada|adam|ann|anna|bob|pat|quillon|synthetic|zoe'
readonly WRAPPERS='buildslot|measureslot|tools-session'
# A path opens where the character before its slash cannot be part of a name.
readonly OPENS='(^|[^[:alnum:]_.~-])'

tracked_text() {
  git grep -nIE "$1" -- . ':(exclude)docs/screenshots' ':(exclude)scripts/check-machine-traces.sh' || true
}

found=$(
  {
    tracked_text "$OPENS/(work|root)/|$OPENS/tmp/bash_jobs|$WRAPPERS"
    tracked_text "$OPENS/(home|Users)/[A-Za-z0-9._-]+" | while IFS= read -r line; do
      text=${line#*:*:}
      others=$(grep -oE "$OPENS/(home|Users)/[A-Za-z0-9._-]+" <<< "$text" |
        grep -vE "/(home|Users)/($EXAMPLE_PEOPLE)$" || true)
      if [[ -n $others ]]; then
        echo "$line"
      fi
    done
  } | sort -t: -k1,1 -k2,2n -u
)

if [[ -n $found ]]; then
  echo "check-machine-traces: a path of one machine or a wrapper outside the repository:" >&2
  echo "$found" >&2
  exit 1
fi
echo "check-machine-traces: no trace of one machine in $(git ls-files | wc -l) tracked files"
