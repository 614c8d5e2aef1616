#!/usr/bin/env python3
"""boardcheck binds the interpreter libraries: the fast build passes the
host's register-form probe and starts completely; the bitmap-check build
(1,400-byte block) is refused with the register-form message. The board's
DMA channel is a FIFO whose writer closes at once, so each run ends by
itself."""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from boardcheck_fifo import check, run_closed_fifo  # noqa: E402

TIMEOUT = 60


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--boardcheck", required=True)
    ap.add_argument("--fast", required=True)
    ap.add_argument("--bmc", required=True)
    args = ap.parse_args()
    workdir = tempfile.mkdtemp(prefix="host_binds_fast_")
    try:
        status, out = run_closed_fifo([args.boardcheck, "--diff", args.fast], workdir,
                                      timeout=TIMEOUT)
        check("register block" not in out, "fast build passes the form probe", out)
        check("fpga init" in out, "start-up completes with the fast build", out)

        status, out = run_closed_fifo([args.boardcheck, "--diff", args.bmc], workdir,
                                      timeout=TIMEOUT)
        check(status != 0, "failure status for the 1400-byte form", out)
        check("copies a 1400-byte register block; this host needs the 832-byte "
              "form" in out, "register-form message", out)
        check("fpga init" not in out, "no start with the 1400-byte form", out)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
