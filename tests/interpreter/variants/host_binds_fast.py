#!/usr/bin/env python3
"""boardcheck binds the interpreter libraries: the fast build passes the
host's register-form probe and starts completely; the bitmap-check build
(1,400-byte block) is refused with the register-form message. The board's
DMA channel is a FIFO whose writer closes at once, so each run ends by
itself."""
import argparse
import errno
import os
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 60


def run(cmd, workdir):
    fifo = os.path.join(workdir, "xdma0_c2h_0")
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    env = dict(os.environ)
    env["BOARDCHECK_XDMA_PREFIX"] = os.path.join(workdir, "xdma0_")
    out_path = os.path.join(workdir, "out.txt")
    with open(out_path, "wb") as out:
        proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT,
                                env=env, cwd=workdir)
        deadline = time.time() + TIMEOUT
        fd = None
        while time.time() < deadline and proc.poll() is None:
            try:
                fd = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
                break
            except OSError as e:
                if e.errno != errno.ENXIO:
                    raise
                time.sleep(0.05)
        try:
            if fd is not None:
                os.close(fd)  # ends the stream
            proc.wait(timeout=max(1, deadline - time.time()))
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise AssertionError("boardcheck did not end: %s" % " ".join(cmd))
    with open(out_path, "r", errors="replace") as f:
        return proc.returncode, f.read()


def check(cond, what, output):
    if not cond:
        sys.stderr.write("FAILED: %s\n--- output ---\n%s\n" % (what, output))
        sys.exit(1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--boardcheck", required=True)
    ap.add_argument("--fast", required=True)
    ap.add_argument("--bmc", required=True)
    args = ap.parse_args()
    workdir = tempfile.mkdtemp(prefix="host_binds_fast_")
    try:
        status, out = run([args.boardcheck, "--diff", args.fast], workdir)
        check("register block" not in out, "fast build passes the form probe", out)
        check("fpga init" in out, "start-up completes with the fast build", out)

        status, out = run([args.boardcheck, "--diff", args.bmc], workdir)
        check(status != 0, "failure status for the 1400-byte form", out)
        check("copies a 1400-byte register block; this host needs the 832-byte "
              "form" in out, "register-form message", out)
        check("fpga init" not in out, "no start with the 1400-byte form", out)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
