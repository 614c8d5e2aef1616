// The operand printers: each is an object of its own unnamed class, made
// once for the whole program.
#include "disasm/args.h"

#include <cinttypes>
#include <cstdio>

namespace {

uint32_t bits(insn_t i) { return static_cast<uint32_t>(i.bits()); }

// Bits hi..lo of the instruction, right-aligned.
uint32_t x(insn_t i, int lo, int len) { return (bits(i) >> lo) & ((1u << len) - 1); }

int32_t sext(uint32_t v, int len) {
  return static_cast<int32_t>(v << (32 - len)) >> (32 - len);
}

// Instruction fields and immediates.
namespace f {
uint32_t rd(insn_t i) { return x(i, 7, 5); }
uint32_t rs1(insn_t i) { return x(i, 15, 5); }
uint32_t rs2(insn_t i) { return x(i, 20, 5); }
uint32_t rs3(insn_t i) { return x(i, 27, 5); }
uint32_t rvc_rs2(insn_t i) { return x(i, 2, 5); }
uint32_t rvc_rs1s(insn_t i) { return 8 + x(i, 7, 3); }
uint32_t rvc_rs2s(insn_t i) { return 8 + x(i, 2, 3); }

int32_t i_imm(insn_t i) { return sext(x(i, 20, 12), 12); }
int32_t s_imm(insn_t i) { return sext(x(i, 7, 5) | x(i, 25, 7) << 5, 12); }
int32_t b_imm(insn_t i) {
  return sext(x(i, 8, 4) << 1 | x(i, 25, 6) << 5 | x(i, 7, 1) << 11 | x(i, 31, 1) << 12, 13);
}
int32_t j_imm(insn_t i) {
  return sext(x(i, 21, 10) << 1 | x(i, 20, 1) << 11 | x(i, 12, 8) << 12 | x(i, 31, 1) << 20, 21);
}

int32_t rvc_imm(insn_t i) { return sext(x(i, 2, 5) | x(i, 12, 1) << 5, 6); }
uint32_t rvc_zimm(insn_t i) { return x(i, 2, 5) | x(i, 12, 1) << 5; }
uint32_t rvc_addi4spn_imm(insn_t i) {
  return x(i, 6, 1) << 2 | x(i, 5, 1) << 3 | x(i, 11, 2) << 4 | x(i, 7, 4) << 6;
}
int32_t rvc_addi16sp_imm(insn_t i) {
  return sext(x(i, 6, 1) << 4 | x(i, 2, 1) << 5 | x(i, 5, 1) << 6 | x(i, 3, 2) << 7 |
                  x(i, 12, 1) << 9,
              10);
}
uint32_t rvc_lwsp_imm(insn_t i) { return x(i, 4, 3) << 2 | x(i, 12, 1) << 5 | x(i, 2, 2) << 6; }
uint32_t rvc_ldsp_imm(insn_t i) { return x(i, 5, 2) << 3 | x(i, 12, 1) << 5 | x(i, 2, 3) << 6; }
uint32_t rvc_swsp_imm(insn_t i) { return x(i, 9, 4) << 2 | x(i, 7, 2) << 6; }
uint32_t rvc_sdsp_imm(insn_t i) { return x(i, 10, 3) << 3 | x(i, 7, 3) << 6; }
uint32_t rvc_lw_imm(insn_t i) { return x(i, 6, 1) << 2 | x(i, 10, 3) << 3 | x(i, 5, 1) << 6; }
uint32_t rvc_ld_imm(insn_t i) { return x(i, 10, 3) << 3 | x(i, 5, 2) << 6; }
int32_t rvc_b_imm(insn_t i) {
  return sext(x(i, 3, 2) << 1 | x(i, 10, 2) << 3 | x(i, 2, 1) << 5 | x(i, 5, 2) << 6 |
                  x(i, 12, 1) << 8,
              9);
}
int32_t rvc_j_imm(insn_t i) {
  return sext(x(i, 3, 3) << 1 | x(i, 11, 1) << 4 | x(i, 2, 1) << 5 | x(i, 7, 1) << 6 |
                  x(i, 6, 1) << 7 | x(i, 9, 2) << 8 | x(i, 8, 1) << 10 | x(i, 12, 1) << 11,
              12);
}

}  // namespace f

std::string fmt(const char* f, auto v) {
  char buf[64];
  snprintf(buf, sizeof buf, f, v);
  return buf;
}
std::string d(int32_t v) { return fmt("%d", v); }
std::string u(uint32_t v) { return fmt("%u", v); }
std::string lu(uint64_t v) { return fmt("%" PRIu64, v); }
std::string hex(uint64_t v) { return fmt("0x%" PRIx64, v); }

std::string address(int32_t offset, uint32_t base) {
  return d(offset) + "(" + xpr_name[base] + ")";
}

// "pc + n" or "pc - n", n in decimal; zero counts as positive.
std::string pc_relative(int32_t offset) {
  return offset < 0 ? "pc - " + d(-offset) : "pc + " + d(offset);
}

// The registers of the saved-register fields of cm.mva01s and cm.mvsa01.
uint32_t sreg(uint32_t field) { return field < 2 ? 8 + field : 16 + field; }

// The stack adjustment of cm.push and the cm.pop family: the base for the
// register list, plus 16 for each unit of spimm.
uint64_t stack_adj(insn_t i, int xlen) {
  static const unsigned base32[16] = {0, 0, 0, 0, 16, 16, 16, 16, 32, 32, 32, 32, 48, 48, 48, 64};
  static const unsigned base64[16] = {0, 0, 0, 0, 16, 16, 32, 32, 48, 48, 64, 64, 80, 80, 96, 112};
  uint32_t rlist = x(i, 4, 4);
  return (xlen == 32 ? base32 : base64)[rlist] + 16 * x(i, 2, 2);
}

const char* csr_text(uint32_t n) {
  switch (n) {
#define DEFINE_CSR(name, number) \
  case number:                   \
    return #name;
#include "riscv/csr_list.h"
#undef DEFINE_CSR
  }
  return nullptr;
}

}  // namespace

