// The disassembler: text layout, chain order and lookup, the operand
// printers' corner values, the pseudo-instruction and narrowed forms of the
// instruction table, the name-only fallback and the name tables.
//
// Expected texts are worked out by hand from the instruction encodings.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "disasm/disasm.h"
#include "riscv/isa_parser.h"

namespace {

// Encoders for the test words (field placement of the base formats).
uint32_t r_type(uint32_t op, uint32_t f3, uint32_t f7, uint32_t rd, uint32_t rs1, uint32_t rs2) {
  return f7 << 25 | rs2 << 20 | rs1 << 15 | f3 << 12 | rd << 7 | op;
}
uint32_t i_type(uint32_t op, uint32_t f3, uint32_t rd, uint32_t rs1, int32_t imm) {
  return static_cast<uint32_t>(imm & 0xfff) << 20 | rs1 << 15 | f3 << 12 | rd << 7 | op;
}
uint32_t b_type(uint32_t f3, uint32_t rs1, uint32_t rs2, int32_t off) {
  uint32_t o = static_cast<uint32_t>(off);
  return (o >> 12 & 1) << 31 | (o >> 5 & 0x3f) << 25 | rs2 << 20 | rs1 << 15 | f3 << 12 |
         (o >> 1 & 0xf) << 8 | (o >> 11 & 1) << 7 | 0x63;
}
uint32_t j_type(uint32_t rd, int32_t off) {
  uint32_t o = static_cast<uint32_t>(off);
  return (o >> 20 & 1) << 31 | (o >> 1 & 0x3ff) << 21 | (o >> 11 & 1) << 20 | (o >> 12 & 0xff) << 12 |
         rd << 7 | 0x6f;
}

enum : uint32_t { ZERO = 0, RA = 1, SP = 2, T0 = 5, S0 = 8, A0 = 10, A1 = 11, A2 = 12 };

struct Dasm {
  explicit Dasm(const char* isa) : parser(isa, "MSU"), d(&parser) {}
  std::string operator()(uint64_t bits) const { return d.disassemble(insn_t(bits)); }
  isa_parser_t parser;
  disassembler_t d;
};

const Dasm& rv64() {
  static Dasm d("rv64gc_zba_zbb_zbkb_zcb_zicond");
  return d;
}

// A printer with a fixed text, for the layout tests.
struct fixed_arg : arg_t {
  explicit fixed_arg(std::string t) : text(std::move(t)) {}
  std::string to_string(insn_t) const override { return text; }
  std::string text;
};

TEST(DisasmText, NameAndBlanks) {
  fixed_arg a("a"), b("b"), empty("");
  EXPECT_EQ(disasm_insn_t("sfence_vma", 0, 0, {&a, &b}).to_string(0), "sfence.vma a, b");
  EXPECT_EQ(disasm_insn_t("add", 0, 0, {&a}).to_string(0), "add     a");
  EXPECT_EQ(disasm_insn_t("vadd_vv", 0, 0, {&a}).to_string(0), "vadd.vv a");
  EXPECT_EQ(disasm_insn_t("mret", 0, 0, {}).to_string(0), "mret");
  // An optional operand that prints nothing leaves with its separator; one
  // that prints text gets its separator like any other.
  EXPECT_EQ(disasm_insn_t("x", 0, 0, {&a, &b, nullptr, &empty}).to_string(0), "x       a, b");
  EXPECT_EQ(disasm_insn_t("x", 0, 0, {&a, nullptr, &b}).to_string(0), "x       a, b");
  // The optional mark covers one entry only; a plain empty operand keeps
  // its separator.
  EXPECT_EQ(disasm_insn_t("x", 0, 0, {&a, nullptr, &empty, &empty}).to_string(0), "x       a, ");
  EXPECT_EQ(disasm_insn_t("x", 0, 0, {&a, &empty, &b}).to_string(0), "x       a, , b");
}

TEST(DisasmChains, OrderAndProbes) {
  Dasm d("rv64gc");
  const uint32_t add = r_type(0x33, 0, 0, A0, A0, A1);
  EXPECT_EQ(d(add), "add     a0, a0, a1");
  // Bits above bit 31 take no part.
  EXPECT_EQ(d(add | 0xffff'0000'0000ull), "add     a0, a0, a1");
  // A description added after construction wins, the latest first.
  d.d.add_insn(new disasm_insn_t("first_ext", add, 0xffffffff, {}));
  EXPECT_EQ(d(add), "first.ext");
  d.d.add_insn(new disasm_insn_t("second_ext", add, 0xffffffff, {}));
  EXPECT_EQ(d(add), "second.ext");
  EXPECT_EQ(d(r_type(0x33, 0, 0, A0, A0, A2)), "add     a0, a0, a2");
  // A description in chain 255 (mask fixing neither the opcode nor funct3
  // and quadrant) is found only where no hashed chain fits.
  d.d.add_insn(new disasm_insn_t("anything", 0, 0, {}));
  EXPECT_EQ(d(r_type(0x33, 0, 0, A0, A0, A2)), "add     a0, a0, a2");
  EXPECT_EQ(d(0xffffffff), "anything");
  EXPECT_EQ(d.d.lookup(insn_t(0xffffffff))->get_mask(), 0u);
  EXPECT_EQ(d.d.probe_once(insn_t(add), 255)->get_mask(), 0u);
}

TEST(DisasmChains, UnknownWord) {
  EXPECT_EQ(rv64()(0xffffffff), "unknown");
  EXPECT_EQ(rv64().d.lookup(insn_t(0xffffffff)), nullptr);
}

TEST(DisasmTable, BasePseudoInstructions) {
  const auto& d = rv64();
  EXPECT_EQ(d(i_type(0x13, 0, ZERO, ZERO, 0)), "nop");
  EXPECT_EQ(d(i_type(0x13, 0, A0, ZERO, 0)), "li      a0, 0");
  EXPECT_EQ(d(i_type(0x13, 0, A0, ZERO, -7)), "li      a0, -7");
  EXPECT_EQ(d(i_type(0x13, 0, A0, A1, 0)), "mv      a0, a1");
  EXPECT_EQ(d(i_type(0x13, 0, A0, A1, -2048)), "addi    a0, a1, -2048");
  EXPECT_EQ(d(i_type(0x13, 3, A0, A1, 1)), "seqz    a0, a1");
  EXPECT_EQ(d(i_type(0x13, 4, A0, A1, -1)), "not     a0, a1");
  EXPECT_EQ(d(i_type(0x1b, 0, A0, A1, 0)), "sext.w  a0, a1");
  EXPECT_EQ(d(r_type(0x33, 3, 0, A0, ZERO, A1)), "snez    a0, a1");
  // csrrs a0, cycle, zero; csrrs zero, cycle, zero; csrrw zero, cycle, zero
  EXPECT_EQ(d(i_type(0x73, 2, A0, ZERO, 0xc00)), "csrr    a0, cycle");
  EXPECT_EQ(d(i_type(0x73, 2, ZERO, ZERO, 0xc00)), "csrr    zero, cycle");
  EXPECT_EQ(d(i_type(0x73, 1, ZERO, ZERO, 0xc00)), "unimp");
  EXPECT_EQ(d(i_type(0x73, 1, ZERO, A0, 0x300)), "csrw    mstatus, a0");
  EXPECT_EQ(d(i_type(0x73, 6, ZERO, 3, 0x300)), "csrsi   mstatus, 3");
  EXPECT_EQ(d(i_type(0x73, 3, A0, A1, 0x300)), "csrrc   a0, mstatus, a1");
  EXPECT_EQ(d(i_type(0x73, 2, A0, ZERO, 0)), "csrr    a0, unknown_000");
  EXPECT_EQ(d(i_type(0x73, 2, A0, ZERO, 0x7c0)), "csrr    a0, unknown_7c0");
  // jal with rd ra, rd zero and any other rd; jalr the same way.
  EXPECT_EQ(d(j_type(RA, 16)), "jal     pc + 0x10");
  EXPECT_EQ(d(j_type(ZERO, -8)), "j       pc - 0x8");
  EXPECT_EQ(d(j_type(A0, 0)), "jal     a0, pc + 0x0");
  EXPECT_EQ(d(i_type(0x67, 0, RA, A0, 0)), "jalr    a0");
  EXPECT_EQ(d(i_type(0x67, 0, ZERO, A0, 0)), "jr      a0");
  EXPECT_EQ(d(i_type(0x67, 0, ZERO, RA, 0)), "ret");
  EXPECT_EQ(d(i_type(0x67, 0, RA, A0, 4)), "jalr    ra, a0, 4");
  // Branches: one-register forms, offsets 0 and the most negative.
  EXPECT_EQ(d(b_type(0, A0, ZERO, 0)), "beqz    a0, pc + 0");
  EXPECT_EQ(d(b_type(5, A0, ZERO, 8)), "bgez    a0, pc + 8");
  EXPECT_EQ(d(b_type(1, A0, A1, -4096)), "bne     a0, a1, pc - 4096");
  EXPECT_EQ(d(b_type(7, A0, A1, -8)), "bgeu    a0, a1, pc - 8");
  // lui with the largest and the smallest immediate; loads and stores.
  EXPECT_EQ(d(0xfffff537), "lui     a0, 0xfffff");
  EXPECT_EQ(d(0x00000537), "lui     a0, 0x0");
  EXPECT_EQ(d(i_type(0x03, 2, A0, SP, -8)), "lw      a0, -8(sp)");
  // sw a1, 12(sp): S-type immediate split over bits 31..25 and 11..7
  EXPECT_EQ(d(0x00b12623), "sw      a1, 12(sp)");
  // fence rw,rw; fence with predecessor only; fence w alone; empty sets.
  EXPECT_EQ(d(0x0330000f), "fence   rw,rw");
  EXPECT_EQ(d(0x0800000f), "fence   i,");
  EXPECT_EQ(d(0x0010000f), "fence   w");
  EXPECT_EQ(d(0x0000000f), "fence   ");
  EXPECT_EQ(d(0x0100000f), "pause");
  EXPECT_EQ(d(0x00106013 | A0 << 15), "prefetch.r 0(a0)");
}

TEST(DisasmTable, BitManipulationForms) {
  const auto& d = rv64();
  // add.uw rd, rs1, zero prints zext.w; pack(w) rd, rs1, zero zext.h.
  EXPECT_EQ(d(r_type(0x3b, 0, 0x04, A0, A1, ZERO)), "zext.w  a0, a1");
  EXPECT_EQ(d(r_type(0x3b, 0, 0x04, A0, A1, A2)), "add.uw  a0, a1, a2");
  EXPECT_EQ(d(r_type(0x3b, 4, 0x04, A0, A1, ZERO)), "zext.h  a0, a1");
  EXPECT_EQ(d(0x6b805013 | A0 << 7 | A1 << 15), "rev8    a0, a1");
  EXPECT_EQ(d(0x28705013 | A0 << 7 | A1 << 15), "orc.b   a0, a1");
  EXPECT_EQ(d(0x68705013 | A0 << 7 | A1 << 15), "brev8   a0, a1");
  // The RV32 rev8 encoding is no rev8 on RV64.
  EXPECT_EQ(d(0x69805013), "grevi (args unknown)");
  Dasm d32("rv32imc_zbb_zbkb");
  EXPECT_EQ(d32(0x69805013 | A0 << 7 | A1 << 15), "rev8    a0, a1");
  EXPECT_EQ(d32(r_type(0x33, 4, 0x04, A0, A1, ZERO)), "zext.h  a0, a1");
  EXPECT_EQ(d(r_type(0x33, 5, 0x07, A0, A1, A2)), "czero.eqz a0, a1, a2");
}

TEST(DisasmTable, Compressed) {
  const auto& d = rv64();
  EXPECT_EQ(d(0x0000), "c.unimp");
  EXPECT_EQ(d(0x0001), "c.nop");
  EXPECT_EQ(d(0x0005), "c.addi  zero, 1");  // c.nop with a non-zero immediate
  EXPECT_EQ(d(0x9002), "c.ebreak");
  EXPECT_EQ(d(0x8082), "ret");
  EXPECT_EQ(d(0x8502), "c.jr    a0");
  EXPECT_EQ(d(0x9502), "c.jalr  a0");
  EXPECT_EQ(d(0x852e), "c.mv    a0, a1");
  EXPECT_EQ(d(0x952e), "c.add   a0, a1");
  EXPECT_EQ(d(0x1141), "c.addi  sp, -16");
  EXPECT_EQ(d(0x7179), "c.addi16sp sp, -48");
  EXPECT_EQ(d(0x0028), "c.addi4spn a0, sp, 8");
  EXPECT_EQ(d(0x557d), "c.li    a0, -1");
  EXPECT_EQ(d(0x757d), "c.lui   a0, 0xfffff");
  EXPECT_EQ(d(0x6505), "c.lui   a0, 0x1");
  EXPECT_EQ(d(0x6522), "c.ldsp  a0, 8(sp)");
  EXPECT_EQ(d(0xe42a), "c.sdsp  a0, 8(sp)");
  EXPECT_EQ(d(0x4188), "c.lw    a0, 0(a1)");
  EXPECT_EQ(d(0xc111), "c.beqz  a0, pc + 4");
  EXPECT_EQ(d(0xbff5), "c.j     pc - 4");
  EXPECT_EQ(d(0x0506), "c.slli  a0, 1");
  EXPECT_EQ(d(0x2001), "c.addiw zero, 0");
  Dasm d32("rv32imc");
  EXPECT_EQ(d32(0x2001), "c.jal   pc + 0");
  // Zcb
  EXPECT_EQ(d(0x9d61), "c.zext.b a0");
  EXPECT_EQ(d(0x81a8), "c.lbu   a0, 2(a1)");
  EXPECT_EQ(d(0x85a8), "c.lhu   a0, 2(a1)");
}

TEST(DisasmTable, PushPopAndTableJump) {
  // Without Zcmp the push encoding reads as the store it overlaps.
  EXPECT_EQ(rv64()(0xb8f6), "c.fsdsp ft9, 112(sp)");
  Dasm d64("rv64imac_zcmp_zcmt");
  Dasm d32("rv32imac_zcmp_zcmt");
  // cm.push {ra, s0-s11}, -(112 + 16) on RV64, -(64 + 16) on RV32
  EXPECT_EQ(d64(0xb8f6), "cm.push {ra, s0-s11}, -128");
  EXPECT_EQ(d32(0xb8f6), "cm.push {ra, s0-s11}, -80");
  EXPECT_EQ(d64(0xbe56), "cm.popret {ra, s0}, 32");
  EXPECT_EQ(d32(0xba46), "cm.pop  {ra}, 32");
  EXPECT_EQ(d64(0xbaa2), "cm.pop  {ra, s0-s5}, 64");
  EXPECT_EQ(d64(0xb83e), "cm.push unsupport rlist, -48");
  EXPECT_EQ(d64(0xac6a), "cm.mva01s s0, s2");
  // cm.jt for table indexes 0 to 31, cm.jalt from 32 on.
  EXPECT_EQ(d64(0xa07e), "cm.jt   31");
  EXPECT_EQ(d64(0xa082), "cm.jalt 32");
}

TEST(DisasmTable, Vector) {
  const auto& d = rv64();
  // vadd.vv v1, v2, v3 unmasked and masked
  EXPECT_EQ(d(0x022180d7), "vadd.vv v1, v2, v3");
  EXPECT_EQ(d(0x002180d7), "vadd.vv v1, v2, v3, v0.t");
  // vmerge.vvm always shows v0
  EXPECT_EQ(d(0x5c2180d7), "vmerge.vvm v1, v2, v3, v0");
  // vsetvli a0, a1, e32, m1, ta, ma; vtype with bit 30 (reserved): hex
  EXPECT_EQ(d(0x0d05f557), "vsetvli a0, a1, e32, m1, ta, ma");
  EXPECT_EQ(d(0x4d05f557), "vsetvli a0, a1, 0x4d0");
  EXPECT_EQ(d(0x1005f557), "vsetvli a0, a1, 0x100");
  // vsetivli a0, 5, e8, mf2, tu, mu: bit 30 belongs to the opcode here
  EXPECT_EQ(d(0xc072f557), "vsetivli a0, 5, e8, mf2, tu, mu");
  // e1024 and the reserved LMUL value 4 print as the fields say
  EXPECT_EQ(d(0x03c5f557), "vsetvli a0, a1, e1024, m, tu, mu");
  // vle8.v v1, (a0); with nf 1: vlseg2e8.v; with mew: vle128.v
  EXPECT_EQ(d(0x02050087), "vle8.v  v1, (a0)");
  EXPECT_EQ(d(0x22050087), "vlseg2e8.v v1, (a0)");
  EXPECT_EQ(d(0x12050087), "vle128.v v1, (a0)");
  EXPECT_EQ(d(0x0a5560a7), "vsse32.v v1, (a0), t0");
  EXPECT_EQ(d(0x62856087), "vl4re32.v v1, (a0)");
  // vror.vi with a 6-bit immediate (bit 26 is bit 5)
  EXPECT_EQ(Dasm("rv64gcv_zvbb")(0x562fb0d7), "vror.vi v1, v2, 63");
}

TEST(DisasmTable, ShadowStackAndMayBeOperations) {
  Dasm d("rv64gc_zimop_zcmop_zicfiss");
  EXPECT_EQ(d(0xce104073), "sspush  ra");
  EXPECT_EQ(d(0xce504073), "sspush  t0");
  EXPECT_EQ(d(0xcdc2c073), "sspopchk t0");
  EXPECT_EQ(d(0xcdc04573), "ssrdp   a0");
  EXPECT_EQ(d(0xcdc04073), "mop.r.28 zero, zero");
  EXPECT_EQ(d(0xce804073), "mop.rr.7 zero, zero, s0");
  EXPECT_EQ(d(0x6081), "c.sspush ra");
  EXPECT_EQ(d(0x6281), "c.sspopchk t0");
  EXPECT_EQ(d(0x6181), "c.mop.3");
  Dasm m("rv64gc_zimop_zcmop");
  EXPECT_EQ(m(0xce104073), "mop.rr.7 zero, zero, ra");
  EXPECT_EQ(m(0x6081), "c.mop.1");
  EXPECT_EQ(m(0x6281), "c.mop.5");
  EXPECT_EQ(m(0x81c04573 | A1 << 15), "mop.r.0 a0, a1");
  // Neither extension: the fallback pass names them.
  EXPECT_EQ(rv64()(0x6081), "c.sspush ra");
}

TEST(DisasmTable, NameOnlyAndFallbackPass) {
  const auto& d = rv64();
  // amocas.w: no pass describes Zacas
  EXPECT_EQ(d(0x28b5252f), "amocas.w (args unknown)");
  EXPECT_EQ(d(0x70200073), "mnret (args unknown)");
  EXPECT_EQ(Dasm("rv64gc_zfa")(0xc2859553), "fcvtmod.w.d (args unknown)");
  EXPECT_EQ(Dasm("rv64gc_zbkx")(r_type(0x33, 4, 0x14, A0, A1, A2)), "xperm8 (args unknown)");
  // RV32-only words on an RV64 hart
  EXPECT_EQ(d(0x2a000033), "aes32dsi (args unknown)");
  // the fallback ISA prints Zba on a hart without it
  EXPECT_EQ(Dasm("rv64imac")(r_type(0x33, 2, 0x10, A0, A1, A2)), "sh1add  a0, a1, a2");
  // M and Zmmul: the rows of M come first, same text
  EXPECT_EQ(Dasm("rv64imac_zmmul")(r_type(0x33, 0, 1, A0, A1, A2)), "mul     a0, a1, a2");
}

TEST(DisasmTable, FloatingPoint) {
  const auto& d = rv64();
  // fadd.d fa0, fa1, fa2 (rm dyn); fmadd.s ft0, ft1, ft2, ft3
  EXPECT_EQ(d(0x02c5f553), "fadd.d  fa0, fa1, fa2");
  EXPECT_EQ(d(0x18208043), "fmadd.s ft0, ft1, ft2, ft3");
  EXPECT_EQ(d(0xe2058553), "fmv.x.d a0, fa1");
  // fli.s fa0 with the constants 1 (min), 2 and 30 (inf)
  Dasm f("rv64gc_zfa_zfh");
  EXPECT_EQ(f(0xf0108553), "fli.s   fa0, min");
  EXPECT_EQ(f(0xf0110553), "fli.s   fa0, 1.52587890625e-05");
  EXPECT_EQ(f(0xf01f0553), "fli.s   fa0, inf");
  EXPECT_EQ(f(0xf41f8553), "fli.h   fa0, nan");
  // In integer registers
  Dasm x("rv64ima_zfinx");
  EXPECT_EQ(x(0x00c5f553), "fadd.s  a0, a1, a2");
}

TEST(DisasmNames, RegistersAndCsrs) {
  EXPECT_STREQ(xpr_name[0], "zero");
  EXPECT_STREQ(xpr_name[8], "s0");
  EXPECT_STREQ(fpr_name[31], "ft11");
  EXPECT_STREQ(vr_name[31], "v31");
  EXPECT_STREQ(csr_name(0), "unknown-csr");
  EXPECT_STREQ(csr_name(-1), "unknown-csr");
  EXPECT_STREQ(csr_name(0x001), "fflags");
  EXPECT_STREQ(csr_name(0x7b2), "dscratch0");
  EXPECT_STREQ(csr_name(0x3ef), "pmpaddr63");
  EXPECT_STREQ(csr_name(0x3f0), "unknown-csr");
  EXPECT_STREQ(csr_name(0x312), "unknown-csr");
  EXPECT_STREQ(csr_name(0xfb0), "mtopi");
  EXPECT_STREQ(csr_name(0xfb1), "unknown-csr");
  EXPECT_STREQ(csr_name(0x300), "mstatus");
  int named = 0;
  for (int n = 0; n < 0x1000; n++) named += strcmp(csr_name(n), "unknown-csr") != 0;
  EXPECT_EQ(named, 456);
}

}  // namespace
