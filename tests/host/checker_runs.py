#!/usr/bin/env python3
"""Whole-program runs of the checker: boardcheck against a stand-in REF, fed a
stream made by mkstream through a FIFO (BOARDCHECK_XDMA_PREFIX).

Each case gives the verdict and the report lines the run must print, worked
out by hand from the records of its script; every run is bounded in time and
must end by itself, with status 0 for a good trap and 1 for a failure.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import threading

RUN_TIMEOUT = 30  # seconds for one boardcheck run

# The design's first commit: li a0, 5 at 0x80000000, cycle 20.  The REF is
# started at 0x10000000 with the design's registers (a0 = 5).
FIRST_COMMIT = """
intregs x10=5
commit slot=0 valid=1 pc=0x80000000 instr=0x00500513 rfwen=1 wpdest=10
commitdata slot=0 valid=1 data=5
trap cycleCnt=20 instrCnt=1
cycle
"""

# li a1, 7 at 0x80000004: the design wrote a1, the test REF does not
# execute anything but moving its pc, so a1 stays 0 there.
WRONG_A1 = """
intregs x10=5 x11=7
commit slot=0 valid=1 pc=0x80000004 instr=0x00700593 rfwen=1 wpdest=11
commitdata slot=0 valid=1 data=7
trap cycleCnt=21 instrCnt=2 pc=0x80000004
cycle
"""

GOOD_END = """
intregs x10=5
trap hasTrap=1 code=0 pc=0x80000008 cycleCnt=30 instrCnt=2
cycle
"""

A1_LINE = (r"     a1 different at pc = 0x0080000004, "
           r"right= 0x0000000000000000, wrong = 0x0000000000000007\n")

CASES = [
    dict(name="good trap",
         script=FIRST_COMMIT + GOOD_END + "check 2\n",
         expect=[r"The first instruction of core 0 has commited\. Cosim enabled\. \n",
                 r"HIT GOOD TRAP at pc = 0x80000008",
                 r"Core-0 instrCnt = 2, cycleCnt = 30, IPC = 0\.066667"],
         reject=[r"FAILED", r"different at pc"],
         ref_log=["cosim_load_flash_v2 16", "cosim_regcpy to_ref 0 pc=0x10000000",
                  "cosim_exec 1", "cosim_regcpy to_dut 0"]),
    dict(name="wrong register, no disassembler installed", status=1,
         script=FIRST_COMMIT + WRONG_A1 + GOOD_END + "check 3\n",
         expect=[r"==============  In the last commit group  ==============\n",
                 r"commit group \[01\]: pc 0080000004 cmtcnt 1 <--\n",
                 r"\[01\] commit pc 0000000010000004 inst 00700593 wen 1 dst 11 "
                 r"data 0000000000000007 idx 000 <--\n",
                 r"==============  REF Regs  ==============\n",
                 A1_LINE,
                 r"FAILED at pc = 0x80000004"],
         reject=[r"HIT GOOD TRAP", r"     a0 different", r"DASM"],
         ref_log=["cosim_exec 1", "cosim_regcpy to_dut 0", "cosim_exec 1",
                  "cosim_regcpy to_dut 0", "cosim_display"]),
    dict(name="wrong register, disassembler stand-in on PATH", status=1,
         script=FIRST_COMMIT + WRONG_A1 + "check 2\n",
         dasm=True,
         expect=[r"\[01\] commit pc 0000000010000004 inst 00700593 wen 1 dst 11 "
                 r"data 0000000000000007 idx 000 asm DASM\(0000000000700593\) tail <--\n",
                 A1_LINE, r"FAILED at pc = 0x80000004"]),
    dict(name="first-commit time-out at the first cycle past 15,000", status=1,
         script="trap cycleCnt=15000\ncycle\ncheck 1\n"
                "trap cycleCnt=15001 pc=0x10000000\ncycle\ncheck 1\n",
         expect=[r"The first instruction of core 0 at 0x10000000 does not commit "
                 r"after 15000 cycles\.\n",
                 r"==============  REF Regs  ==============\n",
                 r"FAILED at pc = 0x10000000"],
         reject=[r"Cosim enabled"],
         ref_log_absent=["cosim_exec"]),
    dict(name="no-commit time-out at the first cycle past 3,840,000", status=1,
         script=FIRST_COMMIT + "check 1\n"
         + "trap cycleCnt=3840020\ncycle\ncheck 1\n"
         + "trap cycleCnt=3840021 pc=0x80000004\ncycle\ncheck 1\n",
         expect=[r"No instruction of core 0 commits for 3840000 cycles, maybe get stuck\n"
                 r"\(please also check whether a fence\.i instruction requires more than "
                 r"3840000 cycles to flush the icache\)\n"
                 r"Let REF run one more instruction\.\n",
                 r"FAILED at pc = 0x80000004"],
         ref_log=["cosim_exec 1", "cosim_regcpy to_dut 0", "cosim_exec 1", "cosim_display"]),
]


def run_case(case, args, workdir):
    script = os.path.join(workdir, "script.txt")
    stream = os.path.join(workdir, "stream.bin")
    ref_log = os.path.join(workdir, "ref.log")
    with open(script, "w") as f:
        f.write(case["script"])
    subprocess.run([args.mkstream, script, stream], check=True, timeout=RUN_TIMEOUT)
    with open(stream, "rb") as f:
        data = f.read()
    prefix = os.path.join(workdir, "xdma_")
    channel = prefix + "c2h_0"
    for path in (channel, ref_log):
        if os.path.exists(path):
            os.unlink(path)
    os.mkfifo(channel)

    def feed():
        fd = os.open(channel, os.O_WRONLY)  # blocks until boardcheck opens it
        try:
            os.write(fd, data)
        except BrokenPipeError:
            pass
        finally:
            os.close(fd)

    writer = threading.Thread(target=feed, daemon=True)
    writer.start()

    path = "/usr/bin:/bin"
    if case.get("dasm"):
        path = args.dasm_dir + ":" + path
    env = dict(os.environ, BOARDCHECK_XDMA_PREFIX=prefix, TESTREF_LOG=ref_log, PATH=path)
    try:
        proc = subprocess.run([args.boardcheck, "--diff", args.ref], env=env,
                              capture_output=True, timeout=RUN_TIMEOUT,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        # Unblock the writer so the thread can end.
        try:
            os.close(os.open(channel, os.O_RDONLY | os.O_NONBLOCK))
        except OSError:
            pass
        return ["did not end within %d s" % RUN_TIMEOUT]
    writer.join(5)
    out = proc.stdout.decode(errors="replace")
    problems = []
    want_status = case.get("status", 0)
    if proc.returncode != want_status:
        problems.append("exit status %d, wanted %d" % (proc.returncode, want_status))
    for pattern in case.get("expect", []):
        if not re.search(pattern, out):
            problems.append("missing: %r" % pattern)
    for pattern in case.get("reject", []):
        if re.search(pattern, out):
            problems.append("unexpected: %r" % pattern)
    log = ""
    if os.path.exists(ref_log):
        with open(ref_log) as f:
            log = f.read()
    calls = [line.split(" pc=")[0] if line.startswith("cosim_regcpy to_dut") else line
             for line in log.splitlines()]
    want = case.get("ref_log")
    if want and not is_subsequence(want, calls):
        problems.append("REF calls %r do not contain %r in order" % (calls, want))
    for absent in case.get("ref_log_absent", []):
        if any(c.startswith(absent) for c in calls):
            problems.append("REF was called: %r" % absent)
    if problems:
        problems.append("--- stdout ---\n" + out + "--- stderr ---\n"
                        + proc.stderr.decode(errors="replace"))
    return problems


def is_subsequence(want, calls):
    """Each wanted call starts one of the calls, in this order."""
    it = iter(calls)
    return all(any(c == w or c.startswith(w + " ") for c in it) for w in want)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--boardcheck", required=True)
    p.add_argument("--mkstream", required=True)
    p.add_argument("--ref", required=True)
    p.add_argument("--dasm-dir", required=True)
    args = p.parse_args()
    failed = 0
    for case in CASES:
        with tempfile.TemporaryDirectory() as workdir:
            problems = run_case(case, args, workdir)
        print("%s: %s" % ("FAIL" if problems else "ok", case["name"]))
        for line in problems:
            print("    " + line)
        failed += bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
