#!/usr/bin/env python3
"""Random instruction streams for the lockstep run, one extension class at a
time.

The instructions under test are taken from the simulator's instruction table
(isasim/riscv/insn_list.h): a row's match bits plus random operand fields,
constrained by the row's operand form so that memory accesses land in the
program's data area and vector register groups are aligned. They are written
as raw words; the scaffolding around them (set-up, branches, vector type and
rounding-mode changes, vector register dumps, the trap handler) is assembly
text. The same class and seed give the same program.

Usage: gen.py --table insn_list.h --class NAME --seed N [--count N] -o OUT.S
       gen.py --list-classes
"""
import argparse
import random
import re
import struct
import sys

# ---- the instruction table ------------------------------------------------------

ROW = re.compile(r"^DEFINE_INSN\((\w+),\s*(0x[0-9a-fA-F]+),\s*(0x[0-9a-fA-F]+),\s*(.*),\s*(\w+),\s*\w+\)\s*$")


class Row:
    def __init__(self, name, match, mask, ext, form):
        self.name, self.match, self.mask, self.ext, self.form = name, match, mask, ext, form
        self.compressed = (match & 3) != 3

    def __repr__(self):
        return self.name


def read_table(path):
    rows = []
    with open(path) as f:
        for line in f:
            m = ROW.match(line.strip())
            if m:
                rows.append(Row(m.group(1), int(m.group(2), 16), int(m.group(3), 16), m.group(4), m.group(5)))
    return rows


def ext_has(row, *names):
    """The row's extension expression names one of the extensions."""
    return any((n in row.ext) if n.startswith("'") else re.search(r"\b%s\b" % n, row.ext) is not None
               for n in names)


def rv32_only(row):
    return row.ext.startswith("INSN_RV32(")


# ---- classes ------------------------------------------------------------------------
# Each class selects rows of the table. Rows whose results the two models are
# specified to differ on (counters, timers, the wait and fence instructions,
# privileged and debug instructions, the unordered floating-point sum) are
# never selected.

INT_FORMS = {"rtype", "itype", "itype_shift", "xrd_bigimm", "xload", "xstore"}
C_SKIP = {"c_j", "c_jal", "c_jr", "c_jalr", "c_beqz", "c_bnez", "c_ebreak", "c_addi16sp", "c_mop_N"}

FIXED = re.compile(r"^(vsadd|vsaddu|vssub|vssubu|vaadd|vaaddu|vasub|vasubu|vsmul|vssrl|vssra|vnclip|vnclipu)_")
REDUCTION = re.compile(r"^(vred|vwred|vfred|vfwred)")
PERMUTE = re.compile(r"^(vslide|vrgather|vcompress|vmv_x_s|vmv_s_x|vmv\dr)")
MASKOP = re.compile(r"^(vm(and|nand|andn|or|nor|orn|xor|xnor)_mm|vcpop_m|vfirst_m|vmsbf|vmsif|vmsof|viota|vid_v|vmadc|vmsbc|vms(eq|ne|lt|le|gt))")
MASK_DEST = re.compile(r"^(vlm_v|vm(and|nand|andn|or|nor|orn|xor|xnor)_mm|vmsbf|vmsif|vmsof|vmadc|vmsbc|vms(eq|ne|lt|le|gt)|vmf(eq|ne|lt|le|gt|ge))")
WIDEN_INT = re.compile(r"^vw(add|sub|mul|macc)")
VMEM_FORMS = {"vle", "vse", "vlx", "vsx", "vls", "vss", "vs_whole"}


def is_vector(row):
    return row.name.startswith("v") and (ext_has(row, "'V'") or "EXT_ZV" in row.ext)


def vfp(row):
    return row.name.startswith("vf") or row.name.startswith("vmf")


def cls_int(r):
    if rv32_only(r):
        return False
    if r.name in C_SKIP:
        return False
    if ext_has(r, "INSN_BASE") and r.form in INT_FORMS and r.name != "jalr":
        return True
    if ext_has(r, "EXT_ZCA") and r.compressed and not ext_has(r, "EXT_ZCF", "EXT_ZCD"):
        return True
    return ext_has(r, "EXT_ZICOND") or (ext_has(r, "EXT_ZCB") and "'M'" not in r.ext)


