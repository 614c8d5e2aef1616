#!/usr/bin/env python3
"""Compares kestin-dasm with riscv64-unknown-elf-objdump and llvm-objdump-19.

For every row of the instruction table, words are made from the row's match
with random values in its free bits; kestin-dasm disassembles them, and so
do both objdumps (each with and without its aliases). Every word that at
least one tool decodes must read the same in kestin-dasm as in one of the
tools' renderings, after the few spelling rules in ALLOWED below. Every row
must be compared on at least one word, except the rows in NO_REFERENCE.

usage: check_disasm_tools.py <kestin-dasm> <insn_list.h> <work dir> [seed]"""
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from insn_table import read_table  # noqa: E402

SAMPLES = 8

# Rows no tool decodes: the non-maskable-interrupt return and the control-
# transfer-record clear (no tool has them), the two wide crossbar
# permutations that left the ratified crypto extension, the general forms
# of the generalised reverse, or-combine and shuffle (kestin-dasm and the
# tools name only their rev8, orc.b, brev8, zip and unzip encodings, which
# the narrowed rows cover) and the quad-precision Zfa forms (binutils 2.40
# has no Zfa, llvm-objdump no Q).
NO_REFERENCE = {
    'mnret', 'sctrclr', 'xperm16', 'xperm32', 'gorci', 'grevi', 'shfli', 'unshfli',
    'fli_q', 'fminm_q', 'fmaxm_q', 'fround_q', 'froundnx_q', 'fleq_q', 'fltq_q', 'fmvh_x_q', 'fmvp_q_x',
}

# Rows the disassembler's table leaves to the name-only descriptions on
# purpose, whatever the ISA: these print their name and " (args unknown)".
NAME_ONLY = {'fcvtmod_w_d', 'mnret', 'sctrclr', 'xperm4', 'xperm8', 'xperm16', 'xperm32',
             'gorci', 'grevi', 'shfli', 'unshfli'}

GNU_EXT = ('_zicsr_zifencei_zihintpause_zicbom_zicboz_zicbop_zawrs_zfh_zba_zbb_zbc_zbs_zbkb_zbkc_zbkx'
           '_zknd_zkne_zknh_zksed_zksh_svinval_zmmul')
LLVM_EXT = ('+m,+a,+f,+d,+c,+v,+h,+zfh,+zfa,+zfbfmin,+zvfh,+zvfbfmin,+zvfbfwma,+zicond,+zimop,+zcmop,+zcb,'
            '+zba,+zbb,+zbc,+zbs,+zbkb,+zbkc,+zbkx,+zknd,+zkne,+zknh,+zksed,+zksh,+zvbb,+zvbc,+zvkg,+zvkned,'
            '+zvknhb,+zvksed,+zvksh,+zabha,+experimental-zacas,+experimental-zalasr,+experimental-zicfilp,'
            '+experimental-zicfiss,+zawrs,+zicbom,+zicboz,+zicbop,+svinval,+zihintpause')
KESTIN_EXT = ('gqcvh_zfh_zfa_zfbfmin_zba_zbb_zbc_zbs_zbkb_zbkc_zbkx_zknd_zkne_zknh_zksed_zksh_zcb_zcmop'
              '_zimop_zicbom_zicboz_zicond_zawrs_zacas_zabha_zalasr_zicfiss_zicfilp_svinval_zvfh_zvfbfmin'
              '_zvfbfwma_zvbb_zvbc_zvkg_zvkned_zvknhb_zvksed_zvksh')

# (name, kestin ISA, binutils arch, llvm triple, llvm features, row filter)
RV32_ONLY = {'c_jal', 'c_flw', 'c_flwsp', 'c_fsw', 'c_fswsp'}


def is_rv32(row):
    return 'INSN_RV32' in row.ext or row.name in RV32_ONLY


def is_push_pop(row):
    return row.name.startswith('cm_')


def is_inx(row):
    return re.search(r'EXT_Z[DFH]INX', row.ext) is not None


CONFIGS = [
    ('rv64', None, f'rv64imafdqcvh{GNU_EXT}', 'riscv64', LLVM_EXT,
     lambda r: not is_rv32(r) and not is_push_pop(r)),
    ('rv32', f'rv32{KESTIN_EXT}', f'rv32imafdqch{GNU_EXT}', 'riscv32', LLVM_EXT,
     lambda r: is_rv32(r)),
    ('zcmp64', 'rv64imac_zcb_zcmp_zcmt', 'rv64imac', 'riscv64', '+m,+a,+zca,+zcb,+zcmp,+zcmt',
     is_push_pop),
    ('zcmp32', 'rv32imac_zcb_zcmp_zcmt', 'rv32imac', 'riscv32', '+m,+a,+zca,+zcb,+zcmp,+zcmt',
     is_push_pop),
    ('inx', 'rv64ima_zfinx_zdinx_zhinx', 'rv64ima_zfinx_zdinx_zhinx', 'riscv64', '+m,+a,+zfinx,+zdinx,+zhinx',
     is_inx),
]

