#!/usr/bin/env python3
"""Whole-program runs of boardcheck against a stream made by mkstream.

The card-to-host channel is replaced through BOARDCHECK_XDMA_PREFIX by a
FIFO (or a regular file) in a temporary directory.  Every run is bounded in
time; a run that does not end by itself fails the case.
"""
import argparse
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

RUN_TIMEOUT = 30  # seconds for one boardcheck run

# A record that says the workload ended with trap code 0 at 0x80000040.
GOOD_TRAP = """
trap hasTrap=1 code=0 pc=0x80000040 cycleCnt=900 instrCnt=120
cycle
check 1
"""

# n empty packets with sequence numbers from `first` on.
def empty_packets(n, first=None):
    lines = [] if first is None else ["seq %d" % first]
    lines += ["repeat %d" % n, "cycle", "packet", "end"]
    return "\n".join(lines) + "\n"


def counter_row(name, calls):
    return r"\n\s*%s\s+%d\s" % (re.escape(name), calls)


# The reader thread may report the end of the stream between two lines of the
# checker thread.
READER_LINE = r"(?:XDMA channel 0: [^\n]*\n)?"

CASES = [
    # name, script, channel kind, extra args, expected status,
    # patterns that must appear, patterns that must not appear
    dict(name="records are unpacked and counted; the stream ends by itself",
         script="""
repeat 40
commit slot=0 valid=1 pc=0x80000000 instr=0x13
commitdata slot=0 valid=1 data=7
intregs x1=1 x31=31
csr mstatus=0xa00000000 mip=0x80
cycle
end
check 40
""",
         channel="fifo", status=1,
         expect=[r"XDMA link .*c2h_0\n", r"fpga init\n", r"start channel 0 \n",
                 r"XDMA channel 0: end of stream after \d+ packets\n",
                 counter_row("Batch_InstrCommit", 40), counter_row("Batch_CommitData", 40),
                 counter_row("Batch_ArchIntRegState", 40), counter_row("Batch_CSRState", 40),
                 counter_row("DIFFSTATE_SUM", 160),
                 r"cosim releases the fpga device and exits\n"],
         reject=[r"HIT GOOD TRAP", r"FAILED at"]),
    dict(name="a good trap ends the run with status 0",
         script=GOOD_TRAP, channel="fifo", status=0,
         expect=[r"HIT GOOD TRAP at pc = 0x80000040", r"cosim releases the fpga device and exits"]),
    dict(name="after a verdict the run ends though the board keeps the channel open",
         script=GOOD_TRAP + empty_packets(300), channel="fifo-held-open", status=0,
         expect=[r"HIT GOOD TRAP at pc = 0x80000040", r"cosim releases the fpga device and exits"]),
    dict(name="a bad trap code is FAILED with status 1",
         script="trap hasTrap=1 code=3 pc=0x80000044\ncycle\ncheck 1\n", channel="file", status=1,
         expect=[r"FAILED at pc = 0x80000044"]),
    dict(name="a good trap before any cycle prints its statistics without nan",
         script="trap hasTrap=1 code=0 pc=0x80000040\ncycle\ncheck 1\n", channel="file", status=0,
         expect=[r"HIT GOOD TRAP at pc = 0x80000040",
                 r"Core-0 instrCnt = 0, cycleCnt = 0, IPC = 0\.000000"],
         reject=[r"nan"]),
    dict(name="check requests after the verdict are not executed",
         script=GOOD_TRAP + "trap hasTrap=1 code=5 pc=0x1\ncycle\ncheck 1\n" + empty_packets(300),
         channel="fifo", status=0,
         expect=[r"HIT GOOD TRAP"], reject=[r"FAILED"]),
    dict(name="instruction limit",
         script="trap instrCnt=5\ncycle\ncheck 1\ntrap instrCnt=12 pc=0x80000100\ncycle\ncheck 1\n",
         channel="file", args=["--max-instrs", "10"], status=0,
         expect=[r"EXCEEDING INSTR LIMIT at pc = 0x80000100"]),
    dict(name="a stream of more than one group, ending inside a packet",
         script=empty_packets(600) + GOOD_TRAP.replace("code=0", "code=-1") , channel="file",
         truncate=16384 * 600 + 100, status=1,
         expect=[r"end of stream inside a packet after 600 packets \(100 of 16384 bytes\)",
                 counter_row("v_cosim_Batch", 4800)]),
    # Link faults: the reader wants the packets numbered 0, 1, ..., 255, 0, ...
    dict(name="an identical repeat of the packet just filed is dropped with a notice",
         script=empty_packets(6) + empty_packets(1, first=5) + "seq 6\n"
         + GOOD_TRAP.replace("check 1", "check 7"),
         channel="file", status=0,
         expect=[r"XDMA channel 0: a packet repeats the one filed before it \(sequence number 5\); "
                 r"the repeat is dropped\n", r"HIT GOOD TRAP at pc = 0x80000040"],
         reject=[r"link fault"]),
    dict(name="a packet repeated after others is a link fault",
         script=empty_packets(6) + empty_packets(300, first=3), channel="file", status=1,
         expect=[r"XDMA channel 0: link fault after 6 packets: expected sequence number 6, "
                 r"received 3\n", r"cosim releases the fpga device and exits"],
         reject=[r"read the block of free", r"Assertion"]),
    dict(name="a packet lost",
         script=empty_packets(5) + empty_packets(300, first=6), channel="fifo", status=1,
         expect=[r"XDMA channel 0: link fault after 5 packets: expected sequence number 5, "
                 r"received 6\n"],
         reject=[r"read the block of free", r"Assertion"]),
    dict(name="a renumbered packet: none of its records is checked",
         script=empty_packets(5) + "seq 9\n" + GOOD_TRAP + empty_packets(300, first=6),
         channel="fifo", status=1,
         expect=[r"XDMA channel 0: link fault after 5 packets: expected sequence number 5, "
                 r"received 9\n"],
         reject=[r"HIT GOOD TRAP", r"read mempool idx failed"]),
    dict(name="a lost packet in the second group, after the numbers wrapped",
         script=empty_packets(300) + empty_packets(10, first=50), channel="file", status=1,
         expect=[r"XDMA channel 0: link fault after 300 packets: expected sequence number 44, "
                 r"received 50\n"]),
    dict(name="an item of core 1",
         script="lrsc core=1 valid=1\ncycle\n", channel="file", status=1,
         stderr=[r"Malformed batch block: item of kind 13 \(Batch_LrScEvent\) .*names core 1"]),
    dict(name="an interrupt while the board is silent ends the run with status 1",
         script=GOOD_TRAP, channel="fifo-held-open", interrupt=True, status=1,
         expect=[r"handle sigint unlink pcie success, exit boardcheck!\n"]),
    dict(name="a read error ends the stream",
         script="", channel="directory", status=1,
         expect=[r"XDMA channel 0: read failed after 0 packets: Is a directory\n",
                 r"cosim releases the fpga device and exits"]),
    dict(name="an empty stream",
         script="", channel="fifo", status=1,
         expect=[r"end of stream after 0 packets"]),
]


