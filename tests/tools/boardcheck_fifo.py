"""Runs boardcheck with the board's DMA channel replaced by a FIFO whose
writer closes at once, so the run ends by itself at the end of the stream.
Shared by the test scripts that only need start-up and shut-down."""
import errno
import os
import subprocess
import sys
import time


def open_writer(fifo, proc, deadline):
    """Opens the FIFO's writing end once boardcheck holds the reading end."""
    while time.time() < deadline:
        try:
            return os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        except OSError as e:
            if e.errno != errno.ENXIO:
                raise
        if proc.poll() is not None:
            return None
        time.sleep(0.05)
    return None


def run_closed_fifo(cmd, workdir, extra_env=None, timeout=60):
    """Returns (exit status, combined output) of `cmd`."""
    fifo = os.path.join(workdir, "xdma0_c2h_0")
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    env = dict(os.environ)
    env.update(extra_env or {})
    env["BOARDCHECK_XDMA_PREFIX"] = os.path.join(workdir, "xdma0_")
    out_path = os.path.join(workdir, "out.txt")
    with open(out_path, "wb") as out:
        proc = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT,
                                env=env, cwd=workdir)
        deadline = time.time() + timeout
        fd = open_writer(fifo, proc, deadline)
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