namespace disasm_args {

#define PRINTER(name, ...)                                       \
  static const struct : arg_t {                                   \
    std::string to_string(insn_t i) const override { __VA_ARGS__ }       \
  } name##_printer;                                               \
  const arg_t& name = name##_printer;

PRINTER(xrd, return xpr_name[f::rd(i)];)
PRINTER(xrs1, return xpr_name[f::rs1(i)];)
PRINTER(xrs2, return xpr_name[f::rs2(i)];)
PRINTER(xrs3, return xpr_name[f::rs3(i)];)
PRINTER(frd, return fpr_name[f::rd(i)];)
PRINTER(frs1, return fpr_name[f::rs1(i)];)
PRINTER(frs2, return fpr_name[f::rs2(i)];)
PRINTER(frs3, return fpr_name[f::rs3(i)];)
PRINTER(vd, return vr_name[f::rd(i)];)
PRINTER(vs1, return vr_name[f::rs1(i)];)
PRINTER(vs2, return vr_name[f::rs2(i)];)
PRINTER(vs3, return vr_name[f::rd(i)];)
PRINTER(rvc_rs1, return xpr_name[f::rd(i)];)
PRINTER(rvc_rs2, return xpr_name[f::rvc_rs2(i)];)
PRINTER(rvc_fp_rs2, return fpr_name[f::rvc_rs2(i)];)
PRINTER(rvc_rs1s, return xpr_name[f::rvc_rs1s(i)];)
PRINTER(rvc_rs2s, return xpr_name[f::rvc_rs2s(i)];)
PRINTER(rvc_fp_rs2s, return fpr_name[f::rvc_rs2s(i)];)
PRINTER(rvc_r1s, return xpr_name[sreg(x(i, 7, 3))];)
PRINTER(rvc_r2s, return xpr_name[sreg(x(i, 2, 3))];)
PRINTER(rvc_sp, (void)i; return xpr_name[2];)
PRINTER(rvc_ra, (void)i; return xpr_name[1];)
PRINTER(rvc_t0, (void)i; return xpr_name[5];)
PRINTER(v0, (void)i; return vr_name[0];)

PRINTER(imm, return d(f::i_imm(i));)
PRINTER(shamt, return d(x(i, 20, 6));)
PRINTER(zimm5, return lu(f::rs1(i));)
PRINTER(v_zimm6, return lu(f::rs1(i) | x(i, 26, 1) << 5);)
PRINTER(v_simm5, return d(sext(f::rs1(i), 5));)
PRINTER(rvc_imm, return d(f::rvc_imm(i));)
PRINTER(rvc_shamt, return d(f::rvc_zimm(i));)
PRINTER(rvc_addi4spn_imm, return d(f::rvc_addi4spn_imm(i));)
PRINTER(rvc_addi16sp_imm, return d(f::rvc_addi16sp_imm(i));)
PRINTER(rvcm_jt_index, return u(x(i, 2, 8));)
PRINTER(bs, return d(x(i, 30, 2));)
PRINTER(rcon, return d(x(i, 20, 4));)
PRINTER(bigimm, return hex(x(i, 12, 20));)
PRINTER(rvc_uimm, return hex(static_cast<uint32_t>(f::rvc_imm(i)) & 0xfffff);)

PRINTER(load_address, return address(f::i_imm(i), f::rs1(i));)
PRINTER(store_address, return address(f::s_imm(i), f::rs1(i));)
PRINTER(base_only_address, return std::string("(") + xpr_name[f::rs1(i)] + ")";)
PRINTER(v_address, return std::string("(") + xpr_name[f::rs1(i)] + ")";)
PRINTER(rvb_b_address, return address(x(i, 6, 1) | x(i, 5, 1) << 1, f::rvc_rs1s(i));)
PRINTER(rvb_h_address, return address(x(i, 5, 1) << 1, f::rvc_rs1s(i));)
PRINTER(rvc_lwsp_address, return address(f::rvc_lwsp_imm(i), 2);)
PRINTER(rvc_ldsp_address, return address(f::rvc_ldsp_imm(i), 2);)
PRINTER(rvc_swsp_address, return address(f::rvc_swsp_imm(i), 2);)
PRINTER(rvc_sdsp_address, return address(f::rvc_sdsp_imm(i), 2);)
PRINTER(rvc_lw_address, return address(f::rvc_lw_imm(i), f::rvc_rs1s(i));)
PRINTER(rvc_ld_address, return address(f::rvc_ld_imm(i), f::rvc_rs1s(i));)

PRINTER(branch_target, return pc_relative(f::b_imm(i));)
PRINTER(jump_target, {
  int32_t off = f::j_imm(i);
  return std::string("pc ") + (off < 0 ? "-" : "+") + " " + hex(off < 0 ? -off : off);
})
PRINTER(rvc_branch_target, return pc_relative(f::rvc_b_imm(i));)
PRINTER(rvc_jump_target, return pc_relative(f::rvc_j_imm(i));)

PRINTER(csr, {
  uint32_t n = x(i, 20, 12);
  const char* name = csr_text(n);
  return name ? std::string(name) : fmt("unknown_%03" PRIx64, uint64_t{n});
})
PRINTER(fli_imm, {
  static const char* const table[32] = {
      "-1.0",  "min",  "1.52587890625e-05", "3.0517578125e-05", "0.00390625", "0.0078125",
      "0.0625", "0.125", "0.25",   "0.3125",  "0.375",   "0.4375",  "0.5",  "0.625", "0.75",
      "0.875",  "1.0",   "1.25",   "1.5",     "1.75",    "2.0",     "2.5",  "3.0",   "4.0",
      "8.0",    "16.0",  "128.0",  "256.0",   "32768.0", "65536.0", "inf",  "nan"};
  return table[f::rs1(i)];
})
PRINTER(vm, return x(i, 25, 1) ? "" : "v0.t";)
PRINTER(v_vtype, {
  uint32_t v = x(i, 20, 10) | (x(i, 31, 1) ? 0 : x(i, 30, 1) << 10);
  if (v >= 256) return hex(v);
  std::string s = "e" + d(8 << ((v >> 3) & 7)) + ", m";
  uint32_t lmul = v & 7;
  if (!(lmul & 4))
    s += d(1 << (lmul & 3));
  else if (lmul & 3)
    s += "f" + d(16 >> (lmul & 3));
  s += v & 0x40 ? ", ta" : ", tu";
  s += v & 0x80 ? ", ma" : ", mu";
  return s;
})
PRINTER(iorw, {
  std::string s;
  for (int b = 27; b >= 24; b--)
    if (x(i, b, 1)) s += "iorw"[27 - b];
  if (!s.empty()) s += ",";
  for (int b = 23; b >= 20; b--)
    if (x(i, b, 1)) s += "iorw"[23 - b];
  return s;
})
PRINTER(rvcm_pushpop_rlist, {
  uint32_t r = x(i, 4, 4);
  if (r < 4) return "unsupport rlist";
  if (r == 4) return "{ra}";
  if (r == 5) return "{ra, s0}";
  if (r == 15) return "{ra, s0-s11}";
  return "{ra, s0-s" + d(r - 5) + "}";
})
PRINTER(rvcm_push_stack_adj_32, return "-" + lu(stack_adj(i, 32));)
PRINTER(rvcm_push_stack_adj_64, return "-" + lu(stack_adj(i, 64));)
PRINTER(rvcm_pop_stack_adj_32, return lu(stack_adj(i, 32));)
PRINTER(rvcm_pop_stack_adj_64, return lu(stack_adj(i, 64));)

#undef PRINTER

}  // namespace disasm_args
