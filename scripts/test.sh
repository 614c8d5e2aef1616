#!/usr/bin/env bash
# Runs every test (CTest labels: host, softfloat, interpreter, isasim, e2e).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/build.ninja ] || bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900 "$@"