ROUNDING = {'rne', 'rtz', 'rdn', 'rup', 'rmm', 'dyn', 'unknown'}


def words_for(row, r):
    free = ~row.mask & (0xffff if row.compressed else 0xffffffff)
    out = {row.match}
    for _ in range(SAMPLES * 4):
        if len(out) >= SAMPLES:
            break
        out.add(row.match | (r.getrandbits(32) & free))
    return sorted(out)


def run_kestin(kestin, isa, words):
    args = [kestin] + ([f'--isa={isa}'] if isa else [])
    inp = ''.join(f'DASM({w:016x})\n' for w in words)
    p = subprocess.run(args, input=inp, capture_output=True, text=True, timeout=120)
    if p.returncode != 0:
        sys.exit(f'kestin-dasm {isa} failed: {p.stderr[:500]}')
    lines = p.stdout.split('\n')[:-1]
    assert len(lines) == len(words), (len(lines), len(words))
    return lines


def objdumps(arch, triple, mattr, words, work, tag):
    """The four renderings of every word: binutils and llvm, each with and
    without aliases; None where a tool does not decode the word."""
    src = os.path.join(work, f'{tag}.s')
    obj = src + '.o'
    with open(src, 'w') as f:
        f.write(f'.attribute arch, "{arch}"\n')
        for w in words:
            f.write(f'.insn {2 if w & 3 != 3 else 4}, 0x{w:x}\n')
    subprocess.run(['riscv64-unknown-elf-as', f'-march={arch}',
                    '-mabi=' + ('lp64' if triple == 'riscv64' else 'ilp32'), '-o', obj, src], check=True)
    addr = []
    a = 0
    for w in words:
        addr.append(a)
        a += 2 if w & 3 != 3 else 4
    runs = [
        ['riscv64-unknown-elf-objdump', '-d', obj],
        ['riscv64-unknown-elf-objdump', '-d', '-M', 'no-aliases', obj],
        ['llvm-objdump-19', '-d', '--no-print-imm-hex', f'--triple={triple}', f'--mattr={mattr}', obj],
        ['llvm-objdump-19', '-d', '--no-print-imm-hex', '-M', 'no-aliases', f'--triple={triple}',
         f'--mattr={mattr}', obj],
    ]
    result = [[] for _ in words]
    index = {x: i for i, x in enumerate(addr)}
    for cmd in runs:
        out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
        seen = set()
        for line in out.splitlines():
            m = re.match(r'^\s*([0-9a-f]+):\s+[0-9a-f]+\s+\t?(.*)$', line)
            if not m or int(m.group(1), 16) not in index:
                continue
            i = index[int(m.group(1), 16)]
            if i in seen:
                continue
            seen.add(i)
            text = m.group(2).strip()
            if not text or text.startswith('.') or text.startswith('<unknown>') or 'unknown' == text:
                continue
            # binutils 2.40 reads some reserved compressed encodings as a
            # vector compare, and 0x10400073 as the sfence.vm of an old
            # privileged architecture: neither is a reading of these words.
            if (words[i] & 3 != 3 and text.startswith('vmsge')) or text.split()[0] == 'sfence.vm':
                continue
            result[i].append(text)
    return addr, result


def number(tok):
    try:
        return int(tok, 0)
    except ValueError:
        return None


def tokens(text, addr, tool):
    """Mnemonic and normalised operands of one rendering."""
    parts = text.split(None, 1)
    mnem = parts[0]
    ops = parts[1] if len(parts) > 1 else ''
    ops = re.sub(r'\s*#.*$', '', ops)
    out = []
    for t in [t.strip() for t in ops.split(',')] if ops.strip() else []:
        if tool and re.match(r'^(0x)?[0-9a-f]+ <', t):   # a branch or jump target
            out.append(('addr', int(t.split('<')[0].strip(), 16) & 0xffffffff))
            continue
        t = t.split('<')[0].strip()
        m = re.match(r'^pc ([+-]) (0x[0-9a-f]+|\d+)$', t)
        if not tool and m:
            off = int(m.group(2), 0)
            out.append(('addr', (addr + (off if m.group(1) == '+' else -off)) & 0xffffffff))
            continue
        m = re.match(r'^(-?(?:0x[0-9a-f]+|\d+))\((\w+)\)$', t)
        if m:
            out.append(('mem', int(m.group(1), 0), m.group(2)))
            continue
        if t.startswith('(') and t.endswith(')'):
            out.append(('mem', 0, t[1:-1]))
            continue
        v = number(t)
        out.append(('num', v) if v is not None else ('text', t))
    return mnem, out


