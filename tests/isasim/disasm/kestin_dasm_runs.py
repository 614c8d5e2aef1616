#!/usr/bin/env python3
"""kestin-dasm as boardcheck calls it and on bad input.

usage: kestin_dasm_runs.py <kestin-dasm>"""
import os
import subprocess
import sys

KESTIN = os.path.abspath(sys.argv[1])
failures = []


def run(args, stdin, shell=False):
    return subprocess.run(args, input=stdin, capture_output=True, text=True, timeout=30, shell=shell,
                          env=dict(os.environ, PATH=os.path.dirname(KESTIN) + os.pathsep + os.environ['PATH']))


def expect(what, cond):
    if not cond:
        failures.append(what)


# The host's command through the shell, found on PATH; its probe word.
p = run('echo "DASM(0000000000b50533)" | kestin-dasm', None, shell=True)
expect(f'add example: {p.stdout!r}', p.returncode == 0 and p.stdout == 'add     a0, a0, a1\n')
p = run('echo "DASM(01234567deadbeaf)" | kestin-dasm > /dev/null 2> /dev/null', None, shell=True)
expect(f'probe status {p.returncode}', p.returncode == 0)

# One answer line per input line, in order; short words and upper case.
p = run([KESTIN], 'DASM(00000013)\nDASM(0000000000008082)\n  DASM(FFFFFFFF)\t\nDASM(0)\n')
expect(f'several lines: {p.stdout!r}', p.returncode == 0 and
       p.stdout.split('\n') == ['nop', 'ret', 'unknown', 'c.unimp', ''])
# Bits above bit 31 do not count.
p = run([KESTIN], 'DASM(ffffffff00b50533)\n')
expect(f'high bits: {p.stdout!r}', p.stdout == 'add     a0, a0, a1\n')

# The ISA decides: 0x2001 is c.addiw on RV64 (the default), c.jal on RV32.
p = run([KESTIN], 'DASM(0000000000002001)\n')
expect(f'default ISA: {p.stdout!r}', p.stdout == 'c.addiw zero, 0\n')
p = run([KESTIN, '--isa=rv32imc'], 'DASM(0000000000002001)\n')
expect(f'--isa: {p.stdout!r}', p.stdout == 'c.jal   pc + 0\n')

# The default ISA has the compare-and-swap, byte atomic and load-acquire
# extensions, which a hart's disassembler describes only when the hart has
# them: amocas.w a0, a1, (a0); amoadd.b a0, a1, (a2); lw.aq a0, (a1).
words = 'DASM(28b5252f)\nDASM(00b6052f)\nDASM(3405a52f)\n'
p = run([KESTIN], words)
expect(f'default ISA atomics: {p.stdout!r}', p.stdout.split('\n') ==
       ['amocas.w a0, a1, (a0)', 'amoadd.b a0, a1, (a2)', 'lw.aq   a0, (a1)', ''])
p = run([KESTIN, '--isa=rv64gc'], words)
expect(f'rv64gc atomics: {p.stdout!r}', p.stdout.split('\n') ==
       ['amocas.w (args unknown)', 'amoadd.b (args unknown)', 'lw.aq (args unknown)', ''])

# No input: no output.
p = run([KESTIN], '')
expect('empty input', p.returncode == 0 and p.stdout == '')

# Bad input ends the program with status 1 after answering the lines before.
for bad in ('DASM()', 'DASM(12345678901234567)', 'DASM(0x13)', 'DASM(13', 'hello'):
    p = run([KESTIN], 'DASM(13)\n' + bad + '\nDASM(13)\n')
    expect(f'bad line {bad!r}: status {p.returncode}, out {p.stdout!r}, err {p.stderr!r}',
           p.returncode == 1 and p.stdout == 'nop\n' and 'expected DASM(' in p.stderr)
p = run([KESTIN, '--frobnicate'], '')
expect(f'unknown option: {p.returncode}', p.returncode == 1 and 'unknown option' in p.stderr)
p = run([KESTIN, '--isa=rv64xyz'], 'DASM(13)\n')
expect(f'bad ISA: {p.returncode} {p.stderr!r}', p.returncode != 0 and p.stderr.startswith('error:'))

for f in failures:
    print('FAIL:', f)
sys.exit(1 if failures else 0)
