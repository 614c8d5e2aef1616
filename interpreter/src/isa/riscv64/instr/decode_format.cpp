// Operand decoders, 32-bit format decoders and the trace text of the
// one-instruction tables.
#include <cstdio>
#include <cstring>

#include "decode_internal.h"

#ifdef CONFIG_DEBUG
// decode_leaf writes each instruction's trace text into this buffer; snprintf cuts anything past
// its 200 bytes.
char log_asmbuf[200];
char log_bytebuf[80];
#endif
// Scratch cell that decode_op_r makes the destination of register 0. A handler's write to x0
// therefore lands here and never in the register file.
rtlreg_t zero_null;

// Indexed by a 5-bit register field, so every index passed in must be below 32; decode_op_r,
// operand_mem_text and operand_paren_text all index it directly.
const char *const regsl[32] = {"$0", "ra", "sp", "gp", "tp",  "t0",  "t1", "t2", "s0", "s1", "a0",
                               "a1", "a2", "a3", "a4", "a5",  "a6",  "a7", "s2", "s3", "s4", "s5",
                               "s6", "s7", "s8", "s9", "s10", "s11", "t3", "t4", "t5", "t6"};
const char *const fpregsl[32] = {"ft0", "ft1", "ft2",  "ft3",  "ft4", "ft5", "ft6",  "ft7",
                                 "fs0", "fs1", "fa0",  "fa1",  "fa2", "fa3", "fa4",  "fa5",
                                 "fa6", "fa7", "fs2",  "fs3",  "fs4", "fs5", "fs6",  "fs7",
                                 "fs8", "fs9", "fs10", "fs11", "ft8", "ft9", "ft10", "ft11"};
const char *const vregsl[32] = {"v0 ", "v1 ", "v2 ", "v3 ", "v4 ", "v5 ", "v6 ", "v7 ",
                                "v8 ", "v9 ", "v10", "v11", "v12", "v13", "v14", "v15",
                                "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23",
                                "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31"};

// ---- operand decoders -------------------------------------------------------

void operand_set_text(Operand *op, const char *text) {
#ifdef CONFIG_DEBUG
  // The "%s" format copies the text as it is, without reading it as a format, and truncates it to
  // OP_STR_SIZE.
  snprintf(op->str, OP_STR_SIZE, "%s", text);
#else
  (void)op, (void)text;
#endif
}

// Only a destination of register 0 (is_read false, val 0) is sent to zero_null. A read of register
// 0, including the store source that decode_S marks as read, uses the real cell. For example, addi
// x0,x1,5 gets dest.preg == &zero_null.
void decode_op_r(Decode *, Operand *op, word_t val, bool is_read) {
  // Cleared on every register decode, so whatever the previous handler wrote into the scratch cell
  // is 0 again before the next one runs.
  zero_null = 0;
  op->preg = (!is_read && val == 0) ? &zero_null : gpr_cell(val);
  op->reg = val;
  operand_set_text(op, regsl[val]);
}

// Unlike decode_op_r, there is no register-0 special case here, and the flag is ignored.
void decode_op_fr(Decode *, Operand *op, word_t val, bool) {
  op->preg = fpr_cell(val);
  op->reg = val;
  operand_set_text(op, fpregsl[val]);
}

// The bool picks only the text format, never the value. The value is stored unchanged and printed
// as signed decimal or as hex of the same bits; for example, -4 prints "-4" or
// "0xfffffffffffffffc".
void decode_op_i(Decode *, Operand *op, word_t val, bool hex) {
  op->imm = val;
#ifdef CONFIG_DEBUG
  snprintf(op->str, OP_STR_SIZE, hex ? "0x%lx" : "%ld", (long)val);
#else
  (void)hex;
#endif
}

// Only the text changes; imm and preg keep what the earlier decoders set. For example, imm 8 with
// reg 2 gives "8(sp)".
void operand_mem_text(Operand *op, sword_t imm, uint32_t reg) {
#ifdef CONFIG_DEBUG
  snprintf(op->str, OP_STR_SIZE, "%ld(%s)", (long)imm, regsl[reg]);
#else
  (void)op, (void)imm, (void)reg;
#endif
}

void operand_paren_text(Operand *op, uint32_t reg) {
#ifdef CONFIG_DEBUG
  snprintf(op->str, OP_STR_SIZE, "(%s)", regsl[reg]);
#else
  (void)op, (void)reg;
#endif
}