# Our pseudo-instructions in the base form that the tools print without
# aliases (a model of the pseudo-instruction rules of the ISA manual).
def base_forms(mnem, ops):
    Z, RA = ('text', 'zero'), ('text', 'ra')
    one = lambda v: ('num', v)  # noqa: E731
    m = {
        'nop': lambda o: ('addi', [Z, Z, one(0)]),
        'li': lambda o: ('addi', [o[0], Z, o[1]]),
        'mv': lambda o: ('addi', [o[0], o[1], one(0)]),
        'not': lambda o: ('xori', [o[0], o[1], one(-1)]),
        'seqz': lambda o: ('sltiu', [o[0], o[1], one(1)]),
        'snez': lambda o: ('sltu', [o[0], Z, o[1]]),
        'sext.w': lambda o: ('addiw', [o[0], o[1], one(0)]),
        'zext.w': lambda o: ('add.uw', [o[0], o[1], Z]),
        'j': lambda o: ('jal', [Z, o[0]]),
        'jal': lambda o: ('jal', [RA, o[0]]) if len(o) == 1 else None,
        'jr': lambda o: ('jalr', [Z, ('mem', 0, o[0][1])]),
        'jalr': lambda o: ('jalr', [RA, ('mem', 0, o[0][1])]) if len(o) == 1 else None,
        'ret': lambda o: ('jalr', [Z, ('mem', 0, 'ra')]),
        'beqz': lambda o: ('beq', [o[0], Z, o[1]]),
        'bnez': lambda o: ('bne', [o[0], Z, o[1]]),
        'bltz': lambda o: ('blt', [o[0], Z, o[1]]),
        'bgez': lambda o: ('bge', [o[0], Z, o[1]]),
        'csrr': lambda o: ('csrrs', [o[0], o[1], Z]),
        'csrw': lambda o: ('csrrw', [Z, o[0], o[1]]),
        'csrs': lambda o: ('csrrs', [Z, o[0], o[1]]),
        'csrc': lambda o: ('csrrc', [Z, o[0], o[1]]),
        'csrwi': lambda o: ('csrrwi', [Z, o[0], o[1]]),
        'csrsi': lambda o: ('csrrsi', [Z, o[0], o[1]]),
        'csrci': lambda o: ('csrrci', [Z, o[0], o[1]]),
    }
    out = []
    if mnem in m:
        try:
            f = m[mnem](ops)
        except (IndexError, TypeError):
            f = None
        if f:
            out.append(f)
    if mnem == 'ret':
        out.append(('c.jr', [RA]))
    if mnem == 'jalr' and len(ops) == 3:      # ALLOWED: jalr rd, rs1, imm
        out.append(('jalr', [ops[0], ('mem', ops[2][1], ops[1][1])]))
    return out


