"""Reads the instruction table (isasim/riscv/insn_list.h) for the tests and
writes random assembly for its rows.

The assembly syntax and the operand ranges below come from the instruction
set as the assemblers accept it; they are the tests' own knowledge, not the
simulator's."""
import random
import re

# name, match, mask, extension column, operand form, and any further columns
ROW = re.compile(r'^DEFINE_INSN(_FORM)?\((\w+), (0x[0-9a-f]+), (0x[0-9a-f]+), (.*?), (\w+)'
                 r'((?:, [^,()]+)*)\)$')


class Row:
    def __init__(self, name, match, mask, ext, form, opcode_row):
        self.name, self.match, self.mask = name, match, mask
        self.ext, self.form, self.opcode_row = ext, form, opcode_row
        # the name as written in assembly: the register and XLEN suffixes
        # of the table's names are not part of it
        self.mnemonic = re.sub(r'\.(x1|x5|rv32)$', '', name.replace('_', '.'))

    @property
    def compressed(self):
        return self.match & 3 != 3

    def __repr__(self):
        return f'{self.name}(0x{self.match:08x}/0x{self.mask:08x})'


def read_table(path):
    rows = []
    for line in open(path):
        m = ROW.match(line.strip())
        if m:
            rows.append(Row(m.group(2), int(m.group(3), 16), int(m.group(4), 16),
                            m.group(5), m.group(6), m.group(1) is None))
    return rows


X = ['zero', 'ra', 'sp', 'gp', 'tp', 't0', 't1', 't2', 's0', 's1', 'a0', 'a1', 'a2', 'a3', 'a4', 'a5',
     'a6', 'a7', 's2', 's3', 's4', 's5', 's6', 's7', 's8', 's9', 's10', 's11', 't3', 't4', 't5', 't6']
F = ['ft%d' % i for i in range(8)] + ['fs0', 'fs1'] + ['fa%d' % i for i in range(8)] + \
    ['fs%d' % i for i in range(2, 12)] + ['ft%d' % i for i in range(8, 12)]
RM = ['rne', 'rtz', 'rdn', 'rup', 'rmm', 'dyn']
FLI = ['-1.0', 'min', '1.52587890625e-05', '3.0517578125e-05', '0.00390625', '0.0078125', '0.0625',
       '0.125', '0.25', '0.3125', '0.375', '0.4375', '0.5', '0.625', '0.75', '0.875', '1.0', '1.25',
       '1.5', '1.75', '2.0', '2.5', '3.0', '4.0', '8.0', '16.0', '128.0', '256.0', '32768.0',
       '65536.0', 'inf', 'nan']

# Instructions whose rounding-mode operand the assemblers accept.
ROUNDED = re.compile(r'^f(add|sub|mul|div|sqrt|n?m(add|sub)|round|roundnx)\.|^fcvt\.(w|wu|l|lu)\.[sdhq]$|'
                     r'^fcvt\.[sh]\.(d|q)$|^fcvt\.s\.q$|^fcvt\.h\.s$|^fcvt\.[sdhq]\.(l|lu)$|'
                     r'^fcvt\.[sh]\.(w|wu)$|^fcvt\.bf16\.s$')

# Vector instructions whose register groups must not overlap: they get
# distinct registers that are multiples of 8.
V_SPREAD = re.compile(r'^v(f?w|f?n|[sz]ext|iota|msbf|msof|msif|rgather|slideup|slide1up|fslide1up|'
                      r'compress|aes|gh|gmul|sha2|sm3|sm4|mv\dr|l\dre|s\dr)')


def reg(r, pool, lo=0):
    return pool[r.randrange(lo, 32)]


def cx(r):
    return X[r.randrange(8, 16)]


def cf(r):
    return F[r.randrange(8, 16)]


def vtype(r):
    sew = r.choice(['e8', 'e16', 'e32', 'e64'])
    lmul = r.choice(['m1', 'm2', 'm4', 'm8', 'mf2', 'mf4', 'mf8'])
    return f'{sew}, {lmul}, {r.choice(["ta", "tu"])}, {r.choice(["ma", "mu"])}'


