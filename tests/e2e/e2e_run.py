#!/usr/bin/env python3
"""One end-to-end case: boardsim streams a program's run into a FIFO and
boardcheck checks it against its REF library.

The case states the verdict it expects (and, for failures, a pattern of the
line that must explain it); boardsim writes the exact answer it expects from
the host (verdict, pc, first mismatch line).  The case passes when the
host's output agrees with both.  Both processes are bounded in time.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ANSI = re.compile(r"\x1b\[[0-9;]*m")
VERDICT = re.compile(r"(HIT GOOD TRAP|FAILED|EXCEEDING INSTR LIMIT) at pc = 0x([0-9a-f]+)")


def read_expectation(path):
    exp = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(": ")
            exp[key] = value
    return exp


# An entry of the report's instruction history: "[NN] <kind> pc <pc> inst
# <word>", the kind's own fields, then " " and the disassembly.
HISTORY = re.compile(r"^\[\d\d\] (commit|exception|interrupt) pc [0-9a-f]{16} inst ([0-9a-f]{8})(.*?)( <--)?$")


def check_dasm(host_out, kestin):
    """Every history entry must end with the disassembly of its word (the
    host keeps the first 31 characters of it)."""
    # The reader thread's end-of-stream line can fall inside a history entry
    # the checker is printing in pieces: take it out before reading entries.
    host_out = re.sub(r"XDMA channel \d+: end of stream[^\n]*\n", "", host_out)
    entries = [HISTORY.match(l) for l in host_out.splitlines()]
    entries = [m for m in entries if m]
    if not entries:
        return ["the report shows no instruction history"]
    words = sorted({m.group(2) for m in entries})
    out = subprocess.run([kestin], input="".join("DASM(%016x)\n" % int(w, 16) for w in words),
                         capture_output=True, text=True, timeout=30).stdout.splitlines()
    text = dict(zip(words, out))
    problems = []
    for m in entries:
        want = " " + text.get(m.group(2), "?")[:31]
        if not m.group(3).endswith(want):
            problems.append("history entry %r does not end with the disassembly %r"
                            % (m.group(0), want))
    return problems[:5]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--boardsim", required=True)
    ap.add_argument("--boardcheck", required=True)
    ap.add_argument("--ref", required=True, help="REF library boardcheck loads")
    ap.add_argument("--model", help="design model of boardsim (default: its own)")
    ap.add_argument("--elf", required=True)
    ap.add_argument("--want", required=True,
                    help="HIT GOOD TRAP, FAILED, EXCEEDING INSTR LIMIT or none")
    ap.add_argument("--want-line", default="",
                    help="regular expression the explaining line must match")
    ap.add_argument("--file", action="store_true",
                    help="a regular file as the channel instead of a FIFO")
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--host-arg", action="append", default=[])
    ap.add_argument("--path", action="append", default=[],
                    help="directory put in front of boardcheck's PATH (where it finds kestin-dasm)")
    ap.add_argument("--want-dasm", default="",
                    help="kestin-dasm: every instruction of the report's history must show "
                         "its disassembly as this program gives it")
    ap.add_argument("boardsim_args", nargs="*")
    a = ap.parse_args()

    with tempfile.TemporaryDirectory(prefix="e2e-") as tmp:
        channel = os.path.join(tmp, "board_c2h_0")
        expect_path = os.path.join(tmp, "expect.txt")
        sim_cmd = [a.boardsim, "--elf", a.elf, "--out", channel, "--expect", expect_path]
        if a.model:
            sim_cmd += ["--model", a.model]
        sim_cmd += a.boardsim_args
        host_cmd = [a.boardcheck, "--diff", a.ref, "-i", a.elf] + a.host_arg
        env = dict(os.environ, BOARDCHECK_XDMA_PREFIX=os.path.join(tmp, "board_"))
        if a.path:
            env["PATH"] = os.pathsep.join(a.path + [env.get("PATH", "")])

        if a.file:
            sim = subprocess.run(sim_cmd, cwd=tmp, capture_output=True, text=True,
                                 timeout=a.timeout)
            sim_err = sim.stderr
            sim_status = sim.returncode
            host = subprocess.run(host_cmd, cwd=tmp, env=env, capture_output=True,
                                  timeout=a.timeout)
            host_out, host_status = host.stdout + host.stderr, host.returncode
        else:
            os.mkfifo(channel)
            host = subprocess.Popen(host_cmd, cwd=tmp, env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
            sim = subprocess.Popen(sim_cmd, cwd=tmp, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
            try:
                host_out, _ = host.communicate(timeout=a.timeout)
                _, sim_err = sim.communicate(timeout=a.timeout)
            except subprocess.TimeoutExpired:
                for p in (host, sim):
                    p.kill()
                    p.wait()
                print("FAIL: the run did not end within %.0f s" % a.timeout)
                return 1
            host_status, sim_status = host.returncode, sim.returncode
        host_out = ANSI.sub("", host_out.decode(errors="replace") if isinstance(host_out, bytes)
                            else host_out)
        if sim_status != 0:
            print(sim_err)
            print("FAIL: boardsim ended with status %d" % sim_status)
            return 1
        exp = read_expectation(expect_path)

    print(sim_err.strip())
    problems = []
    if exp["verdict"] != a.want:
        problems.append("boardsim expects the verdict '%s', the case '%s'"
                        % (exp["verdict"], a.want))
    verdicts = VERDICT.findall(host_out)
    if exp["verdict"] in ("none", "unknown"):
        if verdicts:
            problems.append("the host gave a verdict: %s" % " ".join(verdicts[0]))
        if host_status == 0:
            problems.append("the host ended with status 0 without a verdict")
    else:
        want = (exp["verdict"], "%x" % int(exp["pc"], 16))
        if verdicts != [want]:
            problems.append("host verdicts %s, expected %s" % (verdicts, [want]))
        want_status = 1 if exp["verdict"] == "FAILED" else 0
        if host_status != want_status:
            problems.append("the host ended with status %d, expected %d"
                            % (host_status, want_status))
    line = exp.get("line", "")
    if line:
        if "different at pc" in line:
            first = next((l for l in host_out.splitlines() if "different at pc" in l), None)
            if first != line:
                problems.append("first mismatch line %r, expected %r" % (first, line))
        elif line == "end of stream":
            if "end of stream" not in host_out:
                problems.append("the host did not report the end of the stream")
        elif line not in host_out:
            problems.append("missing line %r" % line)
    if a.want_line and not re.search(a.want_line, line):
        problems.append("boardsim's line %r does not match the case's %r" % (line, a.want_line))
    if a.want_dasm:
        problems += check_dasm(host_out, a.want_dasm)
    if problems:
        print(host_out[-6000:])
        for p in problems:
            print("FAIL:", p)
        return 1
    print("PASS: %s%s" % (exp["verdict"], (" / " + line) if line else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