CLASSES = {
    "int": cls_int,
    "m": lambda r: not rv32_only(r) and (ext_has(r, "'M'") and r.name != "c_mul" or r.name == "c_mul"),
    "a": lambda r: not rv32_only(r) and ext_has(r, "EXT_ZAAMO", "EXT_ZALRSC", "EXT_ZACAS") and r.name != "amocas_q"
    and not ext_has(r, "EXT_ZABHA", "EXT_ZICFISS"),
    "bitmanip": lambda r: not rv32_only(r) and ext_has(r, "EXT_ZBA", "EXT_ZBB", "EXT_ZBC", "EXT_ZBS")
    and not r.compressed,
    "crypto": lambda r: not rv32_only(r) and ext_has(r, "EXT_ZBKB", "EXT_ZBKC", "EXT_ZBKX", "EXT_ZKND", "EXT_ZKNE",
                                                     "EXT_ZKNH", "EXT_ZKSED", "EXT_ZKSH"),
    "fp": lambda r: not rv32_only(r) and not is_vector(r)
    and ext_has(r, "'F'", "'D'", "EXT_ZFH", "EXT_ZFHMIN", "EXT_INTERNAL_ZFH_MOVE", "EXT_ZFA")
    and not ext_has(r, "'Q'") and (not r.compressed or ext_has(r, "EXT_ZCD")),
    "vint": lambda r: ext_has(r, "'V'") and is_vector(r) and not vfp(r) and r.form not in VMEM_FORMS
    and not r.name.startswith("vset") and not FIXED.match(r.name) and not REDUCTION.match(r.name)
    and not PERMUTE.match(r.name) and not MASKOP.match(r.name) and not WIDEN_INT.match(r.name),
    "vwiden": lambda r: ext_has(r, "'V'") and bool(WIDEN_INT.match(r.name)),
    "vfixed": lambda r: ext_has(r, "'V'") and bool(FIXED.match(r.name)),
    "vfp": lambda r: ext_has(r, "'V'") and vfp(r) and not REDUCTION.match(r.name),
    "vmem": lambda r: ext_has(r, "'V'") and r.form in VMEM_FORMS,
    "vmask": lambda r: ext_has(r, "'V'") and bool(MASKOP.match(r.name)),
    "vperm": lambda r: ext_has(r, "'V'") and bool(PERMUTE.match(r.name)),
    "vred": lambda r: ext_has(r, "'V'") and bool(REDUCTION.match(r.name)) and r.name != "vfredusum_vs",
    "vbitcrypto": lambda r: is_vector(r) and bool(re.search(r"EXT_ZV(BB|BC|K)", r.ext)),
}

VECTOR_CLASSES = {"vint", "vwiden", "vfixed", "vfp", "vmem", "vmask", "vperm", "vred", "vbitcrypto"}

# ---- registers ----------------------------------------------------------------------
# x2 (sp) and x3 (gp) point into the data area, x4 (tp) holds the stride of
# strided vector accesses, x30 (t5) is the scratch of the scaffolding and the
# trap handler, x31 (t6) points at the vector register dump. v24-v31 hold
# small indices for the indexed vector accesses and are never written.
RESERVED_X = {2, 3, 4, 30, 31}
FREE_X = [r for r in range(32) if r not in RESERVED_X]
DATA_BYTES = 8192
GP_OFFSET = 4096

X_FORMS_RD = {"rtype", "r1type", "itype", "itype_shift", "xrd_bigimm", "xload", "fxtype", "fx2type", "xamo", "xlr",
              "vmv_x_s", "vcpop", "rcon", "bs"}

FP_SPECIALS = {
    16: [0x0000, 0x8000, 0x7c00, 0xfc00, 0x7e00, 0x7c01, 0x0001, 0x03ff, 0x0400, 0x3c00, 0xbc00, 0x7bff, 0x3555],
    32: [0x00000000, 0x80000000, 0x7f800000, 0xff800000, 0x7fc00000, 0x7f800001, 0x00000001, 0x007fffff,
         0x00800000, 0x3f800000, 0xbf800000, 0x7f7fffff, 0x4f000000, 0xcf000000, 0x5f000000, 0x3eaaaaab],
    64: [0x0, 0x8000000000000000, 0x7ff0000000000000, 0xfff0000000000000, 0x7ff8000000000000,
         0x7ff0000000000001, 0x1, 0x000fffffffffffff, 0x0010000000000000, 0x3ff0000000000000,
         0xbff0000000000000, 0x7fefffffffffffff, 0x43e0000000000000, 0xc3e0000000000000, 0x41e0000000000000,
         0x3fd5555555555555],
}
INT_SPECIALS = [0, 1, 2, 0xffffffffffffffff, 0x8000000000000000, 0x7fffffffffffffff, 0x80000000, 0x7fffffff,
                0xffffffff, 0xffffffff80000000, 0x00000000ffff8000, 0x5555555555555555, 0xaaaaaaaaaaaaaaaa, 63, 64,
                0x8000, 0x80]


