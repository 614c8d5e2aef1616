#!/usr/bin/env python3
"""Checks every row of the instruction table against the assemblers.

Each row is written as assembly with random operands (several samples per
row), assembled with riscv64-unknown-elf-as and, for what binutils does not
know, with llvm-mc-19; every assembled word must match the row's match and
mask. A second check makes sure that no two opcode-table rows overlap except
the narrowing rows at the head of the table, each of which lies inside the
row it narrows.

usage: check_table_assembly.py <insn_list.h> <work dir> [seed]"""
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from insn_table import read_table, operands  # noqa: E402

SAMPLES = 6

# Rows that neither assembler knows: the non-maskable-interrupt return, the
# control-transfer-record clear, the two wide crossbar permutations that left
# the ratified crypto extension, and the quad-precision Zfa forms (binutils
# 2.40 has no Zfa, llvm-mc-19 has no Q).
UNKNOWN_TO_ASSEMBLERS = {
    'mnret', 'sctrclr', 'xperm16', 'xperm32',
    'fli_q', 'fminm_q', 'fmaxm_q', 'fround_q', 'froundnx_q', 'fleq_q', 'fltq_q', 'fmvh_x_q', 'fmvp_q_x',
}

# Rows that stand for a whole family: their members (or the named encodings
# inside them) are assembled instead.
def family_samples(row, r):
    n = row.name
    if n == 'mop_r_N':
        return [(64, f'mop.r.{r.randrange(32)} {x}') for x in ('a0, a1', 's2, t6', 'zero, ra')]
    if n == 'mop_rr_N':
        return [(64, f'mop.rr.{r.randrange(8)} {x}') for x in ('a0, a1, a2', 's2, t6, sp')]
    if n == 'c_mop_N':
        return [(64, f'c.mop.{k}') for k in (1, 3, 7, 15)]
    if n == 'grevi':
        return [(64, 'rev8 a0, a1'), (32, 'rev8 s1, t2'), (64, 'brev8 a2, a3')]
    if n == 'gorci':
        return [(64, 'orc.b a0, a1'), (32, 'orc.b t0, t1')]
    if n == 'shfli':
        return [(32, 'zip a0, a1')]
    if n == 'unshfli':
        return [(32, 'unzip a0, a1')]
    return None


RV32_ONLY = {'c_jal', 'c_flw', 'c_flwsp', 'c_fsw', 'c_fswsp'}

GNU_EXT = ('_zicsr_zifencei_zihintpause_zicbom_zicboz_zicbop_zawrs_zfh_zba_zbb_zbc_zbs_zbkb_zbkc_zbkx'
           '_zknd_zkne_zknh_zksed_zksh_svinval_zmmul')
LLVM_EXT = ('+m,+a,+f,+d,+c,+v,+h,+zfh,+zfa,+zfbfmin,+zvfh,+zvfbfmin,+zvfbfwma,+zicond,+zimop,+zcmop,+zcb,'
            '+zba,+zbb,+zbc,+zbs,+zbkb,+zbkc,+zbkx,+zknd,+zkne,+zknh,+zksed,+zksh,+zvbb,+zvbc,+zvkg,+zvkned,'
            '+zvknhb,+zvksed,+zvksh,+zabha,+experimental-zacas,+experimental-zalasr,+experimental-zicfilp,'
            '+experimental-zicfiss,+zawrs,+zicbom,+zicboz,+zicbop,+svinval,+zihintpause')
ASSEMBLERS = [
    ('gnu', 64, f'rv64imafdqcvh{GNU_EXT}'),
    ('gnu', 32, f'rv32imafdqch{GNU_EXT}'),
    ('llvm', 64, LLVM_EXT),
    ('llvm', 32, LLVM_EXT),
    ('llvm', 64, '+m,+zca,+zcb,+zcmp,+zcmt'),
    ('llvm', 32, '+m,+zca,+zcb,+zcmp,+zcmt'),
]


def render(ops, flavour):
    out = []
    for o in ops:
        if isinstance(o, tuple):
            out.append(f'.{o[1]:+d}' if flavour == 'gnu' else str(o[1]))
        else:
            out.append(o)
    return ', '.join(out)


