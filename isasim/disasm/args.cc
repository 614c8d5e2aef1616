// The operand printers: each is an object of its own unnamed class, made
// once for the whole program.
#include "disasm/args.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Turns fields of a decoded instruction into operand text for the disassembler. Each PRINTER line
// makes one object whose to_string reads fields from an insn_t and formats them with the small
// helpers here. Register operands index the name tables; immediates print in decimal through d, u
// and lu, or in hex through hex; and memory operands take the form offset(register). Each printer
// is built during static initialisation and reached through a const arg_t reference in
// disasm_args.
std::string fmt(const char* f, auto v) {
  // Output longer than 63 characters is cut short by snprintf, and buf is always null-terminated.
  char buf[64];
  snprintf(buf, sizeof buf, f, v);
  return buf;
}
// The format must match the argument's type, so each helper fixes both: d for signed 32-bit, u for
// unsigned 32-bit, lu and hex for 64-bit.
std::string d(int32_t v) { return fmt("%d", v); }
std::string u(uint32_t v) { return fmt("%u", v); }
std::string lu(uint64_t v) { return fmt("%" PRIu64, v); }
std::string hex(uint64_t v) { return fmt("0x%" PRIx64, v); }

// For example, offset -16 with base 2 gives "-16(" followed by xpr_name[2] and ")".
std::string address(int32_t offset, uint32_t base) {
  return d(offset) + "(" + xpr_name[base] + ")";
}

// "pc + n" or "pc - n", n in decimal; zero counts as positive.
std::string pc_relative(int32_t offset) {
  return offset < 0 ? "pc - " + d(-offset) : "pc + " + d(offset);
}

// Each DEFINE_CSR entry in csr_list.h becomes one case returning the CSR's name as text.
const char* csr_text(uint32_t n) {
  switch (n) {
#define DEFINE_CSR(name, number) \
  case number: \
    return #name;
#include "riscv/csr_list.h"
#undef DEFINE_CSR
  }
  // A number that is not in the list; the csr printer then prints "unknown_" and the number as at
  // least three hex digits.
  return nullptr;
}

}  // namespace