// ---- 32-bit format decoders --------------------------------------------------

static inline uint32_t f_rd(Decode *s) { return s->isa.instr.r.rd; }
static inline uint32_t f_rs1(Decode *s) { return s->isa.instr.r.rs1; }
static inline uint32_t f_rs2(Decode *s) { return s->isa.instr.r.rs2; }
static inline sword_t imm_i(Decode *s) { return s->isa.instr.i.simm11_0; }
static inline sword_t imm_s(Decode *s) {
  // The upper seven bits are shifted over the low five. For example, simm11_5 = -1 and imm4_0 = 28
  // give (-32) | 28 = -4.
  return ((sword_t)s->isa.instr.s.simm11_5 << 5) | s->isa.instr.s.imm4_0;
}

void decode_I(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rd(s), false);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  decode_op_i(s, &s->src2, imm_i(s), false);
}

void decode_R(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rd(s), false);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  decode_op_r(s, &s->src2, f_rs2(s), true);
}

// The 20-bit field becomes bits 31..12 of the immediate, so field 0x12345 gives 0x12345000.
void decode_U(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rd(s), false);
  decode_op_i(s, &s->src1, (sword_t)s->isa.instr.u.simm31_12 << 12, true);
}

// For example, pc 0x80000000 with field 1 gives the value 0x80001000, while the text still shows
// 0x1000.
void decode_auipc(Decode *s, int width) {
  decode_U(s, width);
  s->src1.imm += s->pc;  // the text keeps the immediate without pc
}

void decode_J(Decode *s, int) {
  const auto &j = s->isa.instr.j;
  // The scattered J fields are reassembled with bit 0 always zero. For example, imm10_1 = 2 with
  // the others 0 gives offset 4, and the operand is the absolute target pc+4.
  sword_t offset =
      ((sword_t)j.simm20 << 20) | (j.imm19_12 << 12) | (j.imm11 << 11) | (j.imm10_1 << 1);
  decode_op_r(s, &s->dest, f_rd(s), false);
  decode_op_i(s, &s->src1, s->pc + offset, true);
}

// The branch target takes the dest slot as an immediate, and the two compared registers go in src1
// and src2. For example, imm4_1 = 4 gives offset 8.
void decode_B(Decode *s, int) {
  const auto &b = s->isa.instr.b;
  sword_t offset = ((sword_t)b.simm12 << 12) | (b.imm11 << 11) | (b.imm10_5 << 5) | (b.imm4_1 << 1);
  decode_op_i(s, &s->dest, s->pc + offset, true);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  decode_op_r(s, &s->src2, f_rs2(s), true);
}

void decode_S(Decode *s, int) {
  // The store's data register sits in dest and is decoded as a read, so an rs2 of 0 uses the real
  // register cell and not zero_null.
  decode_op_r(s, &s->dest, f_rs2(s), true);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  decode_op_i(s, &s->src2, imm_s(s), false);
}

// After decode_I, src2 still carries the offset as a value; only src1's text is rewritten to
// "imm(rs1)".
void decode_load(Decode *s, int width) {
  decode_I(s, width);
  operand_mem_text(&s->src1, imm_i(s), f_rs1(s));
}

void decode_store(Decode *s, int width) {
  decode_S(s, width);
  operand_mem_text(&s->src1, imm_s(s), f_rs1(s));
}

void decode_fload(Decode *s, int) {
  decode_op_fr(s, &s->dest, f_rd(s), false);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  // This must follow decode_op_r, whose register-name text it replaces.
  operand_mem_text(&s->src1, imm_i(s), f_rs1(s));
  decode_op_i(s, &s->src2, imm_i(s), false);
}

void decode_fstore(Decode *s, int) {
  decode_op_fr(s, &s->dest, f_rs2(s), true);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  operand_mem_text(&s->src1, imm_s(s), f_rs1(s));
  decode_op_i(s, &s->src2, imm_s(s), false);
}

void decode_fr(Decode *s, int) {
  decode_op_fr(s, &s->dest, f_rd(s), false);
  decode_op_fr(s, &s->src1, f_rs1(s), true);
  decode_op_fr(s, &s->src2, f_rs2(s), true);
}

// Decodes like decode_fr; the rs3 field is left for the handler to read from the instruction.
void decode_R4(Decode *s, int width) { decode_fr(s, width); }

