#!/usr/bin/env python3
"""Whole-program start-up and shut-down of boardcheck against stand-in REF
libraries, with the board's DMA channel replaced by a FIFO.

1. An ELF workload and the full stand-in REF: boardcheck starts completely
   ("fpga init") and, when the stream ends at once, shuts down cleanly,
   having set the RAM size, initialised and finally closed the REF.
2. The stand-in that copies the 1,400-byte register block: boardcheck stops
   at start-up with the register-form message and a failure status, without
   a memory error (under valgrind, unless the build has a sanitizer).
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from boardcheck_fifo import check, run_closed_fifo  # noqa: E402

TIMEOUT = 150


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--boardcheck", required=True)
    ap.add_argument("--refs", required=True)
    ap.add_argument("--elf", required=True)
    vg = ap.add_mutually_exclusive_group(required=True)
    vg.add_argument("--valgrind", help="valgrind to run the refused start-up under")
    vg.add_argument("--no-valgrind", action="store_true",
                    help="the programs are built with a sanitizer, which valgrind cannot run")
    args = ap.parse_args()
    workdir = tempfile.mkdtemp(prefix="ref_startup_")
    try:
        # 1. Complete start-up and a clean end.
        log = os.path.join(workdir, "ref.log")
        full = os.path.join(args.refs, "testref-full.so")
        status, out = run_closed_fifo([args.boardcheck, "--diff", full, "-i", args.elf],
                                      workdir,
                                      {"TESTREF_LOG": log}, timeout=TIMEOUT)
        check("The image is %s" % args.elf in out, "image named", out)
        check("Loading 16 bytes at address 0x80000000 at offset 0x0" in out, "ELF loaded", out)
        check("fpga init" in out, "start-up completes", out)
        check("cosim releases the fpga device and exits" in out, "clean shut-down", out)
        with open(log) as f:
            calls = [line.split()[0] for line in f]
        check(calls[:3] == ["cosim_set_ramsize", "cosim_init", "cosim_regcpy"],
              "REF start-up calls in order", " ".join(calls))
        check(calls[-1] == "cosim_close", "REF closed last", " ".join(calls))
        with open(log) as f:
            check("cosim_set_ramsize 0x7ff80000000\n" in f.read(), "RAM size", out)

        # 2. The vector-form REF is refused at start-up.
        vec = os.path.join(args.refs, "testref-vec1400.so")
        cmd = [args.boardcheck, "--diff", vec]
        if args.valgrind:
            cmd = [args.valgrind, "-q", "--error-exitcode=99"] + cmd
        status, out = run_closed_fifo(cmd, workdir, timeout=TIMEOUT)
        check(status not in (0, 99), "failure status without memory errors (status %d)" % status,
              out)
        check("copies a 1400-byte register block; this host needs the 832-byte form "
              "(the fast interpreter build)" in out, "register-form message", out)
        check("fpga init" not in out, "no start", out)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