def assemble(flavour, xlen, arch, lines, work):
    """Assembles lines (text, compressed); answers {index: word} for the lines
    that assembled and the set of lines that did not."""
    todo = list(range(len(lines)))
    failed = set()
    src = os.path.join(work, f'{flavour}{xlen}.s')
    while todo:
        with open(src, 'w') as f:
            for i in todo:
                text, comp = lines[i]
                if flavour == 'gnu':
                    f.write('.option rvc\n' if comp else '.option norvc\n')
                else:
                    f.write('\n')
                f.write(text + '\n')
        if flavour == 'gnu':
            obj = src + '.o'
            p = subprocess.run(['riscv64-unknown-elf-as', f'-march={arch}', f'-mabi={"lp64d" if xlen == 64 else "ilp32d"}',
                                '-mno-relax', '-o', obj, src], capture_output=True, text=True)
            bad = {int(m.group(1)) for m in re.finditer(r'\.s:(\d+): Error', p.stderr)}
        else:
            p = subprocess.run(['llvm-mc-19', f'-triple=riscv{xlen}', f'-mattr={arch}', '-show-encoding', src],
                               capture_output=True, text=True)
            bad = {int(m.group(1)) for m in re.finditer(r'\.s:(\d+):\d+: error', p.stderr)}
        if p.returncode != 0 and not bad:
            sys.exit(f'{flavour} failed without naming a line:\n{p.stderr[:2000]}')
        if bad:
            keep = []
            for k, i in enumerate(todo):
                if 2 * k + 2 in bad:
                    failed.add(i)
                else:
                    keep.append(i)
            todo = keep
            continue
        words = {}
        if flavour == 'gnu':
            binf = src + '.bin'
            subprocess.run(['riscv64-unknown-elf-objcopy', '-O', 'binary', '-j', '.text', obj, binf], check=True)
            data = open(binf, 'rb').read()
            pos = 0
            for i in todo:
                size = 2 if lines[i][1] else 4
                words[i] = int.from_bytes(data[pos:pos + size], 'little')
                pos += size
            assert pos == len(data), 'instruction sizes differ from the rows'
        else:
            enc = re.findall(r'# encoding: \[([^\]]*)\]', p.stdout)
            assert len(enc) == len(todo), (len(enc), len(todo))
            for i, e in zip(todo, enc):
                words[i] = int.from_bytes(bytes(int(b, 16) for b in e.split(',')), 'little')
        return words, failed
    return {}, failed


def check_overlaps(rows):
    """Opcode-table rows: a row that overlaps another must lie inside a later
    row (it narrows it) and come first; no other pair may overlap."""
    table = [r for r in rows if r.opcode_row]
    errors = []
    for i, a in enumerate(table):
        for b in table[i + 1:]:
            common = a.mask & b.mask
            if (a.match & common) != (b.match & common):
                continue
            # a is inside b when b's fixed bits are fixed in a with b's values
            if (a.mask & b.mask) == b.mask and (a.match & b.mask) == b.match:
                if i < 23:
                    continue
            errors.append(f'{a} overlaps {b}')
    return errors


def main():
    table, work = sys.argv[1], sys.argv[2]
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    os.makedirs(work, exist_ok=True)
    r = random.Random(seed)
    rows = read_table(table)
    samples = []   # (row, xlen, text)
    for row in rows:
        fam = family_samples(row, r)
        if fam is not None:
            samples += [(row, x, t) for x, t in fam]
            continue
        if row.name in UNKNOWN_TO_ASSEMBLERS:
            continue
        xlen = 32 if ('INSN_RV32' in row.ext or row.name in RV32_ONLY) else 64
        for _ in range(SAMPLES):
            samples.append((row, xlen, f'{row.mnemonic} {render(operands(row, r, xlen), "gnu")}'.rstrip()))
    pending = set(range(len(samples)))
    word = {}
    for flavour, xlen, arch in ASSEMBLERS:
        idx = [i for i in sorted(pending) if samples[i][1] == xlen]
        if not idx:
            continue
        lines = []
        for i in idx:
            row, _, text = samples[i]
            if flavour == 'llvm':
                text = re.sub(r'\.([+-]\d+)', lambda m: str(int(m.group(1))), text)
            lines.append((text, row.compressed))
        # llvm-mc compresses whatever it can while C is on and has no switch
        # that only stops that: 32-bit lines go without the C extensions.
        groups = [(arch, list(range(len(idx))))]
        if flavour == 'llvm':
            plain = ','.join(a for a in arch.split(',') if not re.match(r'\+(c|zc\w*)$', a))
            groups = [(arch, [k for k in range(len(idx)) if lines[k][1]]),
                      (plain, [k for k in range(len(idx)) if not lines[k][1]])]
        for a, ks in groups:
            if not ks:
                continue
            got, _ = assemble(flavour, xlen, a, [lines[k] for k in ks], work)
            for j, w in got.items():
                word[idx[ks[j]]] = w
                pending.discard(idx[ks[j]])
    errors = []
    assembled_rows = set()
    for i, (row, xlen, text) in enumerate(samples):
        if i not in word:
            continue
        assembled_rows.add(row.name)
        w = word[i]
        if w & row.mask != row.match:
            errors.append(f'{row}: "{text}" assembles to 0x{w:08x}')
    never = sorted({samples[i][0].name for i in pending} - assembled_rows)
    for n in never:
        errors.append(f'{n}: no sample assembled, e.g. "{next(t for rw, x, t in samples if rw.name == n)}"')
    errors += check_overlaps(rows)
    for e in errors:
        print(e)
    print(f'{len(rows)} rows, {len(samples)} samples, {len(word)} assembled, '
          f'{len(assembled_rows)} rows checked, {len(errors)} errors')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