def same(ours, theirs):
    """ours and theirs: (mnemonic, operands) pairs; the spelling rules the
    disassembler keeps on purpose are applied here."""
    m1, o1 = ours
    m2, o2 = theirs
    # ALLOWED: atomics print without their .aq/.rl/.aqrl ordering bits
    # (lb.aq and sd.rl keep the one their name fixes).
    m1 = re.sub(r'\.(aqrl|aq|rl)$', '', m1)
    m2 = re.sub(r'\.(aqrl|aq|rl)$', '', m2)
    # ALLOWED: the table has no fence.tso row: it prints as fence rw,rw.
    if m2 == 'fence.tso' and m1 == 'fence' and o1 == [('text', 'rw'), ('text', 'rw')]:
        return True
    # ALLOWED: a compressed shift by 0 keeps its name and prints the 0,
    # where binutils names it c.slli64 and the like.
    if m2 in ('c.slli64', 'c.srli64', 'c.srai64') and m1 == m2[:-2] and o1[1:] == [('num', 0)]:
        o1 = o1[:1]
        m1 = m2
    if m1 != m2:
        return False
    # ALLOWED: a vector type with reserved fields prints as its fields, where
    # the tools print the number.
    if m1 in ('vsetvli', 'vsetivli') and len(o2) == 3 and o2[2][0] == 'num' and o2[2][1] < 256:
        o2 = o2[:2] + [('text', t) for t in vtype_text(o2[2][1]).split(', ')]
    # ALLOWED: the rounding mode of floating-point instructions is not shown.
    if len(o2) == len(o1) + 1 and o2[-1][0] == 'text' and o2[-1][1] in ROUNDING:
        o2 = o2[:-1]
    # ALLOWED: fence with an empty predecessor or successor set prints only
    # the non-empty set (or nothing).
    if m1 == 'fence':
        f = lambda o: [x for x in o if x not in (('text', 'unknown'), ('num', 0))]  # noqa: E731
        o1, o2 = f(o1), f(o2)
    if len(o1) != len(o2):
        return False
    for a, b in zip(o1, o2):
        if a == b:
            continue
        # ALLOWED: a CSR without a name here prints as unknown_<hex number>.
        if a[0] == 'text' and a[1].startswith('unknown_'):
            if b[0] == 'num' and b[1] == int(a[1][8:], 16) or b[0] == 'text':
                continue
        # ALLOWED: the 5-bit immediate of these four prints with the sign of
        # the disassembler's operand form, where the tools read it with the
        # other sign.
        if m1 in ('vsaddu.vi', 'vmsleu.vi', 'vmsgtu.vi', 'vsll.vi') and a[0] == b[0] == 'num' \
                and (a[1] - b[1]) % 32 == 0:
            continue
        # A CSR this table names and a tool does not: the tool's number.
        if a[0] == 'text' and b[0] == 'num' and CSR_NUMBERS.get(a[1]) == b[1]:
            continue
        return False
    return True


CSR_NUMBERS = {}


def vtype_text(v):
    """The vector type fields as text: e<SEW>, m<LMUL> or mf<1/LMUL>, then
    the tail and mask policies."""
    if v >= 256:
        return hex(v)
    lmul = {0: 'm1', 1: 'm2', 2: 'm4', 3: 'm8', 4: 'm', 5: 'mf8', 6: 'mf4', 7: 'mf2'}[v & 7]
    return f'e{8 << ((v >> 3) & 7)}, {lmul}, {"ta" if v & 0x40 else "tu"}, {"ma" if v & 0x80 else "mu"}'


def main():
    kestin, table, work = sys.argv[1], sys.argv[2], sys.argv[3]
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    os.makedirs(work, exist_ok=True)
    csr_list = os.path.join(os.path.dirname(table), 'csr_list.h')
    for m in re.finditer(r'DEFINE_CSR\((\w+), (0x[0-9a-f]+)\)', open(csr_list).read()):
        CSR_NUMBERS[m.group(1)] = int(m.group(2), 16)
    r = random.Random(seed)
    rows = read_table(table)
    compared = {row.name: 0 for row in rows}
    diffs = []
    total = 0
    for tag, isa, arch, triple, mattr, want in CONFIGS:
        sel = [row for row in rows if want(row)]
        words, owner = [], []
        for row in sel:
            for w in words_for(row, r):
                words.append(w)
                owner.append(row)
        ours = run_kestin(kestin, isa, words)
        addr, refs = objdumps(arch, triple, mattr, words, work, tag)
        for i, w in enumerate(words):
            if not refs[i]:
                continue
            total += 1
            text = ours[i]
            if text.endswith(' (args unknown)') and owner[i].name in NAME_ONLY:
                # ALLOWED: opcodes the table leaves to the name-only
                # descriptions print their name alone.
                name = text[:-len(' (args unknown)')]
                names = {name, {'shfli': 'zip', 'unshfli': 'unzip'}.get(name)}
                ok = any(t.split(None, 1)[0] in names for t in refs[i])
            else:
                mine = tokens(text, addr[i], False)
                cands = [mine] + base_forms(*mine)
                theirs = [tokens(t, addr[i], True) for t in refs[i]]
                ok = any(same(c, t) for c in cands for t in theirs)
            if ok:
                compared[owner[i].name] += 1
            else:
                diffs.append(f'[{tag}] {owner[i].name} 0x{w:08x}: "{text}" vs {refs[i]}')
    for d in diffs:
        print(d)
    missing = sorted(n for n, c in compared.items() if c == 0 and n not in NO_REFERENCE)
    for n in missing:
        print(f'{n}: no word compared with a tool')
    print(f'{len(rows)} rows, {total} words with a tool reading, {len(diffs)} differences, '
          f'{len(missing)} rows without a comparison')
    return 1 if diffs or missing else 0


if __name__ == '__main__':
    sys.exit(main())
