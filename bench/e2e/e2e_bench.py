#!/usr/bin/env python3
"""Speed of the checking path, printed as table rows with the workload and
the machine:

1. instructions per second of each REF build, free (back-to-back
   cosim_exec(1)) and in lockstep (cosim_exec(1) and a register-block copy
   per instruction), with ref_speed; the fast build's rows give the median
   of --repeat runs, side by side with the same rows of the fast build as
   it was at --baseline-rev (built once from git into the build directory),
   before its execution loop stopped reading the clock around every call
   and copying the decode record;
2. the fast build's loop clock against the wall clock: a free run of a
   program of known length to its trap instruction, the loop time the
   library reports at the end against the run's wall time;
3. checked instructions per second of boardcheck end to end with the fast
   build (and with the baseline for records of 1 to 8 commits), from a
   stream file that boardsim recorded beforehand (boardsim's own time is
   not counted), with boardcheck's peak memory;
4. the host's stream throughput in bytes per second with a REF that does
   nothing (nullref.so), from a recorded stream file;
   rows 2 to 4 give the median of --repeat runs and the range of all;
   rows 3 and 4 also give the CPU time of boardcheck's checker and reader
   threads in the median run, which the machine's load weighs on far less
   than on the wall time;
5. peak memory of boardcheck over a 10-million-instruction run streamed live
   by boardsim through a FIFO.
"""
import argparse
import os
import platform
import re
import shutil
import statistics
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


def thread_cpu(pid, seen):
    """Adds the CPU seconds (user and system) used so far by each thread of
    process `pid` to `seen`, keyed by thread id."""
    tick = os.sysconf("SC_CLK_TCK")
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return
    for tid in tids:
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        seen[int(tid)] = (int(fields[11]) + int(fields[12])) / tick


def run_timed(cmd, cwd, env=None, timeout=1800):
    """Runs cmd; answers (wall seconds, peak RSS in MiB, output, CPU seconds
    of each thread in the order of creation, as last seen while it ran)."""
    threads = {}
    with tempfile.TemporaryFile() as log:
        start = time.monotonic()
        p = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT)
        while True:
            thread_cpu(p.pid, threads)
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
    return wall, usage.ru_maxrss / 1024.0, ANSI.sub("", out), [threads[t] for t in sorted(threads)]


def checker_cpu(cpu, instrs):
    """The CPU split of a boardcheck run: its threads are the main thread,
    the reader and the checker, created in that order."""
    if len(cpu) < 3 or instrs == 0:
        return ""
    return "; CPU: checker thread %.2f s (%.0f ns/instr), reader thread %.2f s" % (
        cpu[2], cpu[2] * 1e9 / instrs, cpu[1])


def repeated(cmd, cwd, env, times):
    """Runs cmd `times` times; answers the run of median wall time as (wall
    seconds, peak RSS in MiB, output, thread CPU), and the fastest and
    slowest walls."""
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


# The fast build before the execution-loop changes: the loop clock read
# twice around every call, the decode record copied on every cache hit.
BASELINE_REV = "47d9509"


def build_baseline(source, rev, build):
    """Builds the fast REF library of revision `rev` of the git tree at
    `source` once, into the build directory; answers its path, or raises
    RuntimeError."""
    out = os.path.join(build, "bench", "baseline-" + rev)
    lib = os.path.join(out, "build", "riscv64-vorel-fast-so")
    if os.path.exists(lib):
        return lib
    if shutil.which("git") is None:
        raise RuntimeError("git is not installed")
    src = os.path.join(out, "src")
    shutil.rmtree(out, ignore_errors=True)
    try:
        os.makedirs(src)
        archive = subprocess.run(["git", "-C", source, "archive", rev], capture_output=True)
        if archive.returncode != 0:
            raise RuntimeError("git archive %s: %s" % (rev, archive.stderr.decode().strip()[:80]))
        subprocess.run(["tar", "-x", "-C", src], input=archive.stdout, check=True)
        for cmd in (["cmake", "-S", src, "-B", os.path.join(out, "build"), "-G", "Ninja",
                     "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DPARTS=softfloat;interpreter"],
                    ["ninja", "-C", os.path.join(out, "build"), "-j4", "vorel_fast"]):
            p = subprocess.run(cmd, capture_output=True)
            if p.returncode != 0:
                raise RuntimeError("building %s failed: %s" % (rev, cmd[0]))
    except BaseException:
        shutil.rmtree(out, ignore_errors=True)
        raise
    return lib


