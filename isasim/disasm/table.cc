// The disassembler's instruction table: which extension brings which
// descriptions, and in which order.
//
// Within a chain the description added first wins, so every pseudo-
// instruction and narrowed form is added before the general form it
// overlaps. Encodings come from the instruction table (riscv/insn_list.h);
// a narrowed form is its row with further fields fixed.
#include <cstdio>

#include "disasm/args.h"
#include "disasm/builders.h"
#include "disasm/disasm.h"
#include "disasm/encodings.h"
#include "riscv/isa_parser.h"

using namespace disasm_enc;
using namespace disasm_args;

namespace {

// The vector memory forms: for every element width (8 to 1024 bits) and
// field count (1 to 8), each of the nine addressing forms, then the four
// whole-register loads of that width.
void add_vector_memory_insns(disassembler_t* d) {
  struct templ {
    const char* format;
    uint32_t match, mask;
    std::vector<const arg_t*> args;
  };
  const templ forms[] = {
      {"vl%se%d.v", MATCH_vle8_v, MASK_vle8_v, {&vd, &v_address, nullptr, &vm}},
      {"vs%se%d.v", MATCH_vse8_v, MASK_vse8_v, {&vs3, &v_address, nullptr, &vm}},
      {"vlux%sei%d.v", MATCH_vluxei8_v, MASK_vluxei8_v, {&vd, &v_address, &vs2, nullptr, &vm}},
      {"vsux%sei%d.v", MATCH_vsuxei8_v, MASK_vsuxei8_v, {&vs3, &v_address, &vs2, nullptr, &vm}},
      {"vls%se%d.v", MATCH_vlse8_v, MASK_vlse8_v, {&vd, &v_address, &xrs2, nullptr, &vm}},
      {"vss%se%d.v", MATCH_vsse8_v, MASK_vsse8_v, {&vs3, &v_address, &xrs2, nullptr, &vm}},
      {"vlox%sei%d.v", MATCH_vloxei8_v, MASK_vloxei8_v, {&vd, &v_address, &vs2, nullptr, &vm}},
      {"vsox%sei%d.v", MATCH_vsoxei8_v, MASK_vsoxei8_v, {&vs3, &v_address, &vs2, nullptr, &vm}},
      {"vl%se%dff.v", MATCH_vle8ff_v, MASK_vle8ff_v, {&vd, &v_address, nullptr, &vm}},
  };
  // Width fields of 8 to 64 bits; the widths 128 to 1024 add the mew bit.
  const uint32_t width_of[4] = {MATCH_vle8_v & 0x7000, MATCH_vle16_v & 0x7000,
                                MATCH_vle32_v & 0x7000, MATCH_vle64_v & 0x7000};
  constexpr uint32_t MEW = 1u << 28;
  constexpr uint32_t NF = 7u << 29;
  const uint32_t whole_regs[4][2] = {{8, MATCH_vl8re8_v}, {4, MATCH_vl4re8_v},
                                     {2, MATCH_vl2re8_v}, {1, MATCH_vl1re8_v}};
  char name[128];
  for (int w = 0; w < 8; w++) {
    int elt = 8 << w;
    uint32_t code = width_of[w & 3] | (w >= 4 ? MEW : 0);
    for (uint32_t nf = 0; nf < 8; nf++) {
      char seg[8] = "";
      if (nf) snprintf(seg, sizeof seg, "seg%u", nf + 1);
      for (const auto& t : forms) {
        snprintf(name, sizeof name, t.format, seg, elt);
        add_insn_args(d, name, t.match | nf << 29 | code, t.mask | NF, t.args);
      }
    }
    for (const auto& [n, match] : whole_regs) {
      snprintf(name, sizeof name, "vl%dre%d.v", n, elt);
      add_insn_args(d, name, match | code, MASK_vl1re8_v, {&vd, &v_address, nullptr, &vm});
    }
  }
}

// The form a floating-point row takes when its operands live in the
// integer registers: every f-register operand prints as an x-register.
constexpr disasm_form in_integer_registers(disasm_form f) {
  switch (f) {
    case disasm_form::frtype:
    case disasm_form::fx2type: return disasm_form::rtype;
    case disasm_form::fr1type:
    case disasm_form::xftype:
    case disasm_form::fxtype: return disasm_form::r1type;
    case disasm_form::fr3type: return disasm_form::r3type;
    default: return f;
  }
}

}  // namespace