class Gen:
    def __init__(self, rows, cls, seed, count):
        self.rows = rows
        self.cls = cls
        self.rnd = random.Random(seed * 7919 + sum(map(ord, cls)))
        self.seed = seed
        self.count = count
        self.pool = [r for r in rows if CLASSES[cls](r)]
        if not self.pool:
            raise SystemExit("gen.py: no rows in class " + cls)
        self.vector = cls in VECTOR_CLASSES
        self.out = []
        self.lmul = 1  # register group size of the current vector type
        self.lmul_exact = 1
        self.sew = 8
        self.labels = 0

    # -- values
    def value64(self):
        r = self.rnd.random()
        if r < 0.4:
            return self.rnd.choice(INT_SPECIALS)
        if r < 0.7:
            width = self.rnd.choice([16, 32, 64])
            v = self.rnd.choice(FP_SPECIALS[width])
            if width == 16:
                return v | (0xffffffffffff << 16) if self.rnd.random() < 0.8 else v
            if width == 32:
                return v | (0xffffffff << 32) if self.rnd.random() < 0.8 else v
            return v
        return self.rnd.getrandbits(64)

    def data_words(self, n):
        return [self.value64() for _ in range(n)]

    # -- fields
    @staticmethod
    def put(word, row, lo, length, value):
        field = ((1 << length) - 1) << lo
        if row.mask & field:
            return word
        return (word & ~field) | ((value << lo) & field)

    def free_x(self):
        return self.rnd.choice(FREE_X)

    def any_x(self):
        return self.rnd.randrange(32)

    def aligned_offset(self, width, lo=-2048, hi=2047):
        off = self.rnd.randrange(lo, hi + 1)
        return off - off % width

    def access_width(self, row):
        n = row.name
        for key, w in (("_b", 1), ("_h", 2), ("_w", 4), ("_d", 8), ("_q", 16)):
            if n.endswith(key) or ("_" + key[1:] + "_") in n:
                return w
        table = {"lb": 1, "lbu": 1, "sb": 1, "lh": 2, "lhu": 2, "sh": 2, "lw": 4, "lwu": 4, "sw": 4, "ld": 8,
                 "sd": 8, "flw": 4, "fsw": 4, "fld": 8, "fsd": 8, "flh": 2, "fsh": 2}
        return table.get(n, 8)

    # -- vector register choice
    def vgroup(self, row):
        n = row.name
        wide = (n.startswith("vw") or n.startswith("vfw") or n.startswith("vn") or n.startswith("vfn")
                or re.search(r"_w[vxfi]$", n) is not None)
        g = self.lmul * (2 if wide else 1)
        return max(1, min(8, g))

    def vregs(self, row):
        g = self.vgroup(row)
        groups = [v for v in range(0, 24, g)]
        vd = self.rnd.choice([v for v in groups if v != 0] or [8])
        if self.rnd.random() < 0.04:
            vd = 0  # a masked instruction may not write v0 unless its result is a mask
        sources = [v for v in groups if v != vd] or groups
        if self.rnd.random() < 0.15 and row.name != "vcompress_vm":
            # The destination may overlap a source (vcompress.vm: see
            # allowlist.txt).
            sources = groups
        return vd, self.rnd.choice(sources), self.rnd.choice(sources)

    def vector_fields(self, w, row):
        vd, vs1, vs2 = self.vregs(row)
        form = row.form
        # vfwredusum.vs with no active element: the models differ on a NaN
        # seed (see allowlist.txt); unmasked, every element is active.
        w = self.put(w, row, 25, 1, self.rnd.random() < 0.6 or row.name == "vfwredusum_vs")
        w = self.put(w, row, 7, 5, vd)
        w = self.put(w, row, 20, 5, vs2)
        if form in ("vector_vv", "vector_vvm", "vector_multiplyadd_vv", "vcompress", "vmv_v_v"):
            w = self.put(w, row, 15, 5, vs1)
        elif form in ("vector_vx", "vector_vxm", "vector_multiplyadd_vx", "vmv_v_x", "vmv_s_x"):
            w = self.put(w, row, 15, 5, self.any_x())
        if form in ("vmv_x_s", "vcpop"):
            w = self.put(w, row, 7, 5, self.free_x())
        if form in VMEM_FORMS:
            w = self.put(w, row, 15, 5, 30)  # base in t5, set just before
            if form in ("vls", "vss"):
                w = self.put(w, row, 20, 5, 4)
            if form in ("vlx", "vsx"):
                w = self.put(w, row, 20, 5, 24)
            if self.rnd.random() < 0.7:
                w = self.put(w, row, 29, 3, 0)  # mostly one field
            if form in ("vle", "vls", "vlx") and not (row.mask & (7 << 29)):
                # A segment load stays below the index registers v24-v31.
                eew = {0: 8, 5: 16, 6: 32, 7: 64}.get((w >> 12) & 7, 8)
                emul = self.lmul_exact if form == "vlx" else eew / self.sew * self.lmul_exact
                regs = max(1, int(emul))
                vd = (w >> 7) & 31
                nf = (w >> 29) & 7
                while nf and vd + (nf + 1) * regs > 24:
                    nf -= 1
                w = self.put(w, row, 29, 3, nf)
        return w

    def operands(self, row):
        w = row.match | (self.rnd.getrandbits(32 if not row.compressed else 16) & ~row.mask)
        f = row.form
        if row.compressed:
            if f in ("c_rd_imm", "c_lui", "c_slli", "c_mv", "c_ldsp", "c_lwsp", "c_fldsp"):
                w = self.put(w, row, 7, 5, self.free_x() if f != "c_fldsp" else self.rnd.randrange(32))
            if f in ("c_mv",):
                w = self.put(w, row, 2, 5, self.any_x())
            return w
        if is_vector(row):
            return self.vector_fields(w, row)
        if f in X_FORMS_RD:
            w = self.put(w, row, 7, 5, self.free_x())
        if f in ("xload", "fload"):
            w = self.put(w, row, 15, 5, 3)
            w = self.put(w, row, 20, 12, self.aligned_offset(self.access_width(row)) & 0xfff)
        elif f in ("xstore", "fstore"):
            w = self.put(w, row, 15, 5, 3)
            off = self.aligned_offset(self.access_width(row)) & 0xfff
            w = self.put(w, row, 7, 5, off & 0x1f)
            w = self.put(w, row, 25, 7, off >> 5)
        elif f in ("xamo", "xlr"):
            w = self.put(w, row, 15, 5, 30)
        if f in ("frtype", "fr1type", "fr3type", "xftype", "fxtype", "fx2type") or row.name.startswith("fcvt"):
            if not (row.mask & (7 << 12)):
                rm = self.rnd.choice([0, 1, 2, 3, 4, 7, 7, 7] + ([5, 6] if self.rnd.random() < 0.05 else []))
                w = self.put(w, row, 12, 3, rm)
        return w

    def narrowed(self, w, row):
        """Another row fixes more bits of this word: it is that instruction."""
        bits = bin(row.mask).count("1")
        for r in self.rows:
            if r is not row and r.compressed == row.compressed and (w & r.mask) == r.match \
                    and bin(r.mask).count("1") > bits:
                return True
        return False

    # -- emission
    def emit(self, text):
        self.out.append("  " + text)

    def raw(self, row, w):
        if row.compressed:
            self.emit(".half 0x%04x  # %s" % (w & 0xffff, row.name))
        else:
            self.emit(".word 0x%08x  # %s" % (w, row.name))

    def vsetvl(self):
        sew = self.rnd.choice([8, 16, 32, 64])
        lmuls = ["mf8", "mf4", "mf2", "m1", "m1", "m2", "m4", "m8"]
        lm = self.rnd.choice(lmuls)
        # Mostly a type the hart can hold; now and then an illegal one (vill).
        while lm in ("mf8", "mf4", "mf2") and sew > 64 // {"mf8": 8, "mf4": 4, "mf2": 2}[lm] \
                and self.rnd.random() < 0.9:
            lm = self.rnd.choice(lmuls)
        # Undisturbed tails and masked-off elements: the models fill agnostic
        # ones differently (see allowlist.txt).
        ta, ma = "tu", "mu"
        self.lmul = {"m2": 2, "m4": 4, "m8": 8}.get(lm, 1)
        self.sew = sew
        self.lmul_exact = {"mf8": 0.125, "mf4": 0.25, "mf2": 0.5, "m1": 1, "m2": 2, "m4": 4, "m8": 8}[lm]
        rd = self.free_x()
        r = self.rnd.random()
        if r < 0.4:
            self.emit("vsetvli x%d, x0, e%d, %s, %s, %s" % (rd, sew, lm, ta, ma))
        elif r < 0.9:
            self.emit("li t5, %d" % self.rnd.randrange(0, 140))
            self.emit("vsetvli x%d, t5, e%d, %s, %s, %s" % (rd, sew, lm, ta, ma))
        elif r < 0.95:
            self.emit("vsetivli x%d, %d, e%d, %s, %s, %s" % (rd, self.rnd.randrange(32), sew, lm, ta, ma))
        else:
            # A raw type: reserved bits and fields as they come (vill for
            # most; the instructions up to the next type change then trap),
            # vta and vma clear as above.
            vtype = self.rnd.choice([self.rnd.getrandbits(64), self.rnd.getrandbits(9), 1 << 63])
            self.emit("li t5, 0x%x" % (vtype & ~0xc0))
            self.emit("vsetvl x%d, x%d, t5" % (rd, self.rnd.choice([0, 0, rd])))

    def vdump(self):
        self.emit("vs8r.v v0, (t6)")
        for base in (8, 16, 24):
            self.emit("addi t6, t6, 128")
            self.emit("vs8r.v v%d, (t6)" % base)
        self.emit("addi t6, t6, -384")

    def branch(self):
        name = self.rnd.choice(["beq", "bne", "blt", "bge", "bltu", "bgeu", "jal"])
        self.labels += 1
        label = "skip%d" % self.labels
        if name == "jal":
            self.emit("jal x%d, %s" % (self.free_x(), label))
        else:
            self.emit("%s x%d, x%d, %s" % (name, self.any_x(), self.any_x(), label))
        return label

    def body(self):
        pending = []  # (label, instructions left before it)
        last_lr = False
        vcount = 0
        for i in range(self.count):
            if self.vector and vcount % 6 == 0:
                self.vsetvl()
            if self.cls == "fp" and self.rnd.random() < 0.03:
                # The floating-point CSRs read and written whole.
                self.emit("csrrw x%d, %s, x%d" % (self.free_x(), self.rnd.choice(["fcsr", "fflags", "frm"]),
                                                   self.any_x()))
            if self.vector and self.rnd.random() < 0.02:
                self.emit("csrrw x%d, %s, x%d" % (self.free_x(), self.rnd.choice(["vcsr", "vxsat", "vxrm"]),
                                                   self.any_x()))
            if self.vector and self.rnd.random() < 0.02:
                self.emit("csrr x%d, %s" % (self.free_x(), self.rnd.choice(["vl", "vtype", "vlenb", "vstart"])))
            if (self.cls == "fp" or self.vector) and self.rnd.random() < 0.02:
                # mstatus.FS or VS Off (the unit's instructions are illegal)
                # or back to Dirty; never Initial or Clean, where the models
                # mark Dirty on different instructions (see allowlist.txt).
                shift = self.rnd.choice([13, 9]) if self.vector else 13
                self.emit("li t5, %d" % (3 << shift))
                self.emit("csr%s mstatus, t5" % self.rnd.choice(["c", "s", "s"]))
            if self.cls == "fp" and self.rnd.random() < 0.08:
                self.emit("fsrmi x%d, %d" % (self.free_x(), self.rnd.choice([0, 1, 2, 3, 4, 4, 5])))
            if self.cls == "vfixed" and self.rnd.random() < 0.15:
                self.emit("csrwi vxrm, %d" % self.rnd.randrange(4))
            if self.cls == "vfp" and self.rnd.random() < 0.1:
                self.emit("fsrmi x%d, %d" % (self.free_x(), self.rnd.randrange(5)))
            if self.cls == "int" and self.rnd.random() < 0.08:
                pending.append([self.branch(), self.rnd.randrange(1, 5)])
            row = self.rnd.choice(self.pool)
            for _ in range(50):
                w = self.operands(row)
                if not self.narrowed(w, row):
                    break
            else:
                continue
            if row.form in ("xamo", "xlr") or row.form in VMEM_FORMS:
                if not (row.name.startswith("sc_") and last_lr and self.rnd.random() < 0.7):
                    self.emit("addi t5, gp, %d" % self.aligned_offset(8, -1024, 1024))
            last_lr = row.name.startswith("lr_")
            if MASK_DEST.match(row.name):
                # The tail of a mask result is agnostic: start from all ones.
                self.emit("la t5, vones")
                self.emit("vl1re8.v v%d, (t5)" % ((w >> 7) & 31))
            if row.compressed and row.form in ("c_ld", "c_lw", "c_fld", "c_lbu", "c_lh", "c_flw"):
                self.emit("addi x%d, gp, %d" % (8 + ((w >> 7) & 7), self.aligned_offset(8, -1024, 1024)))
            if self.vector and self.rnd.random() < 0.03:
                self.emit("csrwi vstart, %d" % self.rnd.randrange(8))
            self.raw(row, w)
            if self.vector and is_vector(row):
                vcount += 1
                self.vdump()
            for p in pending:
                p[1] -= 1
            for p in [p for p in pending if p[1] <= 0]:
                self.out.append("%s:" % p[0])
                pending.remove(p)
        for p in pending:
            self.out.append("%s:" % p[0])

    def program(self):
        o = self.out
        o.append("# lockstep program: class %s, seed %d" % (self.cls, self.seed))
        o.append('  .section .text.init, "ax"')
        o.append("  .globl _start")
        o.append("_start:")
        self.emit("li t5, 1 << 42")  # mstatus.MDT: no trap taken yet
        self.emit("csrc mstatus, t5")
        self.emit("csrsi 0x744, 8")  # mnstatus.NMIE: traps may be taken
        self.emit("la t5, trap_handler")
        self.emit("csrw mtvec, t5")
        self.emit("li t5, 0x6600")  # mstatus.FS and VS: Dirty
        self.emit("csrs mstatus, t5")
        self.emit("la gp, lockstep_data + %d" % GP_OFFSET)
        self.emit("la sp, lockstep_data")
        self.emit("la t6, lockstep_vdump")
        self.emit("li tp, %d" % self.rnd.choice([-16, -8, 0, 8, 16]))
        self.emit("la t5, xinit")
        for r in range(1, 32):
            if r not in RESERVED_X:
                self.emit("ld x%d, %d(t5)" % (r, 8 * r))
        self.emit("la t5, finit")
        for r in range(32):
            self.emit("fld f%d, %d(t5)" % (r, 8 * r))
        self.emit("fsrmi x0, %d" % self.rnd.randrange(5))
        self.emit("csrwi fflags, 0")
        self.emit("vsetvli t5, x0, e8, m8, tu, mu")
        self.emit("la t5, vinit")
        for base in (0, 8, 16):
            self.emit("vl8re8.v v%d, (t5)" % base)
            self.emit("addi t5, t5, 128")
        self.emit("la t5, vindex")
        self.emit("vl8re8.v v24, (t5)")
        self.emit("csrwi vxrm, %d" % self.rnd.randrange(4))
        self.body()
        o.append("  .globl pass")
        o.append("pass:")
        self.emit("j pass")
        self.emit(".balign 4")
        o.append("trap_handler:  # resumes after the trapping instruction")
        self.emit("csrw mscratch, t6")
        self.emit("csrr t5, mepc")
        self.emit("lhu t6, 0(t5)")
        self.emit("andi t6, t6, 3")
        self.emit("addi t5, t5, 2")
        self.emit("addi t6, t6, -3")
        self.emit("bnez t6, 1f")
        self.emit("addi t5, t5, 2")
        o.append("1:")
        self.emit("csrw mepc, t5")
        self.emit("csrr t6, mscratch")
        self.emit("mret")
        o.append("  .data")
        o.append("  .balign 64")

        def table(name, words):
            o.append("%s:" % name)
            for v in words:
                o.append("  .dword 0x%016x" % v)

        table("xinit", self.data_words(32))
        table("finit", self.data_words(32))
        table("vinit", self.data_words(48))
        table("vones", [0xffffffffffffffff] * 2)
        table("vindex", [self.rnd.randrange(32) * 8 for _ in range(16)])
        o.append("  .balign 4096")
        o.append("  .globl lockstep_data")
        table("lockstep_data", self.data_words(DATA_BYTES // 8))
        o.append("  .globl lockstep_vdump")
        o.append("lockstep_vdump:")
        o.append("  .zero 512")
        return "\n".join(o) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--table")
    ap.add_argument("--class", dest="cls")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=300)
    ap.add_argument("-o", dest="out")
    ap.add_argument("--list-classes", action="store_true")
    a = ap.parse_args()
    if a.list_classes:
        print(" ".join(CLASSES))
        return 0
    if not a.table or not a.cls or not a.out:
        ap.error("--table, --class and -o are required")
    if a.cls not in CLASSES:
        ap.error("unknown class %s (one of %s)" % (a.cls, ", ".join(CLASSES)))
    g = Gen(read_table(a.table), a.cls, a.seed, a.count)
    text = g.program()
    with open(a.out, "w") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
