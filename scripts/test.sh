#!/usr/bin/env bash
# Runs every test (CTest labels: host, softfloat, interpreter, isasim, e2e).
# Like demo.sh it works on a fresh machine: it installs what is missing,
# configures and builds when there is no build yet, and otherwise brings the
# build up to date before the tests run. Arguments go to ctest, e.g.
# `bash scripts/test.sh -L host`.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
if [ -f build/build.ninja ]; then
  cmake --build build -j"$(nproc)"
else
  bash scripts/build.sh
fi
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900 "$@"
