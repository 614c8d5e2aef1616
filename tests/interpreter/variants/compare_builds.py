#!/usr/bin/env python3
"""Runs the same programs on every interpreter build under the REF test
driver and compares the part of the register block that all builds share:
words 0 to 99 (integer, floating-point and scalar CSR state) and fcsr,
tselect, tdata1, tinfo. The vector state of the 1400-byte form is not
compared.

Usage: compare_builds.py DRIVER --build NAME:LIB:BLOCK ... \
           --case ELF "DRIVER ARGS" ...
"""
import argparse
import shlex
import subprocess
import sys

SHARED_TAIL = ("fcsr", "tselect", "tdata1", "tinfo")


def run(driver, lib, block, elf, args):
    cmd = [driver, "--lib", lib, "--block", block, "--elf", elf,
           *shlex.split(args), "--print"]
    p = subprocess.run(cmd, capture_output=True, text=True, timeout=60)
    if p.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s%s" %
                           (" ".join(cmd), p.returncode, p.stdout, p.stderr))
    words = []
    for line in p.stdout.splitlines():
        if "=" in line:
            name, value = line.split("=", 1)
            words.append((name.strip(), int(value, 16)))
    return words


def shared_part(words):
    names = [n for n, _ in words]
    head = words[:100]
    tail = [(n, v) for n, v in words if n in SHARED_TAIL]
    if len(head) != 100 or len(tail) != 4 or "fcsr" not in names:
        raise RuntimeError("unexpected register block layout: %r" % names)
    return head + tail


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("driver")
    ap.add_argument("--build", action="append", required=True)
    ap.add_argument("--case", nargs=2, action="append", required=True)
    a = ap.parse_args()
    builds = [b.split(":", 2) for b in a.build]
    bad = 0
    for elf, args in a.case:
        results = {}
        for name, lib, block in builds:
            results[name] = shared_part(run(a.driver, lib, block, elf, args))
        first = builds[0][0]
        for name, _, _ in builds[1:]:
            for (n, want), (_, got) in zip(results[first], results[name]):
                if want != got:
                    bad += 1
                    print("%s: %s differs: %s 0x%016x, %s 0x%016x" %
                          (elf, n, first, want, name, got))
        print("%s: %d shared words compared" % (elf, len(results[first])))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
