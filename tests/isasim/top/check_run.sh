#!/bin/sh
# check_run.sh STATUS STDOUT-REGEX STDERR-REGEX SIGFILE EXPECTED-SIGNATURE -- COMMAND...
# Runs COMMAND and checks its exit status, that its standard output and
# error match the regular expressions ("-": no check) and that SIGFILE holds
# exactly the expected signature text ("-": no check).
status=$1 out_re=$2 err_re=$3 sigfile=$4 sig=$5
shift 5
[ "$1" = "--" ] && shift
[ "$sigfile" != "-" ] && rm -f "$sigfile"
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"
got=$?
fail=0
if [ "$got" != "$status" ]; then echo "exit status $got, expected $status"; fail=1; fi
if [ "$out_re" != "-" ] && ! grep -Eq "$out_re" "$out"; then echo "standard output lacks /$out_re/"; fail=1; fi
if [ "$err_re" != "-" ] && ! grep -Eq "$err_re" "$err"; then echo "standard error lacks /$err_re/"; fail=1; fi
if [ "$sigfile" != "-" ] && [ "$(cat "$sigfile" 2>/dev/null)" != "$sig" ]; then
  echo "signature: '$(cat "$sigfile" 2>/dev/null)', expected '$sig'"; fail=1
fi
if [ $fail != 0 ]; then echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; fi
exit $fail
