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

}  // namespace

void disassembler_t::add_instructions(const isa_parser_t* isa) {
  const unsigned xlen = isa->get_max_xlen();
  auto has = [isa](isa_extension_t e) { return isa->extension_enabled(e); };
  auto letter = [isa](char c) { return isa->extension_enabled(static_cast<unsigned char>(c)); };
  disassembler_t* d = this;

// A row in its usual form; a row through a named builder; a description
// with its own name, encoding and operands.
#define ROW(n) add_form_insn(d, #n, MATCH_##n, MASK_##n, FORM_##n, xlen)
#define B(builder, n) add_##builder##_insn(d, #n, MATCH_##n, MASK_##n)
#define ARGS(name, match, mask, ...) add_insn_args(d, name, match, mask, {__VA_ARGS__})

  // 1. Always: the illegal instruction (csrrw zero, cycle, zero), the
  // all-zero halfword, prefetch hints, pause, loads and stores.
  ARGS("unimp", MATCH_csrrw | 0xc00u << 20, ALL);
  ARGS("c.unimp", MATCH_c_addi4spn, 0xffff);
  ROW(prefetch_r);
  ROW(prefetch_w);
  ROW(prefetch_i);
  B(noarg, pause);
  B(xload, lb); B(xload, lbu); B(xload, lh); B(xload, lhu); B(xload, lw); B(xload, lwu);
  B(xload, ld);
  B(xstore, sb); B(xstore, sh); B(xstore, sw); B(xstore, sd);

  // 2, 3. Atomics.
  if (letter('A') || has(EXT_ZAAMO)) {
    B(xamo, amoadd_w); B(xamo, amoswap_w); B(xamo, amoand_w); B(xamo, amoor_w);
    B(xamo, amoxor_w); B(xamo, amomin_w); B(xamo, amomax_w); B(xamo, amominu_w);
    B(xamo, amomaxu_w);
    B(xamo, amoadd_d); B(xamo, amoswap_d); B(xamo, amoand_d); B(xamo, amoor_d);
    B(xamo, amoxor_d); B(xamo, amomin_d); B(xamo, amomax_d); B(xamo, amominu_d);
    B(xamo, amomaxu_d);
  }
  if (letter('A') || has(EXT_ZALRSC)) {
    B(xlr, lr_w); B(xamo, sc_w); B(xlr, lr_d); B(xamo, sc_d);
  }
  // 4, 5. Compare-and-swap, byte and halfword atomics.
  if (has(EXT_ZACAS)) {
    B(xamo, amocas_w); B(xamo, amocas_d); B(xamo, amocas_q);
  }
  if (has(EXT_ZABHA)) {
    B(xamo, amoadd_b); B(xamo, amoswap_b); B(xamo, amoand_b); B(xamo, amoor_b);
    B(xamo, amoxor_b); B(xamo, amomin_b); B(xamo, amomax_b); B(xamo, amominu_b);
    B(xamo, amomaxu_b); B(xamo, amocas_b);
    B(xamo, amoadd_h); B(xamo, amoswap_h); B(xamo, amoand_h); B(xamo, amoor_h);
    B(xamo, amoxor_h); B(xamo, amomin_h); B(xamo, amomax_h); B(xamo, amominu_h);
    B(xamo, amomaxu_h); B(xamo, amocas_h);
  }
  // 6, 7. Wait on reservation set, landing pad.
  if (has(EXT_ZAWRS)) {
    B(noarg, wrs_sto); B(noarg, wrs_nto);
  }
  if (has(EXT_ZICFILP)) ROW(lpad);

  // 8. Base integer, with its pseudo-instructions first.
  ARGS("j", MATCH_jal, MASK_jal | RD, &jump_target);
  ARGS("jal", MATCH_jal | 1u << 7, MASK_jal | RD, &jump_target);
  ROW(jal);
  add_b1type_insn(d, "beqz", MATCH_beq, MASK_beq | RS2);
  add_b1type_insn(d, "bnez", MATCH_bne, MASK_bne | RS2);
  add_b1type_insn(d, "bltz", MATCH_blt, MASK_blt | RS2);
  add_b1type_insn(d, "bgez", MATCH_bge, MASK_bge | RS2);
  B(btype, beq); B(btype, bne); B(btype, blt); B(btype, bge); B(btype, bltu); B(btype, bgeu);
  ROW(lui);
  ROW(auipc);
  ARGS("ret", MATCH_jalr | 1u << 15, ALL);
  ARGS("jr", MATCH_jalr, MASK_jalr | RD | IMM12, &xrs1);
  ARGS("jalr", MATCH_jalr | 1u << 7, MASK_jalr | RD | IMM12, &xrs1);
  B(itype, jalr);
  add_noarg_insn(d, "nop", MATCH_addi, ALL);
  ARGS("li", MATCH_addi, MASK_addi | RS1, &xrd, &imm);
  ARGS("mv", MATCH_addi, MASK_addi | IMM12, &xrd, &xrs1);
  B(itype, addi); B(itype, slti);
  ARGS("seqz", MATCH_sltiu | 1u << 20, MASK_sltiu | IMM12, &xrd, &xrs1);
  B(itype, sltiu);
  ARGS("not", MATCH_xori | IMM12, MASK_xori | IMM12, &xrd, &xrs1);
  B(itype, xori);
  B(itype_shift, slli); B(itype_shift, srli); B(itype_shift, srai);
  B(itype, ori); B(itype, andi);
  ARGS("sext.w", MATCH_addiw, MASK_addiw | IMM12, &xrd, &xrs1);
  B(itype, addiw);
  B(itype_shift, slliw); B(itype_shift, srliw); B(itype_shift, sraiw);
  B(rtype, add); B(rtype, sub); B(rtype, sll); B(rtype, slt);
  ARGS("snez", MATCH_sltu, MASK_sltu | RS1, &xrd, &xrs2);
  B(rtype, sltu); B(rtype, xor); B(rtype, srl); B(rtype, sra); B(rtype, or); B(rtype, and);
  B(rtype, addw); B(rtype, subw); B(rtype, sllw); B(rtype, srlw); B(rtype, sraw);
  B(noarg, ecall); B(noarg, ebreak); B(noarg, mret); B(noarg, dret); B(noarg, wfi);
  ROW(fence);
  B(noarg, fence_i);
  ARGS("csrr", MATCH_csrrs, MASK_csrrs | RS1, &xrd, &csr);
  ARGS("csrw", MATCH_csrrw, MASK_csrrw | RD, &csr, &xrs1);
  ARGS("csrs", MATCH_csrrs, MASK_csrrs | RD, &csr, &xrs1);
  ARGS("csrc", MATCH_csrrc, MASK_csrrc | RD, &csr, &xrs1);
  ARGS("csrwi", MATCH_csrrwi, MASK_csrrwi | RD, &csr, &zimm5);
  ARGS("csrsi", MATCH_csrrsi, MASK_csrrsi | RD, &csr, &zimm5);
  ARGS("csrci", MATCH_csrrci, MASK_csrrci | RD, &csr, &zimm5);
  ROW(csrrw); ROW(csrrs); ROW(csrrc);
  ROW(csrrwi); ROW(csrrsi); ROW(csrrci);

  // 9, 10. Supervisor, multiply and divide.
  if (letter('S')) {
    B(noarg, sret);
    B(sfence, sfence_vma);
  }
  if (letter('M')) {
    B(rtype, mul); B(rtype, mulh); B(rtype, mulhu); B(rtype, mulhsu); B(rtype, mulw);
    B(rtype, div); B(rtype, divu); B(rtype, rem); B(rtype, remu);
    B(rtype, divw); B(rtype, divuw); B(rtype, remw); B(rtype, remuw);
  }

  // 11 to 15. Bit manipulation.
  if (has(EXT_ZBA)) {
    B(rtype, sh1add); B(rtype, sh2add); B(rtype, sh3add);
    if (xlen == 64) {
      B(itype_shift, slli_uw);
      ARGS("zext.w", MATCH_add_uw, MASK_add_uw | RS2, &xrd, &xrs1);
      B(rtype, add_uw); B(rtype, sh1add_uw); B(rtype, sh2add_uw); B(rtype, sh3add_uw);
    }
  }
  // rev8 is the byte-reversing grevi, XLEN - 8; zext.h is pack (packw on
  // RV64) with rs2 zero.
  const uint32_t rev8 = MATCH_grevi | (xlen - 8) << 20;
  const uint32_t shamt_fixed = MASK_grevi | 0x3u << 24 | RS2;
  if (has(EXT_ZBB)) {
    B(rtype, ror); B(rtype, rol);
    B(itype_shift, rori);
    B(r1type, ctz); B(r1type, clz); B(r1type, cpop);
    B(rtype, min); B(rtype, minu); B(rtype, max); B(rtype, maxu);
    B(rtype, andn); B(rtype, orn); B(rtype, xnor);
    B(r1type, sext_b); B(r1type, sext_h);
    ARGS("rev8", rev8, shamt_fixed, &xrd, &xrs1);
    ARGS("orc.b", MATCH_gorci | 7u << 20, shamt_fixed, &xrd, &xrs1);
    if (xlen == 32)
      ARGS("zext.h", MATCH_pack, MASK_pack | RS2, &xrd, &xrs1);
    else
      ARGS("zext.h", MATCH_packw, MASK_packw | RS2, &xrd, &xrs1);
    if (xlen == 64) {
      B(rtype, rorw); B(rtype, rolw);
      B(itype_shift, roriw);
      B(r1type, ctzw); B(r1type, clzw); B(r1type, cpopw);
    }
  }
  if (has(EXT_ZBC)) {
    B(rtype, clmul); B(rtype, clmulh); B(rtype, clmulr);
  }
  if (has(EXT_ZBS)) {
    B(rtype, bclr); B(rtype, binv); B(rtype, bset); B(rtype, bext);
    B(itype_shift, bclri); B(itype_shift, binvi); B(itype_shift, bseti); B(itype_shift, bexti);
  }
  if (has(EXT_ZBKB)) {
    ARGS("brev8", MATCH_grevi | 7u << 20, shamt_fixed, &xrd, &xrs1);
    ARGS("rev8", rev8, shamt_fixed, &xrd, &xrs1);
    B(rtype, pack); B(rtype, packh);
    if (xlen == 64) B(rtype, packw);
  }

  // 16. Fine-grained address-translation fences.
  if (has(EXT_SVINVAL)) {
    B(noarg, sfence_w_inval); B(noarg, sfence_inval_ir);
    B(sfence, sinval_vma); B(sfence, hinval_vvma); B(sfence, hinval_gvma);
  }

  // 17, 18. Single precision, in floating-point and in integer registers.
  if (letter('F')) {
    B(fload, flw); B(fstore, fsw);
    B(frtype, fadd_s); B(frtype, fsub_s); B(frtype, fmul_s); B(frtype, fdiv_s);
    B(fr1type, fsqrt_s);
    B(frtype, fmin_s); B(frtype, fmax_s);
    B(fr3type, fmadd_s); B(fr3type, fmsub_s); B(fr3type, fnmadd_s); B(fr3type, fnmsub_s);
    B(frtype, fsgnj_s); B(frtype, fsgnjn_s); B(frtype, fsgnjx_s);
    B(fr1type, fcvt_s_d); B(fr1type, fcvt_s_q);
    B(xftype, fcvt_s_l); B(xftype, fcvt_s_lu); B(xftype, fcvt_s_w); B(xftype, fcvt_s_wu);
    B(xftype, fmv_w_x);
    B(fxtype, fcvt_l_s); B(fxtype, fcvt_lu_s); B(fxtype, fcvt_w_s); B(fxtype, fcvt_wu_s);
    B(fxtype, fclass_s); B(fxtype, fmv_x_w);
    B(fx2type, feq_s); B(fx2type, flt_s); B(fx2type, fle_s);
  }
  if (has(EXT_ZFINX)) {
    B(rtype, fadd_s); B(rtype, fsub_s); B(rtype, fmul_s); B(rtype, fdiv_s);
    B(r1type, fsqrt_s);
    B(rtype, fmin_s); B(rtype, fmax_s);
    B(r3type, fmadd_s); B(r3type, fmsub_s); B(r3type, fnmadd_s); B(r3type, fnmsub_s);
    B(rtype, fsgnj_s); B(rtype, fsgnjn_s); B(rtype, fsgnjx_s);
    B(r1type, fcvt_s_d); B(r1type, fcvt_s_l); B(r1type, fcvt_s_lu); B(r1type, fcvt_s_w);
    B(r1type, fcvt_s_wu); B(r1type, fcvt_l_s); B(r1type, fcvt_lu_s); B(r1type, fcvt_w_s);
    B(r1type, fcvt_wu_s); B(r1type, fclass_s);
    B(rtype, feq_s); B(rtype, flt_s); B(rtype, fle_s);
  }

  // 19. Double precision.
  if (letter('D')) {
    B(fload, fld); B(fstore, fsd);
    B(frtype, fadd_d); B(frtype, fsub_d); B(frtype, fmul_d); B(frtype, fdiv_d);
    B(fr1type, fsqrt_d);
    B(frtype, fmin_d); B(frtype, fmax_d);
    B(fr3type, fmadd_d); B(fr3type, fmsub_d); B(fr3type, fnmadd_d); B(fr3type, fnmsub_d);
    B(frtype, fsgnj_d); B(frtype, fsgnjn_d); B(frtype, fsgnjx_d);
    B(fr1type, fcvt_d_s); B(fr1type, fcvt_d_q);
    B(xftype, fcvt_d_l); B(xftype, fcvt_d_lu); B(xftype, fcvt_d_w); B(xftype, fcvt_d_wu);
    B(xftype, fmv_d_x);
    B(fxtype, fcvt_l_d); B(fxtype, fcvt_lu_d); B(fxtype, fcvt_w_d); B(fxtype, fcvt_wu_d);
    B(fxtype, fclass_d); B(fxtype, fmv_x_d);
    B(fx2type, feq_d); B(fx2type, flt_d); B(fx2type, fle_d);
  }

  // 20. Additional floating-point instructions.
  if (has(EXT_ZFA)) {
    B(flitype, fli_s);
    B(frtype, fminm_s); B(frtype, fmaxm_s);
    B(fr1type, fround_s); B(fr1type, froundnx_s);
    B(fx2type, fleq_s); B(fx2type, fltq_s);
    if (has(EXT_ZFH) || has(EXT_ZVFH)) {
      B(flitype, fli_h);
      B(frtype, fminm_h); B(frtype, fmaxm_h);
      B(fr1type, fround_h); B(fr1type, froundnx_h);
      B(fx2type, fleq_h); B(fx2type, fltq_h);
    }
    if (letter('D')) {
      B(flitype, fli_d);
      B(frtype, fminm_d); B(frtype, fmaxm_d);
      B(fr1type, fround_d); B(fr1type, froundnx_d);
      B(fx2type, fleq_d); B(fx2type, fltq_d);
      if (xlen == 32) {
        B(xf2type, fmvp_d_x);
        B(fxtype, fmvh_x_d);
      }
    }
    if (letter('Q')) {
      B(flitype, fli_q);
      B(frtype, fminm_q); B(frtype, fmaxm_q);
      B(fr1type, fround_q); B(fr1type, froundnx_q);
      B(fx2type, fleq_q); B(fx2type, fltq_q);
      if (xlen == 64) {
        B(xf2type, fmvp_q_x);
        B(fxtype, fmvh_x_q);
      }
    }
  }

  // 21. Double precision in integer registers.
  if (has(EXT_ZDINX)) {
    B(rtype, fadd_d); B(rtype, fsub_d); B(rtype, fmul_d); B(rtype, fdiv_d);
    B(r1type, fsqrt_d);
    B(rtype, fmin_d); B(rtype, fmax_d);
    B(r3type, fmadd_d); B(r3type, fmsub_d); B(r3type, fnmadd_d); B(r3type, fnmsub_d);
    B(rtype, fsgnj_d); B(rtype, fsgnjn_d); B(rtype, fsgnjx_d);
    B(r1type, fcvt_d_s);
    B(r1type, fcvt_d_l); B(r1type, fcvt_d_lu); B(r1type, fcvt_d_w); B(r1type, fcvt_d_wu);
    B(r1type, fcvt_l_d); B(r1type, fcvt_lu_d); B(r1type, fcvt_w_d); B(r1type, fcvt_wu_d);
    B(r1type, fclass_d);
    B(rtype, feq_d); B(rtype, flt_d); B(rtype, fle_d);
  }

  // 22, 23. Half precision, in floating-point and in integer registers.
  if (has(EXT_ZFH)) {
    B(frtype, fadd_h); B(frtype, fsub_h); B(frtype, fmul_h); B(frtype, fdiv_h);
    B(fr1type, fsqrt_h);
    B(frtype, fmin_h); B(frtype, fmax_h);
    B(fr3type, fmadd_h); B(fr3type, fmsub_h); B(fr3type, fnmadd_h); B(fr3type, fnmsub_h);
    B(frtype, fsgnj_h); B(frtype, fsgnjn_h); B(frtype, fsgnjx_h);
    B(xftype, fcvt_h_l); B(xftype, fcvt_h_lu); B(xftype, fcvt_h_w); B(xftype, fcvt_h_wu);
    B(fxtype, fcvt_l_h); B(fxtype, fcvt_lu_h); B(fxtype, fcvt_w_h); B(fxtype, fcvt_wu_h);
    B(fxtype, fclass_h);
    B(fx2type, feq_h); B(fx2type, flt_h); B(fx2type, fle_h);
  }
  if (has(EXT_ZHINX)) {
    B(rtype, fadd_h); B(rtype, fsub_h); B(rtype, fmul_h); B(rtype, fdiv_h);
    B(r1type, fsqrt_h);
    B(rtype, fmin_h); B(rtype, fmax_h);
    B(r3type, fmadd_h); B(r3type, fmsub_h); B(r3type, fnmadd_h); B(r3type, fnmsub_h);
    B(rtype, fsgnj_h); B(rtype, fsgnjn_h); B(rtype, fsgnjx_h);
    B(r1type, fcvt_h_l); B(r1type, fcvt_h_lu); B(r1type, fcvt_h_w); B(r1type, fcvt_h_wu);
    B(r1type, fcvt_l_h); B(r1type, fcvt_lu_h); B(r1type, fcvt_w_h); B(r1type, fcvt_wu_h);
    B(r1type, fclass_h);
    B(rtype, feq_h); B(rtype, flt_h); B(rtype, fle_h);
  }

  // 24 to 26. Half-precision conversions and moves.
  if (has(EXT_ZFHMIN)) {
    B(fr1type, fcvt_h_s); B(fr1type, fcvt_h_d); B(fr1type, fcvt_h_q);
    B(fr1type, fcvt_s_h); B(fr1type, fcvt_d_h); B(fr1type, fcvt_q_h);
  }
  if (has(EXT_INTERNAL_ZFH_MOVE)) {
    B(fload, flh); B(fstore, fsh);
    B(xftype, fmv_h_x); B(fxtype, fmv_x_h);
  }
  if (has(EXT_ZHINXMIN)) {
    B(r1type, fcvt_h_s); B(r1type, fcvt_h_d); B(r1type, fcvt_s_h); B(r1type, fcvt_d_h);
  }

  // 27. Quad precision.
  if (letter('Q')) {
    B(fload, flq); B(fstore, fsq);
    B(frtype, fadd_q); B(frtype, fsub_q); B(frtype, fmul_q); B(frtype, fdiv_q);
    B(fr1type, fsqrt_q);
    B(frtype, fmin_q); B(frtype, fmax_q);
    B(fr3type, fmadd_q); B(fr3type, fmsub_q); B(fr3type, fnmadd_q); B(fr3type, fnmsub_q);
    B(frtype, fsgnj_q); B(frtype, fsgnjn_q); B(frtype, fsgnjx_q);
    B(fr1type, fcvt_q_s); B(fr1type, fcvt_q_d);
    B(xftype, fcvt_q_l); B(xftype, fcvt_q_lu); B(xftype, fcvt_q_w); B(xftype, fcvt_q_wu);
    B(fxtype, fcvt_l_q); B(fxtype, fcvt_lu_q); B(fxtype, fcvt_w_q); B(fxtype, fcvt_wu_q);
    B(fxtype, fclass_q);
    B(fx2type, feq_q); B(fx2type, flt_q); B(fx2type, fle_q);
  }

  // 28. bfloat16 conversions.
  if (has(EXT_ZFBFMIN)) {
    B(fr1type, fcvt_bf16_s); B(fr1type, fcvt_s_bf16);
  }

  // 29. Hypervisor loads, stores and fences.
  if (letter('H')) {
    B(xlr, hlv_b); B(xlr, hlv_bu); B(xlr, hlv_h); B(xlr, hlv_hu); B(xlr, hlv_w);
    B(xlr, hlv_wu); B(xlr, hlv_d); B(xlr, hlvx_hu); B(xlr, hlvx_wu);
    B(xst, hsv_b); B(xst, hsv_h); B(xst, hsv_w); B(xst, hsv_d);
    B(sfence, hfence_gvma); B(sfence, hfence_vvma);
  }

  // 30 to 35. Compressed.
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
  if (has(EXT_ZCMP)) {
    ROW(cm_push); ROW(cm_pop); ROW(cm_popret); ROW(cm_popretz);
    ROW(cm_mva01s); ROW(cm_mvsa01);
  }
  if (has(EXT_ZCMT)) {
    // Table indexes 0 to 31 jump without linking.
    ARGS("cm.jt", MATCH_cm_jalt, MASK_cm_jalt | 0x7u << 7, &rvcm_jt_index);
    ROW(cm_jalt);
  }

  // 36. Vector.
  if (isa->get_vlen() != 0) {
    ROW(vsetivli); ROW(vsetvli); B(rtype, vsetvl);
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

  // 37, 38. Vector bfloat16.
  if (has(EXT_ZVFBFMIN)) {
    B(vector_v, vfncvtbf16_f_f_w); B(vector_v, vfwcvtbf16_f_f_v);
  }
  // The widening bfloat16 multiply-add reads its operands as every other
  // multiply-add does: vd, vs1 (or rs1), vs2.
  if (has(EXT_ZVFBFWMA)) {
    B(vector_multiplyadd_vv, vfwmaccbf16_vv); B(vector_multiplyadd_vf, vfwmaccbf16_vf);
  }

  // 39. Multiplication without division (found after letter M's rows).
  if (has(EXT_ZMMUL)) {
    B(rtype, mul); B(rtype, mulh); B(rtype, mulhu); B(rtype, mulhsu); B(rtype, mulw);
  }

  // 40 to 42. Cache blocks, conditional zero.
  if (has(EXT_ZICBOM)) {
    ROW(cbo_clean); ROW(cbo_flush); ROW(cbo_inval);
  }
  if (has(EXT_ZICBOZ)) ROW(cbo_zero);
  if (has(EXT_ZICOND)) {
    B(rtype, czero_eqz); B(rtype, czero_nez);
  }

  // 43, 44. May-be-operations. With shadow stacks, the encodings that
  // sspopchk, ssrdp and sspush take are left out of mop.r.28 and mop.rr.7:
  // those two are then described encoding by encoding.
  const bool zicfiss = has(EXT_ZICFISS);
  if (has(EXT_ZIMOP)) {
    B(r1type, mop_r_0); B(r1type, mop_r_1); B(r1type, mop_r_2); B(r1type, mop_r_3);
    B(r1type, mop_r_4); B(r1type, mop_r_5); B(r1type, mop_r_6); B(r1type, mop_r_7);
    B(r1type, mop_r_8); B(r1type, mop_r_9); B(r1type, mop_r_10); B(r1type, mop_r_11);
    B(r1type, mop_r_12); B(r1type, mop_r_13); B(r1type, mop_r_14); B(r1type, mop_r_15);
    B(r1type, mop_r_16); B(r1type, mop_r_17); B(r1type, mop_r_18); B(r1type, mop_r_19);
    B(r1type, mop_r_20); B(r1type, mop_r_21); B(r1type, mop_r_22); B(r1type, mop_r_23);
    B(r1type, mop_r_24); B(r1type, mop_r_25); B(r1type, mop_r_26); B(r1type, mop_r_27);
    if (zicfiss) {
      for (uint32_t rd = 0; rd < 32; rd++)
        for (uint32_t rs1 = 0; rs1 < 32; rs1++) {
          if (rd == 0 && (rs1 == 1 || rs1 == 5)) continue;  // sspopchk
          if (rd != 0 && rs1 == 0) continue;                  // ssrdp
          ARGS("mop.r.28", MATCH_mop_r_28 | rd << 7 | rs1 << 15, ALL, &xrd, &xrs1);
        }
    } else {
      B(r1type, mop_r_28);
    }
    B(r1type, mop_r_29); B(r1type, mop_r_30); B(r1type, mop_r_31);
    B(rtype, mop_rr_0); B(rtype, mop_rr_1); B(rtype, mop_rr_2); B(rtype, mop_rr_3);
    B(rtype, mop_rr_4); B(rtype, mop_rr_5); B(rtype, mop_rr_6);
    if (zicfiss) {
      for (uint32_t rd = 0; rd < 32; rd++)
        for (uint32_t rs1 = 0; rs1 < 32; rs1++)
          for (uint32_t rs2 = 0; rs2 < 32; rs2++) {
            if (rd == 0 && rs1 == 0 && (rs2 == 1 || rs2 == 5)) continue;  // sspush
            ARGS("mop.rr.7", MATCH_mop_rr_7 | rd << 7 | rs1 << 15 | rs2 << 20, ALL, &xrd, &xrs1,
                 &xrs2);
          }
    } else {
      B(rtype, mop_rr_7);
    }
  }
  if (has(EXT_ZCMOP)) {
    if (!zicfiss) B(noarg, c_mop_1);
    B(noarg, c_mop_3);
    if (!zicfiss) B(noarg, c_mop_5);
    B(noarg, c_mop_7); B(noarg, c_mop_9); B(noarg, c_mop_11); B(noarg, c_mop_13);
    B(noarg, c_mop_15);
  }

  // 45 to 50. Scalar cryptography.
  if (has(EXT_ZKND) || has(EXT_ZKNE)) {
    ROW(aes64ks1i);
    B(rtype, aes64ks2);
  }
  if (has(EXT_ZKND)) {
    if (xlen == 64) {
      B(rtype, aes64ds); B(rtype, aes64dsm);
      B(r1type, aes64im);
    } else {
      ROW(aes32dsi); ROW(aes32dsmi);
    }
  }
  if (has(EXT_ZKNE)) {
    if (xlen == 64) {
      B(rtype, aes64es); B(rtype, aes64esm);
    } else {
      ROW(aes32esi); ROW(aes32esmi);
    }
  }
  if (has(EXT_ZKNH)) {
    B(r1type, sha256sig0); B(r1type, sha256sig1); B(r1type, sha256sum0); B(r1type, sha256sum1);
    if (xlen == 64) {
      B(r1type, sha512sig0); B(r1type, sha512sig1); B(r1type, sha512sum0);
      B(r1type, sha512sum1);
    } else {
      B(rtype, sha512sig0h); B(rtype, sha512sig0l); B(rtype, sha512sig1h);
      B(rtype, sha512sig1l); B(rtype, sha512sum0r); B(rtype, sha512sum1r);
    }
  }
  if (has(EXT_ZKSED)) {
    ROW(sm4ed); ROW(sm4ks);
  }
  if (has(EXT_ZKSH)) {
    B(r1type, sm3p0); B(r1type, sm3p1);
  }

  // 51 to 57. Vector bit manipulation and cryptography.
  if (has(EXT_ZVBB)) {
    B(vector_vv, vandn_vv); B(vector_vx, vandn_vx);
    B(vector_v, vbrev_v); B(vector_v, vbrev8_v); B(vector_v, vrev8_v); B(vector_v, vclz_v);
    B(vector_v, vctz_v); B(vector_v, vcpop_v);
    B(vector_vv, vrol_vv); B(vector_vx, vrol_vx); B(vector_vv, vror_vv); B(vector_vx, vror_vx);
    B(vector_viu_z6, vror_vi);
    B(vector_vv, vwsll_vv); B(vector_vx, vwsll_vx); B(vector_viu, vwsll_vi);
  }
  if (has(EXT_ZVBC)) {
    B(vector_vv, vclmul_vv); B(vector_vx, vclmul_vx);
    B(vector_vv, vclmulh_vv); B(vector_vx, vclmulh_vx);
  }
  if (has(EXT_ZVKG)) {
    B(vector_v, vgmul_vv); B(vector_vv, vghsh_vv);
  }
  if (has(EXT_ZVKNED)) {
    B(vector_v, vaesdm_vv); B(vector_v, vaesdm_vs); B(vector_v, vaesdf_vv);
    B(vector_v, vaesdf_vs); B(vector_v, vaesem_vv); B(vector_v, vaesem_vs);
    B(vector_v, vaesef_vv); B(vector_v, vaesef_vs); B(vector_v, vaesz_vs);
    B(vector_viu, vaeskf1_vi); B(vector_viu, vaeskf2_vi);
  }
  if (has(EXT_ZVKNHA) || has(EXT_ZVKNHB)) {
    B(vector_vv, vsha2ms_vv); B(vector_vv, vsha2ch_vv); B(vector_vv, vsha2cl_vv);
  }
  if (has(EXT_ZVKSED)) {
    B(vector_viu, vsm4k_vi); B(vector_v, vsm4r_vv); B(vector_v, vsm4r_vs);
  }
  if (has(EXT_ZVKSH)) {
    B(vector_viu, vsm3c_vi); B(vector_vv, vsm3me_vv);
  }

  // 58. Load-acquire and store-release.
  if (has(EXT_ZALASR)) {
    B(xlr, lb_aq); B(xlr, lh_aq); B(xlr, lw_aq); B(xlr, ld_aq);
    B(xst, sb_rl); B(xst, sh_rl); B(xst, sw_rl); B(xst, sd_rl);
  }

  // 59. Shadow stacks.
  if (zicfiss) {
    ARGS("sspush", MATCH_sspush_x1, MASK_sspush_x1, &xrs2);
    ARGS("sspush", MATCH_sspush_x5, MASK_sspush_x5, &xrs2);
    ARGS("sspopchk", MATCH_sspopchk_x1, MASK_sspopchk_x1, &xrs1);
    ARGS("sspopchk", MATCH_sspopchk_x5, MASK_sspopchk_x5, &xrs1);
    ROW(ssrdp);
    B(xamo, ssamoswap_w);
    if (xlen == 64) B(xamo, ssamoswap_d);
    if (has(EXT_ZCA)) {
      ARGS("c.sspush", MATCH_c_sspush_x1, MASK_c_sspush_x1, &rvc_ra);
      ARGS("c.sspopchk", MATCH_c_sspopchk_x5, MASK_c_sspopchk_x5, &rvc_t0);
    }
  }

#undef ROW
#undef B
#undef ARGS
}