void disassembler_t::add_instructions(const isa_parser_t* isa) {
  const unsigned xlen = isa->get_max_xlen();
  auto has = [isa](isa_extension_t e) { return isa->extension_enabled(e); };
  auto letter = [isa](char c) { return isa->extension_enabled(static_cast<unsigned char>(c)); };
  disassembler_t* d = this;

// A row in its usual form; a floating-point row with its operands in
// integer registers; a description with its own name, encoding and operands.
#define ROW(n) add_form_insn(d, #n, MATCH_##n, MASK_##n, FORM_##n, xlen)
#define XROW(n) add_form_insn(d, #n, MATCH_##n, MASK_##n, in_integer_registers(FORM_##n), xlen)
// The same, added when the row's own extension column admits it.
#define OWN(n) \
  if (EXT_OF_##n.enabled(*isa)) ROW(n)
#define XOWN(n) \
  if (EXT_OF_##n.enabled(*isa)) XROW(n)
#define ARGS(name, match, mask, ...) add_insn_args(d, name, match, mask, {__VA_ARGS__})

  // Always: the illegal instruction (csrrw zero, cycle, zero), the
  // all-zero halfword, prefetch hints, pause, loads and stores.
  ARGS("unimp", MATCH_csrrw | 0xc00u << 20, ALL);
  ARGS("c.unimp", MATCH_c_addi4spn, 0xffff);
  ROW(prefetch_r);
  ROW(prefetch_w);
  ROW(prefetch_i);
  ROW(pause);
  ROW(lb); ROW(lbu); ROW(lh); ROW(lhu); ROW(lw); ROW(lwu);
  ROW(ld);
  ROW(sb); ROW(sh); ROW(sw); ROW(sd);

  // Atomics.
  if (letter('A') || has(EXT_ZAAMO)) {
    ROW(amoadd_w); ROW(amoswap_w); ROW(amoand_w); ROW(amoor_w);
    ROW(amoxor_w); ROW(amomin_w); ROW(amomax_w); ROW(amominu_w);
    ROW(amomaxu_w);
    ROW(amoadd_d); ROW(amoswap_d); ROW(amoand_d); ROW(amoor_d);
    ROW(amoxor_d); ROW(amomin_d); ROW(amomax_d); ROW(amominu_d);
    ROW(amomaxu_d);
  }
  if (letter('A') || has(EXT_ZALRSC)) {
    ROW(lr_w); ROW(sc_w); ROW(lr_d); ROW(sc_d);
  }
  // Compare-and-swap, byte and halfword atomics.
  if (has(EXT_ZACAS)) {
    ROW(amocas_w); ROW(amocas_d); ROW(amocas_q);
  }
  if (has(EXT_ZABHA)) {
    ROW(amoadd_b); ROW(amoswap_b); ROW(amoand_b); ROW(amoor_b);
    ROW(amoxor_b); ROW(amomin_b); ROW(amomax_b); ROW(amominu_b);
    ROW(amomaxu_b); ROW(amocas_b);
    ROW(amoadd_h); ROW(amoswap_h); ROW(amoand_h); ROW(amoor_h);
    ROW(amoxor_h); ROW(amomin_h); ROW(amomax_h); ROW(amominu_h);
    ROW(amomaxu_h); ROW(amocas_h);
  }
  // Wait on reservation set, landing pad.
  OWN(wrs_sto); OWN(wrs_nto);
  OWN(lpad);

  // Base integer, with its pseudo-instructions first.
  ARGS("j", MATCH_jal, MASK_jal | RD, &jump_target);
  ARGS("jal", MATCH_jal | 1u << 7, MASK_jal | RD, &jump_target);
  ROW(jal);
  add_b1type_insn(d, "beqz", MATCH_beq, MASK_beq | RS2);
  add_b1type_insn(d, "bnez", MATCH_bne, MASK_bne | RS2);
  add_b1type_insn(d, "bltz", MATCH_blt, MASK_blt | RS2);
  add_b1type_insn(d, "bgez", MATCH_bge, MASK_bge | RS2);
  ROW(beq); ROW(bne); ROW(blt); ROW(bge); ROW(bltu); ROW(bgeu);
  ROW(lui);
  ROW(auipc);
  ARGS("ret", MATCH_jalr | 1u << 15, ALL);
  ARGS("jr", MATCH_jalr, MASK_jalr | RD | IMM12, &xrs1);
  ARGS("jalr", MATCH_jalr | 1u << 7, MASK_jalr | RD | IMM12, &xrs1);
  ROW(jalr);
  add_noarg_insn(d, "nop", MATCH_addi, ALL);
  ARGS("li", MATCH_addi, MASK_addi | RS1, &xrd, &imm);
  ARGS("mv", MATCH_addi, MASK_addi | IMM12, &xrd, &xrs1);
  ROW(addi); ROW(slti);
  ARGS("seqz", MATCH_sltiu | 1u << 20, MASK_sltiu | IMM12, &xrd, &xrs1);
  ROW(sltiu);
  ARGS("not", MATCH_xori | IMM12, MASK_xori | IMM12, &xrd, &xrs1);
  ROW(xori);
  ROW(slli); ROW(srli); ROW(srai);
  ROW(ori); ROW(andi);
  ARGS("sext.w", MATCH_addiw, MASK_addiw | IMM12, &xrd, &xrs1);
  ROW(addiw);
  ROW(slliw); ROW(srliw); ROW(sraiw);
  ROW(add); ROW(sub); ROW(sll); ROW(slt);
  ARGS("snez", MATCH_sltu, MASK_sltu | RS1, &xrd, &xrs2);
  ROW(sltu); ROW(xor); ROW(srl); ROW(sra); ROW(or); ROW(and);
  ROW(addw); ROW(subw); ROW(sllw); ROW(srlw); ROW(sraw);
  ROW(ecall); ROW(ebreak); ROW(mret); ROW(dret); ROW(wfi);
  ROW(fence);
  ROW(fence_i);
  ARGS("csrr", MATCH_csrrs, MASK_csrrs | RS1, &xrd, &csr);
  ARGS("csrw", MATCH_csrrw, MASK_csrrw | RD, &csr, &xrs1);
  ARGS("csrs", MATCH_csrrs, MASK_csrrs | RD, &csr, &xrs1);
  ARGS("csrc", MATCH_csrrc, MASK_csrrc | RD, &csr, &xrs1);
  ARGS("csrwi", MATCH_csrrwi, MASK_csrrwi | RD, &csr, &zimm5);
  ARGS("csrsi", MATCH_csrrsi, MASK_csrrsi | RD, &csr, &zimm5);
  ARGS("csrci", MATCH_csrrci, MASK_csrrci | RD, &csr, &zimm5);
  ROW(csrrw); ROW(csrrs); ROW(csrrc);
  ROW(csrrwi); ROW(csrrsi); ROW(csrrci);

  // Supervisor, multiply and divide.
  if (letter('S')) {
    ROW(sret);
    ROW(sfence_vma);
  }
  if (letter('M')) {
    ROW(mul); ROW(mulh); ROW(mulhu); ROW(mulhsu); ROW(mulw);
    ROW(div); ROW(divu); ROW(rem); ROW(remu);
    ROW(divw); ROW(divuw); ROW(remw); ROW(remuw);
  }

  // Bit manipulation.
  if (has(EXT_ZBA)) {
    ROW(sh1add); ROW(sh2add); ROW(sh3add);
    if (xlen == 64) {
      ROW(slli_uw);
      ARGS("zext.w", MATCH_add_uw, MASK_add_uw | RS2, &xrd, &xrs1);
      ROW(add_uw); ROW(sh1add_uw); ROW(sh2add_uw); ROW(sh3add_uw);
    }
  }
  // rev8 is the byte-reversing grevi, XLEN - 8; zext.h is pack (packw on
  // RV64) with rs2 zero.
  const uint32_t rev8 = MATCH_grevi | (xlen - 8) << 20;
  const uint32_t shamt_fixed = MASK_grevi | 0x3u << 24 | RS2;
  if (has(EXT_ZBB)) {
    ROW(ror); ROW(rol);
    ROW(rori);
    ROW(ctz); ROW(clz); ROW(cpop);
    ROW(min); ROW(minu); ROW(max); ROW(maxu);
    ROW(andn); ROW(orn); ROW(xnor);
    ROW(sext_b); ROW(sext_h);
    ARGS("rev8", rev8, shamt_fixed, &xrd, &xrs1);
    ARGS("orc.b", MATCH_gorci | 7u << 20, shamt_fixed, &xrd, &xrs1);
    if (xlen == 32)
      ARGS("zext.h", MATCH_pack, MASK_pack | RS2, &xrd, &xrs1);
    else
      ARGS("zext.h", MATCH_packw, MASK_packw | RS2, &xrd, &xrs1);
    if (xlen == 64) {
      ROW(rorw); ROW(rolw);
      ROW(roriw);
      ROW(ctzw); ROW(clzw); ROW(cpopw);
    }
  }
  if (has(EXT_ZBC)) {
    ROW(clmul); ROW(clmulh); ROW(clmulr);
  }
  OWN(bclr); OWN(binv); OWN(bset); OWN(bext);
  OWN(bclri); OWN(binvi); OWN(bseti); OWN(bexti);
  if (has(EXT_ZBKB)) {
    ARGS("brev8", MATCH_grevi | 7u << 20, shamt_fixed, &xrd, &xrs1);
    ARGS("rev8", rev8, shamt_fixed, &xrd, &xrs1);
    ROW(pack); ROW(packh);
    if (xlen == 64) ROW(packw);
  }

  // Fine-grained address-translation fences.
  OWN(sfence_w_inval); OWN(sfence_inval_ir);
  OWN(sinval_vma); OWN(hinval_vvma); OWN(hinval_gvma);

  // Single precision, in floating-point and in integer registers.
  if (letter('F')) {
    ROW(flw); ROW(fsw);
    ROW(fadd_s); ROW(fsub_s); ROW(fmul_s); ROW(fdiv_s);
    ROW(fsqrt_s);
    ROW(fmin_s); ROW(fmax_s);
    ROW(fmadd_s); ROW(fmsub_s); ROW(fnmadd_s); ROW(fnmsub_s);
    ROW(fsgnj_s); ROW(fsgnjn_s); ROW(fsgnjx_s);
    ROW(fcvt_s_d); ROW(fcvt_s_q);
    ROW(fcvt_s_l); ROW(fcvt_s_lu); ROW(fcvt_s_w); ROW(fcvt_s_wu);
    ROW(fmv_w_x);
    ROW(fcvt_l_s); ROW(fcvt_lu_s); ROW(fcvt_w_s); ROW(fcvt_wu_s);
    ROW(fclass_s); ROW(fmv_x_w);
    ROW(feq_s); ROW(flt_s); ROW(fle_s);
  }
  if (has(EXT_ZFINX)) {
    XROW(fadd_s); XROW(fsub_s); XROW(fmul_s); XROW(fdiv_s);
    XROW(fsqrt_s);
    XROW(fmin_s); XROW(fmax_s);
    XROW(fmadd_s); XROW(fmsub_s); XROW(fnmadd_s); XROW(fnmsub_s);
    XROW(fsgnj_s); XROW(fsgnjn_s); XROW(fsgnjx_s);
    XROW(fcvt_s_d); XROW(fcvt_s_l); XROW(fcvt_s_lu); XROW(fcvt_s_w);
    XROW(fcvt_s_wu); XROW(fcvt_l_s); XROW(fcvt_lu_s); XROW(fcvt_w_s);
    XROW(fcvt_wu_s); XROW(fclass_s);
    XROW(feq_s); XROW(flt_s); XROW(fle_s);
  }

  // Double precision.
  if (letter('D')) {
    ROW(fld); ROW(fsd);
    ROW(fadd_d); ROW(fsub_d); ROW(fmul_d); ROW(fdiv_d);
    ROW(fsqrt_d);
    ROW(fmin_d); ROW(fmax_d);
    ROW(fmadd_d); ROW(fmsub_d); ROW(fnmadd_d); ROW(fnmsub_d);
    ROW(fsgnj_d); ROW(fsgnjn_d); ROW(fsgnjx_d);
    ROW(fcvt_d_s); ROW(fcvt_d_q);
    ROW(fcvt_d_l); ROW(fcvt_d_lu); ROW(fcvt_d_w); ROW(fcvt_d_wu);
    ROW(fmv_d_x);
    ROW(fcvt_l_d); ROW(fcvt_lu_d); ROW(fcvt_w_d); ROW(fcvt_wu_d);
    ROW(fclass_d); ROW(fmv_x_d);
    ROW(feq_d); ROW(flt_d); ROW(fle_d);
  }

  // Additional floating-point instructions.
  if (has(EXT_ZFA)) {
    ROW(fli_s);
    ROW(fminm_s); ROW(fmaxm_s);
    ROW(fround_s); ROW(froundnx_s);
    ROW(fleq_s); ROW(fltq_s);
    if (has(EXT_ZFH) || has(EXT_ZVFH)) {
      ROW(fli_h);
      ROW(fminm_h); ROW(fmaxm_h);
      ROW(fround_h); ROW(froundnx_h);
      ROW(fleq_h); ROW(fltq_h);
    }
    if (letter('D')) {
      ROW(fli_d);
      ROW(fminm_d); ROW(fmaxm_d);
      ROW(fround_d); ROW(froundnx_d);
      ROW(fleq_d); ROW(fltq_d);
      if (xlen == 32) {
        ROW(fmvp_d_x);
        ROW(fmvh_x_d);
      }
    }
    if (letter('Q')) {
      ROW(fli_q);
      ROW(fminm_q); ROW(fmaxm_q);
      ROW(fround_q); ROW(froundnx_q);
      ROW(fleq_q); ROW(fltq_q);
      if (xlen == 64) {
        ROW(fmvp_q_x);
        ROW(fmvh_x_q);
      }
    }
  }

  // Double precision in integer registers.
  if (has(EXT_ZDINX)) {
    XROW(fadd_d); XROW(fsub_d); XROW(fmul_d); XROW(fdiv_d);
    XROW(fsqrt_d);
    XROW(fmin_d); XROW(fmax_d);
    XROW(fmadd_d); XROW(fmsub_d); XROW(fnmadd_d); XROW(fnmsub_d);
    XROW(fsgnj_d); XROW(fsgnjn_d); XROW(fsgnjx_d);
    XROW(fcvt_d_s);
    XROW(fcvt_d_l); XROW(fcvt_d_lu); XROW(fcvt_d_w); XROW(fcvt_d_wu);
    XROW(fcvt_l_d); XROW(fcvt_lu_d); XROW(fcvt_w_d); XROW(fcvt_wu_d);
    XROW(fclass_d);
    XROW(feq_d); XROW(flt_d); XROW(fle_d);
  }

  // Half precision, in floating-point and in integer registers.
  if (has(EXT_ZFH)) {
    ROW(fadd_h); ROW(fsub_h); ROW(fmul_h); ROW(fdiv_h);
    ROW(fsqrt_h);
    ROW(fmin_h); ROW(fmax_h);
    ROW(fmadd_h); ROW(fmsub_h); ROW(fnmadd_h); ROW(fnmsub_h);
    ROW(fsgnj_h); ROW(fsgnjn_h); ROW(fsgnjx_h);
    ROW(fcvt_h_l); ROW(fcvt_h_lu); ROW(fcvt_h_w); ROW(fcvt_h_wu);
    ROW(fcvt_l_h); ROW(fcvt_lu_h); ROW(fcvt_w_h); ROW(fcvt_wu_h);
    ROW(fclass_h);
    ROW(feq_h); ROW(flt_h); ROW(fle_h);
  }
  if (has(EXT_ZHINX)) {
    XROW(fadd_h); XROW(fsub_h); XROW(fmul_h); XROW(fdiv_h);
    XROW(fsqrt_h);
    XROW(fmin_h); XROW(fmax_h);
    XROW(fmadd_h); XROW(fmsub_h); XROW(fnmadd_h); XROW(fnmsub_h);
    XROW(fsgnj_h); XROW(fsgnjn_h); XROW(fsgnjx_h);
    XROW(fcvt_h_l); XROW(fcvt_h_lu); XROW(fcvt_h_w); XROW(fcvt_h_wu);
    XROW(fcvt_l_h); XROW(fcvt_lu_h); XROW(fcvt_w_h); XROW(fcvt_wu_h);
    XROW(fclass_h);
    XROW(feq_h); XROW(flt_h); XROW(fle_h);
  }

  // Half-precision conversions and moves.
  if (has(EXT_ZFHMIN)) {
    ROW(fcvt_h_s); ROW(fcvt_h_d); ROW(fcvt_h_q);
    ROW(fcvt_s_h); ROW(fcvt_d_h); ROW(fcvt_q_h);
  }
  OWN(flh); OWN(fsh);
  OWN(fmv_h_x); OWN(fmv_x_h);
  if (has(EXT_ZHINXMIN)) {
    XROW(fcvt_h_s); XROW(fcvt_h_d); XROW(fcvt_s_h); XROW(fcvt_d_h);
  }

  // Quad precision.
  if (letter('Q')) {
    ROW(flq); ROW(fsq);
    ROW(fadd_q); ROW(fsub_q); ROW(fmul_q); ROW(fdiv_q);
    ROW(fsqrt_q);
    ROW(fmin_q); ROW(fmax_q);
    ROW(fmadd_q); ROW(fmsub_q); ROW(fnmadd_q); ROW(fnmsub_q);
    ROW(fsgnj_q); ROW(fsgnjn_q); ROW(fsgnjx_q);
    ROW(fcvt_q_s); ROW(fcvt_q_d);
    ROW(fcvt_q_l); ROW(fcvt_q_lu); ROW(fcvt_q_w); ROW(fcvt_q_wu);
    ROW(fcvt_l_q); ROW(fcvt_lu_q); ROW(fcvt_w_q); ROW(fcvt_wu_q);
    ROW(fclass_q);
    ROW(feq_q); ROW(flt_q); ROW(fle_q);
  }

  // Conversions to and from bfloat16.
  OWN(fcvt_bf16_s); OWN(fcvt_s_bf16);

  // Hypervisor loads, stores and fences.
  if (letter('H')) {
    ROW(hlv_b); ROW(hlv_bu); ROW(hlv_h); ROW(hlv_hu); ROW(hlv_w);
    ROW(hlv_wu); ROW(hlv_d); ROW(hlvx_hu); ROW(hlvx_wu);
    ROW(hsv_b); ROW(hsv_h); ROW(hsv_w); ROW(hsv_d);
    ROW(hfence_gvma); ROW(hfence_vvma);
  }

  // Compressed.
  if (has(EXT_ZCA)) {
    ROW(c_ebreak);
    ARGS("ret", MATCH_c_jr | 1u << 7, 0xffff);
    ROW(c_jr);
    ROW(c_jalr);
    ARGS("c.nop", MATCH_c_nop, 0xffff);
    ROW(c_addi16sp);
    ROW(c_addi4spn);
    ROW(c_li); ROW(c_lui); ROW(c_addi); ROW(c_slli); ROW(c_srli); ROW(c_srai); ROW(c_andi);
    ROW(c_mv); ROW(c_add);
    ROW(c_addw); ROW(c_sub); ROW(c_subw); ROW(c_and); ROW(c_or); ROW(c_xor);
    ROW(c_lwsp); ROW(c_swsp); ROW(c_lw); ROW(c_sw);
    ROW(c_beqz); ROW(c_bnez); ROW(c_j);
    if (xlen == 32)
      ROW(c_jal);
    else
      ROW(c_addiw);
    if (xlen == 64 || has(EXT_ZCLSD)) {
      ROW(c_ld); ROW(c_ldsp); ROW(c_sd); ROW(c_sdsp);
    }
  }
  if (letter('D') && has(EXT_ZCD)) {
    ROW(c_fld); ROW(c_fldsp); ROW(c_fsd); ROW(c_fsdsp);
  }
  if (letter('F') && has(EXT_ZCF)) {
    ROW(c_flw); ROW(c_flwsp); ROW(c_fsw); ROW(c_fswsp);
  }
  if (has(EXT_ZCB)) {
    ROW(c_zext_b); ROW(c_sext_b); ROW(c_zext_h); ROW(c_sext_h);
    if (xlen == 64) ROW(c_zext_w);
    ROW(c_not); ROW(c_mul);
    ROW(c_lbu); ROW(c_lhu); ROW(c_lh); ROW(c_sb); ROW(c_sh);
  }
  OWN(cm_push); OWN(cm_pop); OWN(cm_popret); OWN(cm_popretz);
  OWN(cm_mva01s); OWN(cm_mvsa01);
  if (has(EXT_ZCMT)) {
    // Table indexes 0 to 31 jump without linking.
    ARGS("cm.jt", MATCH_cm_jalt, MASK_cm_jalt | 0x7u << 7, &rvcm_jt_index);
    ROW(cm_jalt);
  }

  // Vector.
  if (isa->get_vlen() != 0) {
    ROW(vsetivli); ROW(vsetvli); ROW(vsetvl);
    ROW(vlm_v); ROW(vsm_v);
    add_vector_memory_insns(d);
    ROW(vs1r_v); ROW(vs2r_v); ROW(vs4r_v); ROW(vs8r_v);

    ROW(vadd_vv); ROW(vsub_vv); ROW(vminu_vv); ROW(vmin_vv); ROW(vmaxu_vv); ROW(vmax_vv);
    ROW(vand_vv); ROW(vor_vv); ROW(vxor_vv); ROW(vrgather_vv); ROW(vrgatherei16_vv);
    ROW(vmadc_vv); ROW(vmsbc_vv); ROW(vmseq_vv); ROW(vmsne_vv); ROW(vmsltu_vv); ROW(vmslt_vv);
    ROW(vmsleu_vv); ROW(vmsle_vv); ROW(vsaddu_vv); ROW(vsadd_vv); ROW(vssubu_vv); ROW(vssub_vv);
    ROW(vsll_vv); ROW(vsmul_vv); ROW(vsrl_vv); ROW(vsra_vv); ROW(vssrl_vv); ROW(vssra_vv);
    ROW(vnsrl_wv); ROW(vnsra_wv); ROW(vnclipu_wv); ROW(vnclip_wv);
    ROW(vwredsumu_vs); ROW(vwredsum_vs);
    ROW(vaaddu_vv); ROW(vaadd_vv); ROW(vasubu_vv); ROW(vasub_vv);
    ROW(vredsum_vs); ROW(vredand_vs); ROW(vredor_vs); ROW(vredxor_vs); ROW(vredminu_vs);
    ROW(vredmin_vs); ROW(vredmaxu_vs); ROW(vredmax_vs);
    ROW(vmandn_mm); ROW(vmand_mm); ROW(vmor_mm); ROW(vmxor_mm); ROW(vmorn_mm); ROW(vmnand_mm);
    ROW(vmnor_mm); ROW(vmxnor_mm);
    ROW(vdivu_vv); ROW(vdiv_vv); ROW(vremu_vv); ROW(vrem_vv);
    ROW(vmulhu_vv); ROW(vmul_vv); ROW(vmulhsu_vv); ROW(vmulh_vv);
    ROW(vwaddu_vv); ROW(vwadd_vv); ROW(vwsubu_vv); ROW(vwsub_vv);
    ROW(vwaddu_wv); ROW(vwadd_wv); ROW(vwsubu_wv); ROW(vwsub_wv);
    ROW(vwmulu_vv); ROW(vwmulsu_vv); ROW(vwmul_vv);
    ROW(vfadd_vv); ROW(vfredusum_vs); ROW(vfsub_vv); ROW(vfredosum_vs); ROW(vfmin_vv);
    ROW(vfredmin_vs); ROW(vfmax_vv); ROW(vfredmax_vs); ROW(vfsgnj_vv); ROW(vfsgnjn_vv);
    ROW(vfsgnjx_vv); ROW(vmfeq_vv); ROW(vmfle_vv); ROW(vmflt_vv); ROW(vmfne_vv);
    ROW(vfdiv_vv); ROW(vfmul_vv);
    ROW(vfwadd_vv); ROW(vfwredusum_vs); ROW(vfwsub_vv); ROW(vfwredosum_vs);
    ROW(vfwadd_wv); ROW(vfwsub_wv); ROW(vfwmul_vv);

    ROW(vadd_vx); ROW(vsub_vx); ROW(vrsub_vx); ROW(vminu_vx); ROW(vmin_vx); ROW(vmaxu_vx);
    ROW(vmax_vx); ROW(vand_vx); ROW(vor_vx); ROW(vxor_vx); ROW(vrgather_vx);
    ROW(vslideup_vx); ROW(vslidedown_vx); ROW(vmadc_vx); ROW(vmsbc_vx);
    ROW(vmseq_vx); ROW(vmsne_vx); ROW(vmsltu_vx); ROW(vmslt_vx); ROW(vmsleu_vx); ROW(vmsle_vx);
    ROW(vmsgtu_vx); ROW(vmsgt_vx);
    ROW(vsaddu_vx); ROW(vsadd_vx); ROW(vssubu_vx); ROW(vssub_vx);
    ROW(vsll_vx); ROW(vsmul_vx); ROW(vsrl_vx); ROW(vsra_vx); ROW(vssrl_vx); ROW(vssra_vx);
    ROW(vnsrl_wx); ROW(vnsra_wx); ROW(vnclipu_wx); ROW(vnclip_wx);
    ROW(vaaddu_vx); ROW(vaadd_vx); ROW(vasubu_vx); ROW(vasub_vx);
    ROW(vslide1up_vx); ROW(vslide1down_vx);
    ROW(vdivu_vx); ROW(vdiv_vx); ROW(vremu_vx); ROW(vrem_vx);
    ROW(vmulhu_vx); ROW(vmul_vx); ROW(vmulhsu_vx); ROW(vmulh_vx);
    ROW(vwaddu_vx); ROW(vwadd_vx); ROW(vwsubu_vx); ROW(vwsub_vx);
    ROW(vwaddu_wx); ROW(vwadd_wx); ROW(vwsubu_wx); ROW(vwsub_wx);
    ROW(vwmulu_vx); ROW(vwmulsu_vx); ROW(vwmul_vx);

    ROW(vadd_vi); ROW(vrsub_vi); ROW(vand_vi); ROW(vor_vi); ROW(vxor_vi); ROW(vmadc_vi);
    ROW(vmseq_vi); ROW(vmsne_vi); ROW(vmsle_vi); ROW(vmsgt_vi); ROW(vsadd_vi); ROW(vsll_vi);

    ROW(vrgather_vi); ROW(vslideup_vi); ROW(vslidedown_vi); ROW(vmsleu_vi); ROW(vmsgtu_vi);
    ROW(vsaddu_vi); ROW(vsrl_vi); ROW(vsra_vi); ROW(vssrl_vi); ROW(vssra_vi);
    ROW(vnsrl_wi); ROW(vnsra_wi); ROW(vnclipu_wi); ROW(vnclip_wi);

    ROW(vadc_vvm); ROW(vsbc_vvm); ROW(vmadc_vvm); ROW(vmsbc_vvm); ROW(vmerge_vvm);
    ROW(vadc_vxm); ROW(vsbc_vxm); ROW(vmadc_vxm); ROW(vmsbc_vxm); ROW(vmerge_vxm);
    ROW(vadc_vim); ROW(vmadc_vim); ROW(vmerge_vim);

    ROW(vzext_vf2); ROW(vsext_vf2); ROW(vzext_vf4); ROW(vsext_vf4); ROW(vzext_vf8);
    ROW(vsext_vf8);
    ROW(vmsbf_m); ROW(vmsof_m); ROW(vmsif_m); ROW(viota_m);
    ROW(vfcvt_rtz_xu_f_v); ROW(vfcvt_rtz_x_f_v); ROW(vfcvt_xu_f_v); ROW(vfcvt_x_f_v);
    ROW(vfcvt_f_xu_v); ROW(vfcvt_f_x_v);
    ROW(vfwcvt_rtz_xu_f_v); ROW(vfwcvt_rtz_x_f_v); ROW(vfwcvt_xu_f_v); ROW(vfwcvt_x_f_v);
    ROW(vfwcvt_f_xu_v); ROW(vfwcvt_f_x_v); ROW(vfwcvt_f_f_v);
    ROW(vfncvt_rtz_xu_f_w); ROW(vfncvt_rtz_x_f_w); ROW(vfncvt_xu_f_w); ROW(vfncvt_x_f_w);
    ROW(vfncvt_f_xu_w); ROW(vfncvt_f_x_w); ROW(vfncvt_f_f_w); ROW(vfncvt_rod_f_f_w);
    ROW(vfsqrt_v); ROW(vfrsqrt7_v); ROW(vfrec7_v); ROW(vfclass_v);

    ROW(vmadd_vv); ROW(vnmsub_vv); ROW(vmacc_vv); ROW(vnmsac_vv);
    ROW(vwmaccu_vv); ROW(vwmacc_vv); ROW(vwmaccsu_vv);
    ROW(vfmadd_vv); ROW(vfnmadd_vv); ROW(vfmsub_vv); ROW(vfnmsub_vv);
    ROW(vfmacc_vv); ROW(vfnmacc_vv); ROW(vfmsac_vv); ROW(vfnmsac_vv);
    ROW(vfwmacc_vv); ROW(vfwnmacc_vv); ROW(vfwmsac_vv); ROW(vfwnmsac_vv);

    ROW(vmadd_vx); ROW(vnmsub_vx); ROW(vmacc_vx); ROW(vnmsac_vx);
    ROW(vwmaccu_vx); ROW(vwmacc_vx); ROW(vwmaccus_vx); ROW(vwmaccsu_vx);

    ROW(vfadd_vf); ROW(vfsub_vf); ROW(vfmin_vf); ROW(vfmax_vf);
    ROW(vfsgnj_vf); ROW(vfsgnjn_vf); ROW(vfsgnjx_vf); ROW(vfslide1up_vf); ROW(vfslide1down_vf);
    ROW(vmfeq_vf); ROW(vmfle_vf); ROW(vmflt_vf); ROW(vmfne_vf); ROW(vmfgt_vf); ROW(vmfge_vf);
    ROW(vfdiv_vf); ROW(vfrdiv_vf); ROW(vfmul_vf); ROW(vfrsub_vf);
    ROW(vfwadd_vf); ROW(vfwsub_vf); ROW(vfwadd_wf); ROW(vfwsub_wf); ROW(vfwmul_vf);

    ROW(vfmadd_vf); ROW(vfnmadd_vf); ROW(vfmsub_vf); ROW(vfnmsub_vf);
    ROW(vfmacc_vf); ROW(vfnmacc_vf); ROW(vfmsac_vf); ROW(vfnmsac_vf);
    ROW(vfwmacc_vf); ROW(vfwnmacc_vf); ROW(vfwmsac_vf); ROW(vfwnmsac_vf);

    ROW(vmv_v_i); ROW(vmv_v_v); ROW(vmv_v_x);
    ROW(vmv1r_v); ROW(vmv2r_v); ROW(vmv4r_v); ROW(vmv8r_v);
    ROW(vmv_x_s); ROW(vcpop_m); ROW(vfirst_m); ROW(vmv_s_x); ROW(vid_v); ROW(vcompress_vm);
    ROW(vfmv_f_s); ROW(vfmv_s_f); ROW(vfmerge_vfm); ROW(vfmv_v_f);
  }

  // Vector bfloat16.
  OWN(vfncvtbf16_f_f_w); OWN(vfwcvtbf16_f_f_v);
  // The widening bfloat16 multiply-add reads its operands as every other
  // multiply-add does: vd, vs1 (or rs1), vs2.
  OWN(vfwmaccbf16_vv); OWN(vfwmaccbf16_vf);

  // Multiplication without division (found after letter M's rows).
  if (has(EXT_ZMMUL)) {
    ROW(mul); ROW(mulh); ROW(mulhu); ROW(mulhsu); ROW(mulw);
  }

  // Cache blocks, conditional zero.
  OWN(cbo_clean); OWN(cbo_flush); OWN(cbo_inval);
  OWN(cbo_zero);
  OWN(czero_eqz); OWN(czero_nez);

  // May-be-operations. With shadow stacks, the encodings that
  // sspopchk, ssrdp and sspush take are left out of mop.r.28 and mop.rr.7:
  // those two are then described encoding by encoding.
  const bool zicfiss = has(EXT_ZICFISS);
  if (has(EXT_ZIMOP)) {
    ROW(mop_r_0); ROW(mop_r_1); ROW(mop_r_2); ROW(mop_r_3);
    ROW(mop_r_4); ROW(mop_r_5); ROW(mop_r_6); ROW(mop_r_7);
    ROW(mop_r_8); ROW(mop_r_9); ROW(mop_r_10); ROW(mop_r_11);
    ROW(mop_r_12); ROW(mop_r_13); ROW(mop_r_14); ROW(mop_r_15);
    ROW(mop_r_16); ROW(mop_r_17); ROW(mop_r_18); ROW(mop_r_19);
    ROW(mop_r_20); ROW(mop_r_21); ROW(mop_r_22); ROW(mop_r_23);
    ROW(mop_r_24); ROW(mop_r_25); ROW(mop_r_26); ROW(mop_r_27);
    if (zicfiss) {
      for (uint32_t rd = 0; rd < 32; rd++)
        for (uint32_t rs1 = 0; rs1 < 32; rs1++) {
          if (rd == 0 && (rs1 == 1 || rs1 == 5)) continue;  // sspopchk
          if (rd != 0 && rs1 == 0) continue;                  // ssrdp
          ARGS("mop.r.28", MATCH_mop_r_28 | rd << 7 | rs1 << 15, ALL, &xrd, &xrs1);
        }
    } else {
      ROW(mop_r_28);
    }
    ROW(mop_r_29); ROW(mop_r_30); ROW(mop_r_31);
    ROW(mop_rr_0); ROW(mop_rr_1); ROW(mop_rr_2); ROW(mop_rr_3);
    ROW(mop_rr_4); ROW(mop_rr_5); ROW(mop_rr_6);
    if (zicfiss) {
      for (uint32_t rd = 0; rd < 32; rd++)
        for (uint32_t rs1 = 0; rs1 < 32; rs1++)
          for (uint32_t rs2 = 0; rs2 < 32; rs2++) {
            if (rd == 0 && rs1 == 0 && (rs2 == 1 || rs2 == 5)) continue;  // sspush
            ARGS("mop.rr.7", MATCH_mop_rr_7 | rd << 7 | rs1 << 15 | rs2 << 20, ALL, &xrd, &xrs1,
                 &xrs2);
          }
    } else {
      ROW(mop_rr_7);
    }
  }
  if (has(EXT_ZCMOP)) {
    if (!zicfiss) ROW(c_mop_1);
    ROW(c_mop_3);
    if (!zicfiss) ROW(c_mop_5);
    ROW(c_mop_7); ROW(c_mop_9); ROW(c_mop_11); ROW(c_mop_13);
    ROW(c_mop_15);
  }

  // Scalar cryptography.
  if (has(EXT_ZKND) || has(EXT_ZKNE)) {
    ROW(aes64ks1i);
    ROW(aes64ks2);
  }
  if (has(EXT_ZKND)) {
    if (xlen == 64) {
      ROW(aes64ds); ROW(aes64dsm);
      ROW(aes64im);
    } else {
      ROW(aes32dsi); ROW(aes32dsmi);
    }
  }
  if (has(EXT_ZKNE)) {
    if (xlen == 64) {
      ROW(aes64es); ROW(aes64esm);
    } else {
      ROW(aes32esi); ROW(aes32esmi);
    }
  }
  if (has(EXT_ZKNH)) {
    ROW(sha256sig0); ROW(sha256sig1); ROW(sha256sum0); ROW(sha256sum1);
    if (xlen == 64) {
      ROW(sha512sig0); ROW(sha512sig1); ROW(sha512sum0);
      ROW(sha512sum1);
    } else {
      ROW(sha512sig0h); ROW(sha512sig0l); ROW(sha512sig1h);
      ROW(sha512sig1l); ROW(sha512sum0r); ROW(sha512sum1r);
    }
  }
  OWN(sm4ed); OWN(sm4ks);
  OWN(sm3p0); OWN(sm3p1);

  // Vector bit manipulation and cryptography.
  OWN(vandn_vv); OWN(vandn_vx);
  OWN(vbrev_v); OWN(vbrev8_v); OWN(vrev8_v); OWN(vclz_v);
  OWN(vctz_v); OWN(vcpop_v);
  OWN(vrol_vv); OWN(vrol_vx); OWN(vror_vv); OWN(vror_vx);
  OWN(vror_vi);
  OWN(vwsll_vv); OWN(vwsll_vx); OWN(vwsll_vi);
  OWN(vclmul_vv); OWN(vclmul_vx);
  OWN(vclmulh_vv); OWN(vclmulh_vx);
  OWN(vgmul_vv); OWN(vghsh_vv);
  OWN(vaesdm_vv); OWN(vaesdm_vs); OWN(vaesdf_vv);
  OWN(vaesdf_vs); OWN(vaesem_vv); OWN(vaesem_vs);
  OWN(vaesef_vv); OWN(vaesef_vs); OWN(vaesz_vs);
  OWN(vaeskf1_vi); OWN(vaeskf2_vi);
  if (has(EXT_ZVKNHA) || has(EXT_ZVKNHB)) {
    ROW(vsha2ms_vv); ROW(vsha2ch_vv); ROW(vsha2cl_vv);
  }
  OWN(vsm4k_vi); OWN(vsm4r_vv); OWN(vsm4r_vs);
  OWN(vsm3c_vi); OWN(vsm3me_vv);

  // Load-acquire and store-release.
  if (has(EXT_ZALASR)) {
    ROW(lb_aq); ROW(lh_aq); ROW(lw_aq); ROW(ld_aq);
    ROW(sb_rl); ROW(sh_rl); ROW(sw_rl); ROW(sd_rl);
  }

  // Shadow stacks.
  if (zicfiss) {
    ARGS("sspush", MATCH_sspush_x1, MASK_sspush_x1, &xrs2);
    ARGS("sspush", MATCH_sspush_x5, MASK_sspush_x5, &xrs2);
    ARGS("sspopchk", MATCH_sspopchk_x1, MASK_sspopchk_x1, &xrs1);
    ARGS("sspopchk", MATCH_sspopchk_x5, MASK_sspopchk_x5, &xrs1);
    ROW(ssrdp);
    ROW(ssamoswap_w);
    if (xlen == 64) ROW(ssamoswap_d);
    if (has(EXT_ZCA)) {
      ARGS("c.sspush", MATCH_c_sspush_x1, MASK_c_sspush_x1, &rvc_ra);
      ARGS("c.sspopchk", MATCH_c_sspopchk_x5, MASK_c_sspopchk_x5, &rvc_t0);
    }
  }

#undef ROW
#undef XROW
#undef OWN
#undef XOWN
#undef ARGS
}