namespace disasm_args {

// Each use makes one static object of an unnamed class derived from arg_t, with the given body as
// its to_string, and exports a reference named name to it.
#define PRINTER(name, ...) \
  static const struct : arg_t { \
    std::string to_string(insn_t i) const override { __VA_ARGS__ } \
  } name##_printer; \
  const arg_t& name = name##_printer;

// Register printers index a name table by an instruction field; vs3 and rvc_rs1 read the rd field.
// rvc_sp, rvc_ra, rvc_t0 and v0 ignore the instruction and always name x2, x1, x5 and v0. rvc_uimm
// keeps the low 20 bits, so an immediate of -1 prints 0xfffff. jump_target prints its offset in
// hex, so -8 gives "pc - 0x8", unlike the decimal of pc_relative. fli_imm indexes its 32-entry
// table by the 5-bit rs1 field.
PRINTER(xrd, return xpr_name[i.rd()];)
PRINTER(xrs1, return xpr_name[i.rs1()];)
PRINTER(xrs2, return xpr_name[i.rs2()];)
PRINTER(xrs3, return xpr_name[i.rs3()];)
PRINTER(frd, return fpr_name[i.rd()];)
PRINTER(frs1, return fpr_name[i.rs1()];)
PRINTER(frs2, return fpr_name[i.rs2()];)
PRINTER(frs3, return fpr_name[i.rs3()];)
PRINTER(vd, return vr_name[i.rd()];)
PRINTER(vs1, return vr_name[i.rs1()];)
PRINTER(vs2, return vr_name[i.rs2()];)
PRINTER(vs3, return vr_name[i.rd()];)
PRINTER(rvc_rs1, return xpr_name[i.rd()];)
PRINTER(rvc_rs2, return xpr_name[i.rvc_rs2()];)
PRINTER(rvc_fp_rs2, return fpr_name[i.rvc_rs2()];)
PRINTER(rvc_rs1s, return xpr_name[i.rvc_rs1s()];)
PRINTER(rvc_rs2s, return xpr_name[i.rvc_rs2s()];)
PRINTER(rvc_fp_rs2s, return fpr_name[i.rvc_rs2s()];)
PRINTER(rvc_r1s, return xpr_name[insn_t::rvc_sreg(i.rvc_r1sc())];)
PRINTER(rvc_r2s, return xpr_name[insn_t::rvc_sreg(i.rvc_r2sc())];)
PRINTER(rvc_sp, (void)i; return xpr_name[2];)
PRINTER(rvc_ra, (void)i; return xpr_name[1];)
PRINTER(rvc_t0, (void)i; return xpr_name[5];)
PRINTER(v0, (void)i; return vr_name[0];)

PRINTER(imm, return d(i.i_imm());)
PRINTER(shamt, return d(i.shamt());)
PRINTER(zimm5, return lu(i.zimm());)
PRINTER(v_zimm6, return lu(i.v_zimm6());)
PRINTER(v_simm5, return d(i.v_simm5());)
PRINTER(rvc_imm, return d(i.rvc_imm());)
PRINTER(rvc_shamt, return d(i.rvc_shamt());)
PRINTER(rvc_addi4spn_imm, return d(i.rvc_addi4spn_imm());)
PRINTER(rvc_addi16sp_imm, return d(i.rvc_addi16sp_imm());)
PRINTER(rvcm_jt_index, return u(i.rvc_index());)
PRINTER(bs, return d(i.bs());)
PRINTER(rcon, return d(i.rcon());)
PRINTER(bigimm, return hex(i.u_field());)
PRINTER(rvc_uimm, return hex(static_cast<uint32_t>(i.rvc_imm()) & 0xfffff);)

PRINTER(load_address, return address(i.i_imm(), i.rs1());)
PRINTER(store_address, return address(i.s_imm(), i.rs1());)
PRINTER(base_only_address, return std::string("(") + xpr_name[i.rs1()] + ")";)
PRINTER(v_address, return std::string("(") + xpr_name[i.rs1()] + ")";)
PRINTER(rvb_b_address, return address(i.rvc_lbimm(), i.rvc_rs1s());)
PRINTER(rvb_h_address, return address(i.rvc_lhimm(), i.rvc_rs1s());)
PRINTER(rvc_lwsp_address, return address(i.rvc_lwsp_imm(), 2);)
PRINTER(rvc_ldsp_address, return address(i.rvc_ldsp_imm(), 2);)
PRINTER(rvc_swsp_address, return address(i.rvc_swsp_imm(), 2);)
PRINTER(rvc_sdsp_address, return address(i.rvc_sdsp_imm(), 2);)
PRINTER(rvc_lw_address, return address(i.rvc_lw_imm(), i.rvc_rs1s());)
PRINTER(rvc_ld_address, return address(i.rvc_ld_imm(), i.rvc_rs1s());)

PRINTER(branch_target, return pc_relative(i.b_imm());)
PRINTER(jump_target, {
  int32_t off = int32_t(i.j_imm());
  return std::string("pc ") + (off < 0 ? "-" : "+") + " " + hex(off < 0 ? -off : off);
})
PRINTER(rvc_branch_target, return pc_relative(i.rvc_b_imm());)
PRINTER(rvc_jump_target, return pc_relative(i.rvc_j_imm());)

PRINTER(csr, {
  uint32_t n = i.csr();
  const char* name = csr_text(n);
  return name ? std::string(name) : fmt("unknown_%03" PRIx64, uint64_t{n});
})
PRINTER(fli_imm, {
  static const char* const table[32] = {"-1.0",
                                        "min",
                                        "1.52587890625e-05",
                                        "3.0517578125e-05",
                                        "0.00390625",
                                        "0.0078125",
                                        "0.0625",
                                        "0.125",
                                        "0.25",
                                        "0.3125",
                                        "0.375",
                                        "0.4375",
                                        "0.5",
                                        "0.625",
                                        "0.75",
                                        "0.875",
                                        "1.0",
                                        "1.25",
                                        "1.5",
                                        "1.75",
                                        "2.0",
                                        "2.5",
                                        "3.0",
                                        "4.0",
                                        "8.0",
                                        "16.0",
                                        "128.0",
                                        "256.0",
                                        "32768.0",
                                        "65536.0",
                                        "inf",
                                        "nan"};
  return table[i.rs1()];
})
PRINTER(vm, return i.v_vm() ? "" : "v0.t";)
PRINTER(v_vtype, {
  // vsetvli (bit 31 clear) has eleven bits of vtype, vsetivli ten.
  uint32_t v = uint32_t((i.bits() >> 31) & 1 ? i.v_zimm10() : i.v_zimm11());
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
  auto set = [](unsigned v) {
    // Builds the letters of one 4-bit fence set, highest bit first.
    std::string s;
    // Bit 3 maps to 'i' and bit 0 to 'w'. For example, predecessor 0b0011 with successor 0b1000
    // prints "rw,i"; an empty predecessor set drops the comma, so 0 with 0b0011 prints "rw".
    for (int b = 3; b >= 0; b--)
      if ((v >> b) & 1) s += "iorw"[3 - b];
    // An empty set gives an empty string.
    return s;
  };
  std::string s = set(i.fence_pred());
  if (!s.empty()) s += ",";
  return s + set(i.fence_succ());
})
PRINTER(rvcm_pushpop_rlist, {
  uint32_t r = i.rvc_rlist();
  if (r < 4) return "unsupport rlist";
  if (r == 4) return "{ra}";
  if (r == 5) return "{ra, s0}";
  if (r == 15) return "{ra, s0-s11}";
  return "{ra, s0-s" + d(r - 5) + "}";
})
PRINTER(rvcm_push_stack_adj_32, return "-" + lu(i.rvc_stack_adj(32));)
PRINTER(rvcm_push_stack_adj_64, return "-" + lu(i.rvc_stack_adj(64));)
PRINTER(rvcm_pop_stack_adj_32, return lu(i.rvc_stack_adj(32));)
PRINTER(rvcm_pop_stack_adj_64, return lu(i.rvc_stack_adj(64));)

#undef PRINTER

}  // namespace disasm_args
