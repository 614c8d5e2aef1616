#!/bin/sh
# Generates random programs per extension class, builds them and runs each
# through the lockstep comparison of the two models.
#
# Usage: tests/lockstep/run.sh [--seeds N] [--first S] [--class C]...
#          [--count N] [--build-dir DIR] [--work DIR] [--keep]
#   --seeds N      programs per class (default 20)
#   --first S      first seed (default 1)
#   --class C      a class to run (repeatable; default every class of gen.py)
#   --count N      instructions under test per program (default 300)
#   --build-dir    the build directory (default build below the source tree)
#   --work DIR     where programs are written (default a temporary directory)
#   --keep         keep the work directory
# Exit status: 0 when every program ran to its end with no difference; 1
# otherwise (each failing program is named with its class and seed, and
# its source and ELF are kept).
set -u
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
seeds=20
first=1
count=300
classes=""
build="$src/build"
work=""
keep=0
python=python3
clang=clang-19
lib=""
lockstep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seeds) seeds=$2; shift 2 ;;
    --first) first=$2; shift 2 ;;
    --class) classes="$classes $2"; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --build-dir) build=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --python) python=$2; shift 2 ;;
    --clang) clang=$2; shift 2 ;;
    --lib) lib=$2; shift 2 ;;
    --lockstep) lockstep=$2; shift 2 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -n "$lib" ] || lib="$build/riscv64-vorel-fast-so"
[ -n "$lockstep" ] || lockstep="$build/tests/lockstep"
[ -n "$classes" ] || classes=$("$python" "$here/gen.py" --list-classes)
if [ -z "$work" ]; then
  work=$(mktemp -d "${TMPDIR:-/tmp}/lockstep.XXXXXX")
  [ $keep -eq 1 ] || trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work"
for f in "$lib" "$lockstep"; do
  [ -e "$f" ] || { echo "run.sh: $f is missing (build first)" >&2; exit 2; }
done

status=0
for cls in $classes; do
  passed=0
  failed=0
  insns=0
  seed=$first
  last=$((first + seeds))
  while [ $seed -lt $last ]; do
    base="$work/${cls}_$seed"
    if ! "$python" "$here/gen.py" --table "$src/isasim/riscv/insn_list.h" --class "$cls" \
         --seed $seed --count $count -o "$base.S"; then
      echo "FAIL $cls seed $seed: generator"; status=1; failed=$((failed + 1)); seed=$((seed + 1)); continue
    fi
    if ! "$clang" --target=riscv64-unknown-elf -march=rv64gcv_zfh_zicond_zba_zbb_zbs -mabi=lp64d \
         -fuse-ld=lld -mno-relax -nostdlib -static \
         -T "$src/tests/refdriver/ref_program.ld" -o "$base.elf" "$base.S" 2> "$base.build.log"; then
      echo "FAIL $cls seed $seed: build ($base.build.log)"; status=1; failed=$((failed + 1))
      seed=$((seed + 1)); continue
    fi
    if timeout 60 "$lockstep" --lib "$lib" --elf "$base.elf" --allow "$here/allowlist.txt" \
         > "$base.out" 2>&1; then
      n=$(sed -n 's/^lockstep: \([0-9]*\) instructions.*/\1/p' "$base.out")
      insns=$((insns + ${n:-0}))
      passed=$((passed + 1))
      [ $keep -eq 1 ] || rm -f "$base.S" "$base.elf" "$base.out" "$base.build.log"
    else
      echo "FAIL $cls seed $seed: $base.S"
      cat "$base.out"
      status=1
      failed=$((failed + 1))
    fi
    seed=$((seed + 1))
  done
  echo "class $cls: $passed programs passed, $failed failed, $insns instructions compared"
done
exit $status
