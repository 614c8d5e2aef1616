// Every 16-bit word against a small model of the compressed encodings.
//
// The model follows the compressed-instruction tables of the ISA manual: the
// immediates are assembled from the manual's bit-scatter notation (for
// example "5:4|9:6|2|3" for the bits 12:5 of C.ADDI4SPN) and each
// instruction names the handler and the operands of its expansion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decode_support.h"

namespace {

// Right-aligned bits hi..lo: bits(0x852e, 1, 0) is 2, quadrant 2.
uint32_t bits(uint32_t w, int hi, int lo) { return (w >> lo) & ((1u << (hi - lo + 1)) - 1); }

// Places instruction bits hi, hi-1, ... into the immediate bits that the
// manual's notation lists, most significant instruction bit first.
uint64_t scatter(uint32_t w, int hi, const char *layout) {
  uint64_t imm = 0;
  int pos = hi;
  const char *p = layout;
  while (*p) {
    // A group is one bit or an a:b range, walked from a toward b in either direction while the
    // instruction bit counts down; for "5:4|9:6|2|3" at 12, bits 12,11 go to 5,4, bits 10..7 go to
    // 9..6, bit 6 goes to 2 and bit 5 goes to 3.
    int a = strtol(p, const_cast<char **>(&p), 10), b = a;
    if (*p == ':') b = strtol(p + 1, const_cast<char **>(&p), 10);
    for (int i = a; a >= b ? i >= b : i <= b; a >= b ? i-- : i++) {
      imm |= (uint64_t)((w >> pos) & 1) << i;
      pos--;
    }
    if (*p == '|') p++;
  }
  return imm;
}

// sext(0x3f, 6) is -1 and sext(0x1f, 6) is 31.
int64_t sext(uint64_t v, int len) { return (int64_t)(v << (64 - len)) >> (64 - len); }

struct Opnd {
  // Any leaves the operand unchecked; Zero expects the x0 sink instead of a register pointer.
  enum Kind { Any, X, Zero, F, Imm } kind = Any;
  uint64_t v = 0;
};
Opnd X(uint32_t n) { return {Opnd::X, n}; }
Opnd F(uint32_t n) { return {Opnd::F, n}; }
Opnd Imm(uint64_t v) { return {Opnd::Imm, v}; }
// A destination x0 must be the sink, while X(0) as a source must point at the real register.
Opnd Wr(uint32_t n) { return n == 0 ? Opnd{Opnd::Zero, 0} : X(n); }  // written register

struct Expect {
  // Set when decode must throw illegal instruction instead of returning a handler.
  bool illegal_at_decode = false;
  std::string name;
  Opnd d, s1, s2;
};

struct Mode {
  bool fs_on;
  bool translate;
};

Expect model(uint32_t w, Mode m, uint64_t pc) {
  Expect e;
  auto mem = [&](const char *name) { return std::string(name) + (m.translate ? "_mmu" : ""); };
  // With FP off, FP loads and stores still decode, to rt_inv, which raises illegal instruction
  // only when executed.
  auto fp_mem = [&](const char *name) { return m.fs_on ? mem(name) : std::string("rt_inv"); };
  auto ii = [&] { e.illegal_at_decode = true; return e; };
  auto set = [&](std::string name, Opnd d, Opnd s1, Opnd s2) {
    e.name = name; e.d = d; e.s1 = s1; e.s2 = s2;
    return e;
  };
  const uint32_t q = bits(w, 1, 0), f3 = bits(w, 15, 13);
  const uint32_t rd = bits(w, 11, 7), rs2 = bits(w, 6, 2);
  const uint32_t rdp = 8 + bits(w, 4, 2), rs1p = 8 + bits(w, 9, 7);
  const int64_t imm6 = sext(scatter(w, 12, "5") | scatter(w, 6, "4:0"), 6);
  const uint64_t uimm6 = scatter(w, 12, "5") | scatter(w, 6, "4:0");
  const uint64_t off_w = scatter(w, 12, "5:3") | scatter(w, 6, "2|6");
  const uint64_t off_d = scatter(w, 12, "5:3") | scatter(w, 6, "7:6");

  if (q == 0) {
    // Bits 15:5 all zero, the all-zero word included, give inv; f3 4 falls through to the Zcb
    // table.
    if (bits(w, 15, 5) == 0) return set("inv", {}, {}, {});
    switch (f3) {
      case 0: return set("addi", X(rdp), X(2), Imm(scatter(w, 12, "5:4|9:6|2|3")));
      case 1: return set(fp_mem("fld"), F(rdp), X(rs1p), Imm(off_d));
      case 2: return set(mem("lw"), X(rdp), X(rs1p), Imm(off_w));
      case 3: return set(mem("ld"), X(rdp), X(rs1p), Imm(off_d));
      case 5: return set(fp_mem("fsd"), F(rdp), X(rs1p), Imm(off_d));
      case 6: return set(mem("sw"), X(rdp), X(rs1p), Imm(off_w));
      case 7: return set(mem("sd"), X(rdp), X(rs1p), Imm(off_d));
    }
    // Zcb
    const uint64_t off_b = scatter(w, 6, "0|1"), off_h = scatter(w, 5, "1");
    switch (bits(w, 15, 10)) {
      case 0b100000: return set(mem("lbu"), X(rdp), X(rs1p), Imm(off_b));
      // Bit 6 picks lh over lhu; a halfword store with bit 6 set ends at inv.
      case 0b100001: return set(mem(bits(w, 6, 6) ? "lh" : "lhu"), X(rdp), X(rs1p), Imm(off_h));
      case 0b100010: return set(mem("sb"), X(rdp), X(rs1p), Imm(off_b));
      case 0b100011:
        if (bits(w, 6, 6) == 0) return set(mem("sh"), X(rdp), X(rs1p), Imm(off_h));
        break;
    }
    return set("inv", {}, {}, {});
  }

  if (q == 1) {
    switch (f3) {
      case 0: {
        // Steps of +1 and -1 get their own handlers.
        const char *name = imm6 == 1 ? "p_inc" : imm6 == -1 ? "p_dec" : "c_addi";
        return set(name, Wr(rd), X(rd), Imm(imm6));
      }
      case 1:
        // Here rd 0 is the inv handler, not an exception at decode.
        if (rd == 0) return set("inv", {}, {}, {});
        return set("c_addiw", X(rd), X(rd), Imm(imm6));
      case 2: {
        const char *name = imm6 == 0 ? "p_li_0" : imm6 == 1 ? "p_li_1" : "c_li";
        return set(name, Wr(rd), X(0), Imm(imm6));
      }
      case 3: {
        // rd 2 adjusts the stack pointer by a 10-bit immediate; zero must raise at decode.
        if (rd == 2) {
          int64_t nzimm = sext(scatter(w, 12, "9") | scatter(w, 6, "4|6|8:7|5"), 10);
          if (nzimm == 0) return ii();
          return set("c_addi", X(2), X(2), Imm(nzimm));
        }
        if (bits(w, 12, 12) == 0 && rs2 == 0 && rd % 2 == 1 && rd < 16) {
          return set("c_mop", {}, {}, {});
        }
        int64_t nzimm = sext(scatter(w, 12, "17") | scatter(w, 6, "16:12"), 18);
        if (nzimm == 0) return ii();
        // src1 holds the value already in bits 17:12 and src2 the raw 6-bit field; a zero value
        // raises at decode, even when rd is 0.
        return set("lui", Wr(rd), Imm(nzimm), Imm(imm6));
      }
      case 4: {
        switch (bits(w, 11, 10)) {
          case 0: return set("c_srli", X(rs1p), X(rs1p), Imm(uimm6));
          case 1: return set("c_srai", X(rs1p), X(rs1p), Imm(uimm6));
          case 2: return set("c_andi", X(rs1p), X(rs1p), Imm(imm6));
        }
        // rs2' shares bits 4:2 with rdp.
        const uint32_t rs2p = rdp;
        if (bits(w, 12, 12) == 0) {
          static const char *ops[] = {"c_sub", "c_xor", "c_or", "c_and"};
          return set(ops[bits(w, 6, 5)], X(rs1p), X(rs1p), X(rs2p));
        }
        // Bits 6:5 pick subw, addw or mul; value 3 selects the unary group by bits 4:2, whose
        // codes 6 and 7 are inv.
        if (bits(w, 6, 5) != 3) {
          static const char *ops[] = {"c_subw", "c_addw", "c_mul"};
          return set(ops[bits(w, 6, 5)], X(rs1p), X(rs1p), X(rs2p));
        }
        static const char *unary[] = {"c_zext_b", "c_sext_b", "c_zext_h", "c_sext_h",
                                      "c_zext_w", "c_not", "inv", "inv"};
        return set(unary[bits(w, 4, 2)], X(rs1p), X(rs1p), {});
      }
      case 5:
        return set("c_j", {}, Imm(pc + sext(scatter(w, 12, "11|4|9:8|10|6|7|3:1|5"), 12)), {});
      default: {
        // f3 6 and 7 are branches: target in dest and jnpc, rs1' in src1, x0 in src2.
        int64_t off = sext(scatter(w, 12, "8|4:3") | scatter(w, 6, "7:6|2:1|5"), 9);
        return set(f3 == 6 ? "c_beqz" : "c_bnez", Imm(pc + off), X(rs1p), X(0));
      }
    }
  }

  // quadrant 2
  switch (f3) {
    case 0: return set("c_slli", Wr(rd), X(rd), Imm(uimm6));
    case 1:
      return set(fp_mem("fld"), F(rd), X(2), Imm(scatter(w, 12, "5") | scatter(w, 6, "4:3|8:6")));
    case 2:
      if (rd == 0) return ii();
      return set(mem("lw"), X(rd), X(2), Imm(scatter(w, 12, "5") | scatter(w, 6, "4:2|7:6")));
    case 3:
      if (rd == 0) return ii();
      return set(mem("ld"), X(rd), X(2), Imm(scatter(w, 12, "5") | scatter(w, 6, "4:3|8:6")));
    case 4:
      if (bits(w, 12, 12) == 0) {
        // rs2 0 is a register jump (rd 0 raises, rd 1 is p_ret); otherwise a move checked as rs2
        // plus x0.
        if (rs2 == 0) {
          if (rd == 0) return ii();
          return set(rd == 1 ? "p_ret" : "c_jr", {}, X(rd), {});
        }
        return set("c_mv", Wr(rd), X(rs2), X(0));
      }
      if (rd == 0 && rs2 == 0) return set("c_ebreak", {}, {}, {});
      // Links into x1; rd 1 uses the plain jalr handler.
      if (rs2 == 0) return set(rd == 1 ? "jalr" : "c_jalr", X(1), X(rd), Imm(0));
      return set("c_add", Wr(rd), X(rd), X(rs2));
    // Stores give their data register in dest.
    case 5: return set(fp_mem("fsd"), F(rs2), X(2), Imm(scatter(w, 12, "5:3|8:6")));
    case 6: return set(mem("sw"), X(rs2), X(2), Imm(scatter(w, 12, "5:2|7:6")));
    default: return set(mem("sd"), X(rs2), X(2), Imm(scatter(w, 12, "5:3|8:6")));
  }
}

::testing::AssertionResult operand_is(const Operand &op, const Opnd &want) {
  // Returns an AssertionResult, so a failure says what was found.
  switch (want.kind) {
    case Opnd::Any: return ::testing::AssertionSuccess();
    case Opnd::Zero:
      if (op.preg == &zero_null) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "not the x0 sink";
    case Opnd::X:
      if (op.preg == &cpu.gpr[want.v]._64 && op.reg == want.v) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "not integer register " << want.v << " (reg " << int(op.reg) << ")";
    case Opnd::F:
      if (op.preg == &cpu.fpr[want.v]._64 && op.reg == want.v) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "not FP register " << want.v;
    case Opnd::Imm:
      if (op.imm == want.v) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "immediate " << (int64_t)op.imm << ", want " << (int64_t)want.v;
  }
  return ::testing::AssertionFailure();
}

uint8_t expected_type(const std::string &name) {
  if (name == "c_j") return INSTR_TYPE_J;
  if (name == "c_beqz" || name == "c_bnez") return INSTR_TYPE_B;
  if (name == "c_jr" || name == "c_jalr" || name == "jalr" || name == "p_ret" || name == "c_ebreak")
    return INSTR_TYPE_I;
  return INSTR_TYPE_N;
}

void sweep(Mode m) {
  fake::HartState st;
  st.fs_on = m.fs_on;
  st.translate = m.translate;
  fake::set_state(st);
  fake::map(fake::kPc, 2);
  int failures = 0;
  // HasFailure stays true for the rest of the test once any check fails, so after the first bad
  // word failures grows every word and the sweep stops about 20 words later.
  for (uint32_t w = 0; w < 0x10000 && failures < 20; w++) {
    // Low bits 11 mark a 32-bit encoding.
    if ((w & 3) == 3) continue;
    SCOPED_TRACE(::testing::Message() << "word 0x" << std::hex << w);
    Expect e = model(w, m, fake::kPc);
    Decode s{};
    strcpy(log_asmbuf, "<previous>");
    int id;
    try {
      // Only two bytes are mapped, so any wider fetch faults with cause 1 instead of the expected
      // 2.
      id = fake::decode_at(&s, fake::kPc, w, 2);
    } catch (const GuestTrap &t) {
      EXPECT_TRUE(e.illegal_at_decode) << "unexpected exception " << t.cause;
      EXPECT_EQ(t.cause, 2);
      EXPECT_STREQ(log_asmbuf, "<previous>");
      failures += ::testing::Test::HasFailure();
      continue;
    }
    EXPECT_FALSE(e.illegal_at_decode) << "decoded to " << g_exec_name[id];
    EXPECT_EQ(g_exec_name[id], e.name);
    EXPECT_TRUE(operand_is(s.dest, e.d)) << "dest";
    EXPECT_TRUE(operand_is(s.src1, e.s1)) << "src1";
    EXPECT_TRUE(operand_is(s.src2, e.s2)) << "src2";
    EXPECT_EQ(s.snpc, fake::kPc + 2);
    EXPECT_EQ(s.isa.instr.val, w);
    EXPECT_EQ(s.type, expected_type(e.name));
    // The model holds the target in s1 for c_j and in d for branches; jnpc must equal it.
    if (e.name == "c_j") {
      EXPECT_EQ(s.jnpc, e.s1.v);
    }
    if (e.name == "c_beqz" || e.name == "c_bnez") {
      EXPECT_EQ(s.jnpc, e.d.v);
    }
    failures += ::testing::Test::HasFailure();
  }
}

TEST(DecodeCompressed, EveryWordWithFpOnAndDirectAccess) { sweep({true, false}); }
TEST(DecodeCompressed, EveryWordWithFpOffAndTranslation) { sweep({false, true}); }

TEST(DecodeCompressed, TraceText) {
  fake::set_state({});
  fake::map(fake::kPc, 2);
  struct Case {
    uint16_t word;
    const char *text;
  } cases[] = {
      {0x0000, "inv       "},                 // all-zero word
      {0x0001, "c_addi     $0,$0,0"},         // c.nop
      {0x0505, "p_inc      a0,a0,1"},         // c.addi a0, 1
      {0x4501, "p_li_0     a0"},              // c.li a0, 0
      {0x852e, "c_mv       a0,a1"},           // c.mv a0, a1
      {0x4188, "lw         a0,a1"},           // c.lw a0, 0(a1): base register alone
      {0x8082, "p_ret     "},                 // c.jr ra
      {0x6505, "lui        a0,a0"},           // c.lui a0, 1: the source shows rd
      {0x9d71, "c_zext_w   a0,a0"},           // c.zext.w a0
  };
  for (const Case &c : cases) {
    Decode s{};
    fake::decode_at(&s, fake::kPc, c.word, 2);
    EXPECT_STREQ(log_asmbuf, c.text) << std::hex << c.word;
  }
}

}  // namespace
