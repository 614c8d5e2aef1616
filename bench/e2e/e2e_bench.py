#!/usr/bin/env python3
"""Speed of the checking path, printed as table rows with the workload and
the machine:

1. instructions per second of each REF build, free (back-to-back
   cosim_exec(1)) and in lockstep (cosim_exec(1) and a register-block copy
   per instruction), with ref_speed;
2. checked instructions per second of boardcheck end to end with the fast
   build, from a stream file that boardsim recorded beforehand (boardsim's
   own time is not counted), with boardcheck's peak memory;
3. the host's stream throughput in bytes per second with a REF that does
   nothing (nullref.so), from a recorded stream file;
   rows 2 and 3 give the median of --repeat runs and the range of all;
4. peak memory of boardcheck over a 10-million-instruction run streamed live
   by boardsim through a FIFO.
"""
import argparse
import os
import platform
import re
import subprocess
import sys
import tempfile
import time

ANSI = re.compile(r"\x1b\[[0-9;]*m")


def machine():
    model = platform.processor() or "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%s, %d cores" % (model, os.cpu_count() or 0)


def run_timed(cmd, cwd, env=None, timeout=1800):
    """Runs cmd; answers (wall seconds, peak RSS in MiB, output)."""
    with tempfile.TemporaryFile() as log:
        start = time.monotonic()
        p = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT)
        while True:
            pid, _, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() - start > timeout:
                p.kill()
                p.wait()
                raise RuntimeError("%s did not end within %d s" % (cmd[0], timeout))
            time.sleep(0.005)
        wall = time.monotonic() - start
        p.returncode = 0  # reaped by wait4
        log.seek(0)
        out = log.read().decode(errors="replace")
    return wall, usage.ru_maxrss / 1024.0, ANSI.sub("", out)


