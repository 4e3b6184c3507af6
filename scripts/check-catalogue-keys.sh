#!/usr/bin/env bash
# Every key of the English catalogue is asked for by the program, or listed with the reason it is not
# (scripts/check-catalogue-keys.py says how it looks). The check's own self-test runs first.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 scripts/check-catalogue-keys.py --self-test
python3 scripts/check-catalogue-keys.py