def ref_speed(b, lib, block, elf, instrs, mode, tmp):
    """One ref_speed run; answers (instructions per second, output)."""
    cmd = [os.path.join(b, "bench", "ref_speed"), "--lib", lib, "--block", str(block),
           "--elf", elf, "--instrs", str(instrs), "--mode", mode]
    out = run_timed(cmd, tmp, timeout=600)[2]
    m = re.search(r"^%s (\d+) ([\d.]+) (\d+)" % mode, out, re.M)
    if not m:
        raise RuntimeError(out.strip().splitlines()[-1][:80] if out.strip() else "no output")
    return int(m.group(3)), out


def spread(values, fmt):
    """Median of `values` with their range, formatted with `fmt`."""
    return (fmt + " (" + fmt + " to " + fmt + ")") % (
        statistics.median(values), min(values), max(values))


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
                    help="runs of the fast build's rows and of each stream-file row; the "
                         "median is reported")
    ap.add_argument("--host-instrs", type=int, default=10000000,
                    help="instructions of the host-throughput row")
    ap.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "..", ".."),
                    help="git tree the baseline is built from")
    ap.add_argument("--baseline-rev", default=BASELINE_REV,
                    help="revision of the baseline fast build; empty for none")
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
        baseline = None
        baseline_error = "no baseline revision given"
        if a.baseline_rev:
            try:
                baseline = build_baseline(os.path.abspath(a.source), a.baseline_rev, b)
            except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
                baseline_error = str(e)
        before = "riscv64-vorel-fast-so as of %s" % a.baseline_rev
        if a.baseline_rev == BASELINE_REV:
            before += " (clock read around every call, decode record copied)"

        # 1. REF builds
        for name, block in (("riscv64-vorel-interpreter-so", 1400), ("riscv64-vorel-bmc-so", 1400)):
            lib = os.path.join(b, name)
            if not os.path.exists(lib):
                continue
            for mode in ("free", "lockstep"):
                try:
                    rate, _ = ref_speed(b, lib, block, wlong, a.instrs, mode, tmp)
                    result = "%.2f M instr/s" % (rate / 1e6)
                except RuntimeError as e:
                    result = "no result: %s" % e
                row(["%s, %s" % (name, mode), "xorshift loop, %d instructions" % a.instrs,
                     result, mach])
        for mode in ("free", "lockstep"):
            # The two libraries take turns, so that both see the same load.
            now_rates, before_rates, error = [], [], None
            try:
                for _ in range(a.repeat):
                    now_rates.append(ref_speed(b, fast, 832, wlong, a.instrs, mode, tmp)[0] / 1e6)
                    if baseline:
                        before_rates.append(
                            ref_speed(b, baseline, 832, wlong, a.instrs, mode, tmp)[0] / 1e6)
            except RuntimeError as e:
                error = str(e)
            work_cell = "xorshift loop, %d instructions" % a.instrs
            if error:
                row(["riscv64-vorel-fast-so, %s" % mode, work_cell, "no result: " + error, mach])
                continue
            if baseline:
                row(["%s, %s" % (before, mode), work_cell,
                     spread(before_rates, "%.2f") + " M instr/s, median of %d" % a.repeat, mach])
            else:
                row(["%s, %s" % (before, mode), work_cell, "no result: " + baseline_error, mach])
            result = spread(now_rates, "%.2f") + " M instr/s, median of %d" % a.repeat
            if baseline:
                result += "; %.2fx the baseline" % (statistics.median(now_rates) /
                                                    statistics.median(before_rates))
            row(["riscv64-vorel-fast-so, %s" % mode, work_cell, result, mach])

        # 2. the loop clock against the wall clock
        length = None
        try:
            out = run_timed([os.path.join(b, "bench", "ref_speed"), "--lib", fast, "--block", "832",
                             "--elf", w10m, "--mode", "count", "--stop", "program_exit",
                             "--instrs", "100000000"], tmp)[2]
            m = re.search(r"^count (\d+)", out, re.M)
            if not m:
                raise RuntimeError("the program's length is unknown")
            length = int(m.group(1))
            ratios, walls = [], []
            for _ in range(a.repeat):
                _, out = ref_speed(b, fast, 832, w10m, length, "free", tmp)
                wall = float(re.search(r"^free \d+ ([\d.]+)", out, re.M).group(1))
                reported = re.search(r"host time spent = ([\d,.' ]+) us", out)
                if not reported or "HIT GOOD TRAP" not in out:
                    raise RuntimeError("no end-of-run report")
                ratios.append(int(re.sub(r"\D", "", reported.group(1))) / 1e6 / wall)
                walls.append(wall)
            med = statistics.median(ratios)
            result = "reported loop time / wall time %s, median of %d (wall %.3f s): %s" % (
                spread(ratios, "%.3f"), a.repeat, statistics.median(walls),
                "within 10 %" if abs(med - 1) <= 0.10 else "NOT within 10 %")
        except RuntimeError as e:
            result = "no result: %s" % e
        row(["riscv64-vorel-fast-so loop clock, free run to the trap instruction",
             "xorshift loop, %s instructions" % (length or "?"), result, mach])

        env = dict(os.environ, BOARDCHECK_XDMA_PREFIX=os.path.join(tmp, "board_"))
        channel = os.path.join(tmp, "board_c2h_0")

        # 3. boardcheck end to end from a recorded stream, fast build: records
        #    of 1 to 8 commits (also with the baseline), then records of 8
        #    commits each.  The stream is read once beforehand so that all
        #    runs find it in the page cache.
        for label, extra, refs in (
                ("records of 1 to 8 commits", [],
                 ([("boardcheck end to end, %s" % before, baseline)] if baseline else []) +
                 [("boardcheck end to end, fast build", fast)]),
                ("records of 8 commits", ["--full-records"],
                 [("boardcheck end to end, fast build", fast)])):
            subprocess.run([boardsim, "--model", fast, "--elf", work, "--out", channel,
                            "--max-steps", "100000000"] + extra, cwd=tmp, check=True,
                           capture_output=True)
            size = os.path.getsize(channel)
            warm_cache(channel)
            rates = {}
            for title, lib in refs:
                (wall, rss, out, cpu), fast_wall, slow_wall = repeated(
                    [boardcheck, "--diff", lib, "-i", work], tmp, env, a.repeat)
                n = instr_count(out)
                ok = "HIT GOOD TRAP" in out
                rates[lib] = n / wall / 1e6
                ratio = ""
                if lib == fast and baseline in rates:
                    ratio = "; %.2fx the baseline" % (rates[fast] / rates[baseline])
                row([title + ", stream file (boardsim excluded)",
                     "xorshift loop, %d instructions, %s, %.0f MB stream" % (n, label, size / 1e6),
                     "%.2f M checked instr/s, median of %d (%.2f to %.2f; %.2f s, peak %.0f MB)%s%s%s"
                     % (n / wall / 1e6, a.repeat, n / slow_wall / 1e6, n / fast_wall / 1e6, wall,
                        rss, "" if ok else ", NO GOOD TRAP", ratio, checker_cpu(cpu, n)), mach])

        # 4. the host's own path with a REF that does nothing
        subprocess.run([boardsim, "--model", nullref, "--elf", work, "--out", channel,
                        "--stop-after", str(a.host_instrs)], cwd=tmp, check=True,
                       capture_output=True)
        size = os.path.getsize(channel)
        warm_cache(channel)
        (wall, rss, out, cpu), fast_wall, slow_wall = repeated(
            [boardcheck, "--diff", nullref, "-i", work], tmp, env, a.repeat)
        ok = "HIT GOOD TRAP" in out
        row(["host stream throughput, REF that does nothing, stream file",
             "%.0f MB stream, %d instructions" % (size / 1e6, instr_count(out)),
             "%.0f MB/s, median of %d (%.0f to %.0f; %.2f s, peak %.0f MB)%s%s"
             % (size / wall / 1e6, a.repeat, size / slow_wall / 1e6, size / fast_wall / 1e6,
                wall, rss, "" if ok else ", NO GOOD TRAP", checker_cpu(cpu, instr_count(out))),
             mach])
        os.unlink(channel)

        # 5. peak memory of a 10-million-instruction run, streamed live
        os.mkfifo(channel)
        sim = subprocess.Popen([boardsim, "--model", fast, "--elf", w10m, "--out", channel,
                                "--max-steps", "100000000"], cwd=tmp,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wall, rss, out, _ = run_timed([boardcheck, "--diff", fast, "-i", w10m], tmp, env)
        sim.wait(timeout=600)
        ok = "HIT GOOD TRAP" in out
        row(["boardcheck peak memory, fast build, live through a FIFO",
             "xorshift loop, %d instructions" % instr_count(out),
             "peak %.0f MB (%.1f s with boardsim)%s" % (rss, wall, "" if ok else ", NO GOOD TRAP"),
             mach])
    return 0


if __name__ == "__main__":
    sys.exit(main())