def repeated(cmd, cwd, env, times):
    """Runs cmd `times` times; answers the run of median wall time as (wall
    seconds, peak RSS in MiB, output), and the fastest and slowest walls."""
    runs = sorted((run_timed(cmd, cwd, env) for _ in range(times)), key=lambda r: r[0])
    return runs[len(runs) // 2], runs[0][0], runs[-1][0]


def instr_count(out):
    m = re.search(r"instrCnt = (\d+)", out)
    return int(m.group(1)) if m else 0


def warm_cache(path):
    """Reads a file once so that a timed run finds it in the page cache."""
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass


def row(cells):
    print("| " + " | ".join(cells) + " |")
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--instrs", type=int, default=5000000, help="instructions of the REF rows")
    ap.add_argument("--workload", choices=("2m", "10m"), default="10m",
                    help="workload of the end-to-end and host rows")
    ap.add_argument("--repeat", type=int, default=5,
                    help="runs of each stream-file row; the median is reported")
    ap.add_argument("--host-instrs", type=int, default=10000000,
                    help="instructions of the host-throughput row")
    a = ap.parse_args()
    b = os.path.abspath(a.build)
    mach = machine()
    boardsim = os.path.join(b, "tests", "boardsim")
    boardcheck = os.path.join(b, "boardcheck")
    fast = os.path.join(b, "riscv64-vorel-fast-so")
    nullref = os.path.join(b, "bench", "nullref.so")
    w2m = os.path.join(b, "bench", "workload_2m.elf")
    w10m = os.path.join(b, "bench", "workload_10m.elf")
    wlong = os.path.join(b, "bench", "workload_long.elf")
    work = w10m if a.workload == "10m" else w2m

    row(["measure", "workload", "result", "machine"])
    row(["---", "---", "---", "---"])
    with tempfile.TemporaryDirectory(prefix="bench-e2e-") as tmp:
        # 1. REF builds
        for name, block in (("riscv64-vorel-interpreter-so", 1400), ("riscv64-vorel-bmc-so", 1400),
                            ("riscv64-vorel-fast-so", 832)):
            lib = os.path.join(b, name)
            if not os.path.exists(lib):
                continue
            for mode in ("free", "lockstep"):
                cmd = [os.path.join(b, "bench", "ref_speed"), "--lib", lib, "--block", str(block),
                       "--elf", wlong, "--instrs", str(a.instrs), "--mode", mode]
                try:
                    _, _, out = run_timed(cmd, tmp, timeout=600)
                except RuntimeError as e:
                    row(["%s %s" % (name, mode), "xorshift loop", "no result: %s" % e, mach])
                    continue
                m = re.search(r"^%s (\d+) ([\d.]+) (\d+)" % mode, out, re.M)
                result = "%.2f M instr/s" % (int(m.group(3)) / 1e6) if m else \
                    "no result: " + out.strip().splitlines()[-1][:80]
                row(["%s, %s" % (name, mode), "xorshift loop, %d instructions" % a.instrs,
                     result, mach])

        env = dict(os.environ, BOARDCHECK_XDMA_PREFIX=os.path.join(tmp, "board_"))
        channel = os.path.join(tmp, "board_c2h_0")

        # 2. boardcheck end to end from a recorded stream, fast build: records
        #    of 1 to 8 commits, then records of 8 commits each.  The stream is
        #    read once beforehand so that both runs find it in the page cache.
        for label, extra in (("records of 1 to 8 commits", []),
                             ("records of 8 commits", ["--full-records"])):
            subprocess.run([boardsim, "--model", fast, "--elf", work, "--out", channel,
                            "--max-steps", "100000000"] + extra, cwd=tmp, check=True,
                           capture_output=True)
            size = os.path.getsize(channel)
            warm_cache(channel)
            (wall, rss, out), fast_wall, slow_wall = repeated(
                [boardcheck, "--diff", fast, "-i", work], tmp, env, a.repeat)
            n = instr_count(out)
            ok = "HIT GOOD TRAP" in out
            row(["boardcheck end to end, fast build, stream file (boardsim excluded)",
                 "xorshift loop, %d instructions, %s, %.0f MB stream" % (n, label, size / 1e6),
                 "%.2f M checked instr/s, median of %d (%.2f to %.2f; %.2f s, peak %.0f MB)%s"
                 % (n / wall / 1e6, a.repeat, n / slow_wall / 1e6, n / fast_wall / 1e6, wall,
                    rss, "" if ok else ", NO GOOD TRAP"), mach])

        # 3. the host's own path with a REF that does nothing
        subprocess.run([boardsim, "--model", nullref, "--elf", work, "--out", channel,
                        "--stop-after", str(a.host_instrs)], cwd=tmp, check=True,
                       capture_output=True)
        size = os.path.getsize(channel)
        warm_cache(channel)
        (wall, rss, out), fast_wall, slow_wall = repeated(
            [boardcheck, "--diff", nullref, "-i", work], tmp, env, a.repeat)
        ok = "HIT GOOD TRAP" in out
        row(["host stream throughput, REF that does nothing, stream file",
             "%.0f MB stream, %d instructions" % (size / 1e6, instr_count(out)),
             "%.0f MB/s, median of %d (%.0f to %.0f; %.2f s, peak %.0f MB)%s"
             % (size / wall / 1e6, a.repeat, size / slow_wall / 1e6, size / fast_wall / 1e6,
                wall, rss, "" if ok else ", NO GOOD TRAP"), mach])
        os.unlink(channel)

        # 4. peak memory of a 10-million-instruction run, streamed live
        os.mkfifo(channel)
        sim = subprocess.Popen([boardsim, "--model", fast, "--elf", w10m, "--out", channel,
                                "--max-steps", "100000000"], cwd=tmp,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall, rss, out = run_timed([boardcheck, "--diff", fast, "-i", w10m], tmp, env)
        sim.wait(timeout=600)
        ok = "HIT GOOD TRAP" in out
        row(["boardcheck peak memory, fast build, live through a FIFO",
             "xorshift loop, %d instructions" % instr_count(out),
             "peak %.0f MB (%.1f s with boardsim)%s" % (rss, wall, "" if ok else ", NO GOOD TRAP"),
             mach])
    return 0


if __name__ == "__main__":
    sys.exit(main())