void decode_fr2r(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rd(s), false);
  decode_op_fr(s, &s->src1, f_rs1(s), true);
  decode_op_fr(s, &s->src2, f_rs2(s), true);
}

void decode_r2fr(Decode *s, int) {
  decode_op_fr(s, &s->dest, f_rd(s), false);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  decode_op_r(s, &s->src2, f_rs2(s), true);
}

static void decode_csr_number(Decode *s) {
  uint32_t csr = s->isa.instr.csr.csr;
  // The CSR number goes into src2, and decode_leaf's last template prints src2 before src1.
  s->src2.imm = csr;
#ifdef CONFIG_DEBUG
  snprintf(s->src2.str, OP_STR_SIZE, "csr_0x%x", csr);
#endif
}

void decode_csr(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rd(s), false);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  decode_csr_number(s);
}

void decode_csri(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rd(s), false);
  // The rs1 field itself becomes the immediate in src1, printed in hex, and no register is read.
  decode_op_i(s, &s->src1, f_rs1(s), true);
  decode_csr_number(s);
}

void decode_hlv(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rd(s), false);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  operand_paren_text(&s->src1, f_rs1(s));
}

void decode_hsv(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rs2(s), true);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  operand_paren_text(&s->src1, f_rs1(s));
}

void decode_OP_V(Decode *s, int) {
  decode_op_r(s, &s->dest, f_rd(s), false);
  decode_op_r(s, &s->src1, f_rs1(s), true);
  decode_op_r(s, &s->src2, f_rs2(s), true);
  // The value of funct3 chooses how src1 and src2 are read: vector-vector, vector-immediate,
  // vector-scalar or vector-float.
  switch (s->isa.instr.v_opv.v_funct3) {
    case 0:
    case 1:
    case 2: s->src_vmode = SRC_VV; break;
    case 3: s->src_vmode = SRC_VI; break;
    case 4:
    case 6: s->src_vmode = SRC_VX; break;
    case 5: s->src_vmode = SRC_VF; break;
    default: break;  // OPCFG leaves the form alone
  }
  // Bits 5..3 of vtype select the element width, which is kept in bytes, so 2 gives 4.
  s->v_width = 1 << BITS(decode_vtype(), 5, 3);
  s->vm = s->isa.instr.v_opv.v_vm;
}

void decode_aes64ks1i(Decode *s, int width) {
  decode_I(s, width);
  decode_op_i(s, &s->src2, BITS(get_instr(s), 23, 20), false);
}

void decode_empty(Decode *, int) {}

// ---- trace text ----------------------------------------------------------

namespace {
// Each list entry expands to "+1", so each start value is the running count of the lists before
// it. For example, 3 nullary and 5 unary entries give kBinaryStart = 8. The exec ids must be
// ordered nullary, unary, binary, ternary, then CSR.
#define COUNT_ONE(name) +1
constexpr int kUnaryStart = 0 INSTR_NULLARY(COUNT_ONE);
constexpr int kBinaryStart = kUnaryStart INSTR_UNARY(COUNT_ONE);
constexpr int kTernaryStart = kBinaryStart INSTR_BINARY(COUNT_ONE);
constexpr int kCsrStart = kTernaryStart INSTR_TERNARY(COUNT_ONE);
#undef COUNT_ONE
}  // namespace

// The id's range picks how many operands are printed; in every build the id is returned unchanged.
int decode_leaf(Decode *s, int id) {
#ifdef CONFIG_DEBUG
  const char *name = g_exec_name[id];
  const size_t n = sizeof(log_asmbuf);
  if (id < kUnaryStart) {
    snprintf(log_asmbuf, n, "%-8s %c", name, ' ');
  } else if (id < kBinaryStart) {
    snprintf(log_asmbuf, n, "%-8s %c %s", name, ' ', s->dest.str);
  } else if (id < kTernaryStart) {
    snprintf(log_asmbuf, n, "%-8s %c %s,%s", name, ' ', s->dest.str, s->src1.str);
  } else if (id < kCsrStart) {
    snprintf(log_asmbuf, n, "%-8s %c %s,%s,%s", name, ' ', s->dest.str, s->src1.str, s->src2.str);
  } else {
    // CSR instructions print the CSR number (src2) between the destination and the source register
    // or immediate.
    snprintf(log_asmbuf, n, "%-8s %c %s,%s,%s", name, ' ', s->dest.str, s->src2.str, s->src1.str);
  }
#else
  (void)s;
#endif
  return id;
}