def target(off):
    return ('T', off)


def operands(row, r, xlen):
    """One random operand list for the row, as a list of text pieces and
    ('T', offset) branch targets; None when the row has no assembly form of
    its own."""
    n, f = row.mnemonic, row.form
    xd, xs1, xs2 = reg(r, X), reg(r, X), reg(r, X)
    fd, fs1, fs2, fs3 = reg(r, F), reg(r, F), reg(r, F), reg(r, F)
    imm12 = r.randrange(-2048, 2048)
    if f == 'rtype':
        return [xd, xs1, xs2]
    if f == 'itype':
        if n == 'jalr':
            return [xd, f'{imm12}({xs1})']
        return [xd, xs1, str(imm12)]
    if f == 'itype_shift':
        top = 32 if (n.endswith('w') or n.endswith('.rv32') or xlen == 32) else 64
        return [xd, xs1, str(r.randrange(top))]
    if f == 'r1type':
        return [xd, xs1]
    if f == 'xload':
        return [xd, f'{imm12}({xs1})']
    if f == 'xstore':
        return [xs2, f'{imm12}({xs1})']
    if f == 'xamo':
        if n == 'amocas.q':   # register pairs: even registers
            return [X[2 * r.randrange(16)], X[2 * r.randrange(16)], f'({xs1})']
        return [xd, xs2, f'({xs1})']
    if f == 'xlr':
        return [xd, f'({xs1})']
    if f == 'xst':
        return [xs2, f'({xs1})']
    if f == 'btype':
        return [xs1, xs2, target(2 * r.randrange(-2048, 2048))]
    if f == 'jal':
        return [xd, target(2 * r.randrange(-(1 << 19), 1 << 19))]
    if f == 'xrd_bigimm':
        return [xd, str(r.randrange(1 << 20))]
    if f == 'bigimm':
        return [str(r.randrange(1 << 20))]
    if f == 'fence':
        def s():
            return ''.join(c for c in 'iorw' if r.random() < 0.5) or 'rw'
        return [s(), s()]
    if f == 'noarg':
        return []
    if f == 'sfence':
        return [xs1, xs2]
    if f == 'csr':
        return [xd, str(r.randrange(4096)), xs1]
    if f == 'csri':
        return [xd, str(r.randrange(4096)), str(r.randrange(32))]
    if f == 'fload':
        return [fd, f'{imm12}({xs1})']
    if f == 'fstore':
        return [fs2, f'{imm12}({xs1})']
    rm = [r.choice(RM)] if ROUNDED.match(n) else []
    if f == 'frtype':
        return [fd, fs1, fs2] + rm
    if f == 'fr1type':
        return [fd, fs1] + rm
    if f == 'fr3type':
        return [fd, fs1, fs2, fs3] + rm
    if f == 'xftype':
        return [fd, xs1] + rm
    if f == 'fxtype':
        if n == 'fcvtmod.w.d':
            return [xd, fs1, 'rtz']
        return [xd, fs1] + rm
    if f == 'fx2type':
        return [xd, fs1, fs2]
    if f == 'flitype':
        return [fd, r.choice(FLI)]
    if f == 'xf2type':
        return [fd, xs1, xs2]
    if f == 'bs':
        return [xd, xs1, xs2, str(r.randrange(4))]
    if f == 'rcon':
        return [xd, xs1, str(r.randrange(11))]
    if f == 'cbo':
        return [f'({xs1})']
    if f == 'prefetch':
        return [f'{32 * r.randrange(-64, 64)}({xs1})']
    if f == 'xrd':
        return [reg(r, X, 1)]
    if f == 'sspush':
        return ['ra' if row.name.endswith('x1') else 't0']
    if f == 'sspopchk':
        return ['ra' if row.name.endswith('x1') else 't0']
    # compressed
    if f == 'c_addi4spn':
        return [cx(r), 'sp', str(4 * r.randrange(1, 256))]
    if f in ('c_fld', 'c_ld', 'c_lw', 'c_flw'):
        scale = 8 if f in ('c_fld', 'c_ld') else 4
        rd = cf(r) if f in ('c_fld', 'c_flw') else cx(r)
        return [rd, f'{scale * r.randrange(32)}({cx(r)})']
    if f == 'c_rd_imm':
        lo = 1 if n in ('c.addi', 'c.addiw', 'c.li') else 0
        imm = r.randrange(-32, 32)
        if n == 'c.addi' and imm == 0:
            imm = 1
        return [reg(r, X, lo), str(imm)]
    if f == 'c_j':
        return [target(2 * r.randrange(-1024, 1024))]
    if f == 'c_addi16sp':
        return ['sp', str(16 * r.choice([i for i in range(-32, 32) if i]))]
    if f == 'c_lui':
        rd = r.choice([i for i in range(1, 32) if i != 2])
        v = r.choice(list(range(1, 32)) + list(range(0xfffe0, 0x100000)))
        return [X[rd], hex(v)]
    if f == 'c_shift_s':
        return [cx(r), str(r.randrange(1, 64 if xlen == 64 else 32))]
    if f == 'c_andi':
        return [cx(r), str(r.randrange(-32, 32))]
    if f == 'c_rs1s_rs2s':
        return [cx(r), cx(r)]
    if f == 'c_branch':
        return [cx(r), target(2 * r.randrange(-128, 128))]
    if f == 'c_slli':
        return [reg(r, X, 1), str(r.randrange(1, 64 if xlen == 64 else 32))]
    if f in ('c_fldsp', 'c_ldsp', 'c_lwsp', 'c_flwsp'):
        scale = 8 if f in ('c_fldsp', 'c_ldsp') else 4
        rd = reg(r, F) if f in ('c_fldsp', 'c_flwsp') else reg(r, X, 1)
        return [rd, f'{scale * r.randrange(64)}(sp)']
    if f in ('c_fsdsp', 'c_sdsp', 'c_swsp', 'c_fswsp'):
        scale = 8 if f in ('c_fsdsp', 'c_sdsp') else 4
        rs = reg(r, F) if f in ('c_fsdsp', 'c_fswsp') else reg(r, X)
        return [rs, f'{scale * r.randrange(64)}(sp)']
    if f == 'c_rs1':
        return [reg(r, X, 1)]
    if f == 'c_mv':
        return [reg(r, X, 1), reg(r, X, 1)]
    if f == 'c_lbu':
        return [cx(r), f'{r.randrange(4)}({cx(r)})']
    if f == 'c_lh':
        return [cx(r), f'{2 * r.randrange(2)}({cx(r)})']
    if f == 'c_rs1s':
        return [cx(r)]
    if f in ('cm_push', 'cm_pop'):
        k = r.randrange(4, 16)
        rl = {4: '{ra}', 5: '{ra, s0}', 15: '{ra, s0-s11}'}.get(k, '{ra, s0-s%d}' % (k - 5))
        nregs = 13 if k == 15 else k - 3
        base = (nregs * (xlen // 8) + 15) // 16 * 16
        adj = base + 16 * r.randrange(4)
        return [rl, str(-adj if f == 'cm_push' else adj)]
    if f == 'cm_mv':
        s = ['s0', 's1', 's2', 's3', 's4', 's5', 's6', 's7']
        a, b = r.sample(s, 2)
        return [a, b]
    if f == 'cm_jt':
        return [str(r.randrange(32, 256))]
    if f == 'c_sspush':
        return ['ra']
    if f == 'c_sspopchk':
        return ['t0']
    # vector
    spread = V_SPREAD.match(n) is not None
    if spread:
        vd, v1, v2 = ['v%d' % i for i in r.sample([8, 16, 24], 3)]
    else:
        vd, v1, v2 = ['v%d' % i for i in r.sample(range(1, 32), 3)]
    masked = ['v0.t'] if r.random() < 0.5 else []
    if f == 'vsetvli':
        return [xd, xs1, vtype(r)]
    if f == 'vsetivli':
        return [xd, str(r.randrange(32)), vtype(r)]
    if f in ('vle', 'vse'):
        if re.match(r'^v(l\dre|lm|sm)', n):
            masked = []
        return [vd, f'({xs1})'] + masked
    if f in ('vlx', 'vsx'):
        return [vd, f'({xs1})', v2] + masked
    if f in ('vls', 'vss'):
        return [vd, f'({xs1})', xs2] + masked
    if f == 'vs_whole':
        return [vd, f'({xs1})']
    if f == 'vector_vv':
        if re.search(r'\.mm$|^vmadc|^vmsbc|^vaes|^vsm3|^vsm4|^vsha2|^vgh', n):
            masked = []
        return [vd, v2, v1] + masked
    if f == 'vector_vx':
        if re.search(r'^vmadc|^vmsbc', n):
            masked = []
        return [vd, v2, xs1] + masked
    # The immediate as the assembler takes it: vsll.vi shifts by 0 to 31;
    # vsaddu.vi, vmsleu.vi and vmsgtu.vi take -16 to 15.
    if n == 'vsll.vi':
        return [vd, v2, str(r.randrange(32))] + masked
    if n in ('vsaddu.vi', 'vmsleu.vi', 'vmsgtu.vi'):
        return [vd, v2, str(r.randrange(-16, 16))] + masked
    if f == 'vector_vi':
        if re.search(r'^vmadc', n):
            masked = []
        return [vd, v2, str(r.randrange(-16, 16))] + masked
    if f == 'vector_viu':
        if re.search(r'^v(aeskf|sm3c|sm4k)', n):
            masked = []
        return [vd, v2, str(r.randrange(32))] + masked
    if f == 'vector_viu_z6':
        return [vd, v2, str(r.randrange(64))] + masked
    if f == 'vector_vvm':
        return [vd, v2, v1, 'v0']
    if f == 'vector_vxm':
        return [vd, v2, xs1, 'v0']
    if f == 'vector_vim':
        return [vd, v2, str(r.randrange(-16, 16)), 'v0']
    if f == 'vector_v':
        if re.search(r'^v(aes|gmul|sm4r)', n):
            masked = []
        return [vd, v2] + masked
    if f == 'vector_multiplyadd_vv':
        return [vd, v1, v2] + masked
    if f == 'vector_multiplyadd_vx':
        return [vd, xs1, v2] + masked
    if f == 'vector_vf':
        return [vd, v2, fs1] + masked
    if f == 'vector_multiplyadd_vf':
        return [vd, fs1, v2] + masked
    if f == 'vmv_v_v':
        return [vd, v1]
    if f == 'vmv_v_x':
        return [vd, xs1]
    if f == 'vmv_v_i':
        return [vd, str(r.randrange(-16, 16))]
    if f == 'vmv_nr':
        k = int(n[3])
        a, b = r.sample(range(0, 32, 8), 2)
        return ['v%d' % (a + k * r.randrange(8 // k) if k < 8 else a), 'v%d' % b]
    if f == 'vmv_x_s':
        return [xd, v2]
    if f == 'vcpop':
        return [xd, v2] + masked
    if f == 'vmv_s_x':
        return [vd, xs1]
    if f == 'vid':
        return [vd] + masked
    if f == 'vcompress':
        return [vd, v2, v1]
    if f == 'vfmv_f_s':
        return [fd, v2]
    if f == 'vfmv_s_f':
        return [vd, fs1]
    if f == 'vfmerge':
        return [vd, v2, fs1, 'v0']
    if f == 'vfmv_v_f':
        return [vd, fs1]
    raise KeyError(f'no assembly form for {row.name} ({f})')
