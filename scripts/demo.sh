#!/usr/bin/env bash
# The main job without a board: installs what is missing, builds if needed,
# then lets boardsim (the board stand-in under tests/) stream the run of a
# bundled demo program (a sort) into a FIFO while boardcheck checks it
# against the fast interpreter build and prints its verdict and statistics.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh

ref=$root/build/riscv64-vorel-fast-so
program=$root/build/tests/e2e/sort.elf
needed=("$root/build/boardcheck" "$root/build/tests/boardsim" "$ref" "$program")
for f in "${needed[@]}"; do
  if [ ! -e "$f" ]; then
    bash scripts/build.sh
    break
  fi
done
for f in "${needed[@]}"; do
  if [ ! -e "$f" ]; then
    echo "demo: $f was not built" >&2
    exit 1
  fi
done

# boardcheck finds kestin-dasm (the disassembler of its failure reports) here.
export PATH="$root/build:$PATH"

run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
mkfifo "$run/board_c2h_0"
cd "$run"  # the REF writes its log file into the working directory
timeout 120 "$root/build/tests/boardsim" --model "$ref" --elf "$program" \
  --out "$run/board_c2h_0" &
board=$!
status=0
BOARDCHECK_XDMA_PREFIX="$run/board_" timeout 120 "$root/build/boardcheck" \
  --diff "$ref" -i "$program" || status=$?
wait "$board" || status=$?
exit "$status"