def run_case(case, boardcheck, mkstream, ref, workdir):
    stream = os.path.join(workdir, "stream.bin")
    script = os.path.join(workdir, "script.txt")
    with open(script, "w") as f:
        f.write(case["script"])
    subprocess.run([mkstream, script, stream], check=True, timeout=RUN_TIMEOUT)
    if "truncate" in case:
        os.truncate(stream, case["truncate"])
    with open(stream, "rb") as f:
        data = f.read()
    prefix = os.path.join(workdir, "xdma_")
    channel = prefix + "c2h_0"
    writer = None
    held = threading.Event()
    opened = threading.Event()
    if case["channel"] == "directory":
        os.mkdir(channel)
    elif case["channel"] == "file":
        with open(channel, "wb") as f:
            f.write(data)
    else:
        os.mkfifo(channel)

        def feed():
            # Opening blocks until boardcheck opens its end.
            fd = os.open(channel, os.O_WRONLY)
            opened.set()
            try:
                os.write(fd, data) if data else None
                if case["channel"] == "fifo-held-open":
                    held.wait(RUN_TIMEOUT)
            except BrokenPipeError:
                pass
            finally:
                os.close(fd)

        writer = threading.Thread(target=feed, daemon=True)
        writer.start()
    env = dict(os.environ, BOARDCHECK_XDMA_PREFIX=prefix)
    args = [boardcheck] + (["--diff", ref] if ref else []) + case.get("args", [])
    proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL)
    if case.get("interrupt"):
        opened.wait(RUN_TIMEOUT)
        time.sleep(0.5)  # let the workers start
        proc.send_signal(signal.SIGINT)
    try:
        stdout, stderr = proc.communicate(timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        held.set()
        return ["did not end within %d s" % RUN_TIMEOUT]
    held.set()
    if writer:
        writer.join(5)
    out = stdout.decode(errors="replace")
    err = stderr.decode(errors="replace")
    problems = []
    if proc.returncode != case["status"]:
        problems.append("status %d, expected %d" % (proc.returncode, case["status"]))
    for pat in case.get("expect", []):
        if not re.search(pat, out):
            problems.append("missing on stdout: %r" % pat)
    for pat in case.get("stderr", []):
        if not re.search(pat, err):
            problems.append("missing on stderr: %r" % pat)
    for pat in case.get("reject", []):
        if re.search(pat, out + err):
            problems.append("unexpected: %r" % pat)
    if problems:
        problems.append("stdout:\n" + out[-3000:] + "\nstderr:\n" + err[-2000:])
    return problems


def cpu_seconds(pid):
    """User and system time of every thread of the process so far."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# Packets the board sends before it stalls with the channel open: less than
# a group, and more than one group.
IDLE_CASES = [("before the first full group", 10), ("after the first full group", 300)]
IDLE_SECONDS = 2.0      # the stall measured
IDLE_CPU_LIMIT = 0.25   # CPU seconds the host may use in it


def run_idle_case(packets, boardcheck, mkstream, ref, workdir):
    """A board that stalls with the channel open: the host blocks (no CPU
    while it waits) and still ends on SIGINT with status 1."""
    stream = os.path.join(workdir, "stream.bin")
    script = os.path.join(workdir, "script.txt")
    with open(script, "w") as f:
        f.write(empty_packets(packets))
    subprocess.run([mkstream, script, stream], check=True, timeout=RUN_TIMEOUT)
    with open(stream, "rb") as f:
        data = f.read()
    prefix = os.path.join(workdir, "xdma_")
    os.mkfifo(prefix + "c2h_0")
    env = dict(os.environ, BOARDCHECK_XDMA_PREFIX=prefix)
    args = [boardcheck] + (["--diff", ref] if ref else [])
    proc = subprocess.Popen(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL)
    problems = []
    fd = None
    try:
        fd = os.open(prefix + "c2h_0", os.O_WRONLY)  # waits for boardcheck's end
        os.write(fd, data)  # returns once boardcheck has read all but the pipe's last bytes
        time.sleep(0.5)     # let the workers reach their waits
        before = cpu_seconds(proc.pid)
        time.sleep(IDLE_SECONDS)
        used = cpu_seconds(proc.pid) - before
        if used > IDLE_CPU_LIMIT:
            problems.append("%.2f CPU seconds used in %.1f s of waiting" % (used, IDLE_SECONDS))
        proc.send_signal(signal.SIGINT)
        stdout, stderr = proc.communicate(timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        return problems + ["did not end within %d s of SIGINT" % RUN_TIMEOUT]
    finally:
        if fd is not None:
            os.close(fd)
        if proc.poll() is None:
            proc.kill()
            proc.communicate()
    out = stdout.decode(errors="replace")
    if proc.returncode != 1:
        problems.append("status %d, expected 1" % proc.returncode)
    if "handle sigint unlink pcie success, exit boardcheck!" not in out:
        problems.append("no SIGINT line on stdout:\n" + out[-2000:])
    return problems


def elf_file(segments):
    """An ELF64 RISC-V file of (load address, file bytes, memory size)."""
    ehsize, phsize = 64, 56
    offset = ehsize + phsize * len(segments)
    header = struct.pack("<4sBBBB8xHHIQQQIHHHHHH", b"\x7fELF", 2, 1, 1, 0, 2, 243, 1,
                         segments[0][0], ehsize, 0, 0, ehsize, phsize, len(segments), 64, 0, 0)
    phdrs, body = b"", b""
    for addr, data, memsz in segments:
        phdrs += struct.pack("<IIQQQQQQ", 1, 7, offset + len(body), addr, addr, len(data),
                             memsz, 8)
        body += data
    return header + phdrs + body


# The design's first commit (the REF receives the image there), then a good
# trap.
FIRST_COMMIT_AND_GOOD_TRAP = """
commit slot=0 valid=1 pc=0x80000000 instr=0x13
trap cycleCnt=20 instrCnt=1
cycle
trap hasTrap=1 code=0 pc=0x80000004 cycleCnt=30 instrCnt=2
cycle
check 2
"""

GiB = 1 << 30
TEXT = bytes(range(1, 256)) * 16 + b"\x01" * 16  # 4,096 bytes, no zero word
DATA = b"\x5a" * 8192
# name, segments, the (address, bytes) the REF must receive
SPAN_CASES = [
    ("an ELF segment of 2 GiB memory size", [(0x80000000, TEXT, 2 * GiB)],
     [(0x80000000, 4096)]),
    ("ELF segments 16 GiB apart", [(0x80000000, TEXT, 4096), (0x80000000 + 16 * GiB, DATA, 8192)],
     [(0x80000000, 4096), (0x80000000 + 16 * GiB, 8192)]),
]
SPAN_RSS_LIMIT_MIB = 512  # the start-up itself needs well under this


def run_span_case(segments, stretches, boardcheck, mkstream, ref, workdir):
    """boardcheck loads the ELF, hands the REF the loaded stretches alone and
    keeps its peak memory far below the span of the segments."""
    elf = os.path.join(workdir, "span.elf")
    with open(elf, "wb") as f:
        f.write(elf_file(segments))
    script = os.path.join(workdir, "script.txt")
    stream = os.path.join(workdir, "xdma_c2h_0")
    with open(script, "w") as f:
        f.write(FIRST_COMMIT_AND_GOOD_TRAP)
    subprocess.run([mkstream, script, stream], check=True, timeout=RUN_TIMEOUT)
    ref_log = os.path.join(workdir, "ref.log")
    env = dict(os.environ, BOARDCHECK_XDMA_PREFIX=os.path.join(workdir, "xdma_"),
               TESTREF_LOG=ref_log)
    with open(os.path.join(workdir, "out.txt"), "w+b") as out:
        proc = subprocess.Popen([boardcheck, "--diff", ref, "-i", elf], env=env, stdout=out,
                                stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + RUN_TIMEOUT
        while True:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                proc.kill()
                proc.wait()
                return ["did not end within %d s" % RUN_TIMEOUT]
            time.sleep(0.02)
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        text = out.read().decode(errors="replace")
    problems = []
    if proc.returncode != 0 or "HIT GOOD TRAP" not in text:
        problems.append("status %d:\n%s" % (proc.returncode, text[-2000:]))
    rss_mib = usage.ru_maxrss / 1024
    if rss_mib > SPAN_RSS_LIMIT_MIB:
        problems.append("peak memory %.0f MiB" % rss_mib)
    got = []
    if os.path.exists(ref_log):
        with open(ref_log) as f:
            for line in f:
                m = re.match(r"cosim_memcpy_init 0x([0-9a-f]+) (\d+) 1 ", line)
                if m:
                    got.append((int(m.group(1), 16), int(m.group(2))))
    if got != stretches:
        problems.append("the REF received %s, expected %s"
                        % ([(hex(a), n) for a, n in got], [(hex(a), n) for a, n in stretches]))
    return problems


def run_plain(boardcheck, args, env, status, stderr_pattern):
    proc = subprocess.run([boardcheck] + args, env=env, capture_output=True, timeout=RUN_TIMEOUT,
                          stdin=subprocess.DEVNULL)
    err = proc.stderr.decode(errors="replace")
    problems = []
    if proc.returncode != status:
        problems.append("status %d, expected %d" % (proc.returncode, status))
    if not re.search(stderr_pattern, err):
        problems.append("missing on stderr: %r\nstderr:\n%s" % (stderr_pattern, err))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--boardcheck", required=True)
    ap.add_argument("--mkstream", required=True)
    ap.add_argument("--ref", help="REF library passed to every run with --diff")
    opts = ap.parse_args()
    failed = 0
    passed = 0
    with tempfile.TemporaryDirectory() as tmp:
        missing = dict(os.environ, BOARDCHECK_XDMA_PREFIX=os.path.join(tmp, "none_"))
        plain = [
            ("unknown option", ["--bogus"], 1, r"Usage: .*boardcheck \[--diff <path>\]"),
            ("no device at the prefix", [], 255, r"Failed to open XDMA device: No such file"),
            ("non-numeric instruction limit", ["--max-instrs", "ten"], 1, r"^stoul\n"),
        ]
        for name, args, status, pat in plain:
            problems = run_plain(opts.boardcheck, args, missing, status, pat)
            print("%s: %s" % ("FAIL" if problems else "ok", name))
            for p in problems:
                print("    " + p)
            failed += bool(problems)
            passed += not problems
        for i, case in enumerate(CASES):
            workdir = os.path.join(tmp, "case%d" % i)
            os.mkdir(workdir)
            start = time.monotonic()
            problems = run_case(case, opts.boardcheck, opts.mkstream, opts.ref, workdir)
            print("%s: %s (%.1f s)" % ("FAIL" if problems else "ok", case["name"],
                                       time.monotonic() - start))
            for p in problems:
                print("    " + p)
            failed += bool(problems)
            passed += not problems
        for i, (name, segments, stretches) in enumerate(SPAN_CASES):
            workdir = os.path.join(tmp, "span%d" % i)
            os.mkdir(workdir)
            problems = (run_span_case(segments, stretches, opts.boardcheck, opts.mkstream,
                                      opts.ref, workdir)
                        if opts.ref else [])
            print("%s: %s loads in bounded memory" % ("FAIL" if problems else "ok", name))
            for p in problems:
                print("    " + p)
            failed += bool(problems)
            passed += not problems
        for i, (name, packets) in enumerate(IDLE_CASES):
            workdir = os.path.join(tmp, "idle%d" % i)
            os.mkdir(workdir)
            problems = run_idle_case(packets, opts.boardcheck, opts.mkstream, opts.ref, workdir)
            print("%s: a stalled board %s costs no CPU" % ("FAIL" if problems else "ok", name))
            for p in problems:
                print("    " + p)
            failed += bool(problems)
            passed += not problems
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
