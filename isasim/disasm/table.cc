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
  const uint32_t whole_regs[4][2] = {
      {8, MATCH_vl8re8_v}, {4, MATCH_vl4re8_v}, {2, MATCH_vl2re8_v}, {1, MATCH_vl1re8_v}};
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
// These three add unconditionally: a row added through ROW or XROW stands
// under a condition of its own, which says why it is not the row's column.
#define ROW(n) add_form_insn(d, #n, MATCH_##n, MASK_##n, FORM_##n, xlen)
#define XROW(n) add_form_insn(d, #n, MATCH_##n, MASK_##n, in_integer_registers(FORM_##n), xlen)
#define ARGS(name, match, mask, ...) add_insn_args(d, name, match, mask, {__VA_ARGS__})
// A row added when its own extension column admits it. The disassembler
// prints the RV64-only rows under RV32 as well: OWN_ANY_XLEN takes the
// column's extensions and leaves its XLEN aside.
#define OWN(n) \
  if (EXT_OF_##n.enabled(*isa)) ROW(n)
#define OWN_ANY_XLEN(n) \
  if (EXT_OF_##n.enabled_any_xlen(*isa)) ROW(n)
// A narrowed form of row n (a pseudo-instruction, or the row under another
// name), added when row n's column admits it.
#define NARROW(n, name, match, mask, ...) \
  if (EXT_OF_##n.enabled(*isa)) ARGS(name, match, mask, __VA_ARGS__)

  // Always: the illegal instruction (csrrw zero, cycle, zero), the
  // all-zero halfword, prefetch hints, pause, loads and stores.
  ARGS("unimp", MATCH_csrrw | 0xc00u << 20, ALL);
  ARGS("c.unimp", MATCH_c_addi4spn, 0xffff);
  OWN(prefetch_r);
  OWN(prefetch_w);
  OWN(prefetch_i);
  OWN(pause);
  OWN(lb);
  OWN(lbu);
  OWN(lh);
  OWN(lhu);
  OWN(lw);
  OWN_ANY_XLEN(lwu);
  OWN_ANY_XLEN(ld);
  OWN(sb);
  OWN(sh);
  OWN(sw);
  OWN_ANY_XLEN(sd);

  // Atomics.
  OWN(amoadd_w);
  OWN(amoswap_w);
  OWN(amoand_w);
  OWN(amoor_w);
  OWN(amoxor_w);
  OWN(amomin_w);
  OWN(amomax_w);
  OWN(amominu_w);
  OWN(amomaxu_w);
  OWN_ANY_XLEN(amoadd_d);
  OWN_ANY_XLEN(amoswap_d);
  OWN_ANY_XLEN(amoand_d);
  OWN_ANY_XLEN(amoor_d);
  OWN_ANY_XLEN(amoxor_d);
  OWN_ANY_XLEN(amomin_d);
  OWN_ANY_XLEN(amomax_d);
  OWN_ANY_XLEN(amominu_d);
  OWN_ANY_XLEN(amomaxu_d);
  OWN(lr_w);
  OWN(sc_w);
  OWN_ANY_XLEN(lr_d);
  OWN_ANY_XLEN(sc_d);
  // Compare-and-swap, byte and halfword atomics.
  OWN(amocas_w);
  OWN(amocas_d);
  OWN_ANY_XLEN(amocas_q);
  // The byte and halfword compare-and-swaps print with Zabha alone; their
  // column also asks for Zacas.
  const bool zabha = has(EXT_ZABHA);
  OWN(amoadd_b);
  OWN(amoswap_b);
  OWN(amoand_b);
  OWN(amoor_b);
  OWN(amoxor_b);
  OWN(amomin_b);
  OWN(amomax_b);
  OWN(amominu_b);
  OWN(amomaxu_b);
  if (zabha) ROW(amocas_b);
  OWN(amoadd_h);
  OWN(amoswap_h);
  OWN(amoand_h);
  OWN(amoor_h);
  OWN(amoxor_h);
  OWN(amomin_h);
  OWN(amomax_h);
  OWN(amominu_h);
  OWN(amomaxu_h);
  if (zabha) ROW(amocas_h);
  // Wait on reservation set, landing pad.
  OWN(wrs_sto);
  OWN(wrs_nto);
  OWN(lpad);

  // Base integer, with its pseudo-instructions first.
  ARGS("j", MATCH_jal, MASK_jal | RD, &jump_target);
  ARGS("jal", MATCH_jal | 1u << 7, MASK_jal | RD, &jump_target);
  OWN(jal);
  add_b1type_insn(d, "beqz", MATCH_beq, MASK_beq | RS2);
  add_b1type_insn(d, "bnez", MATCH_bne, MASK_bne | RS2);
  add_b1type_insn(d, "bltz", MATCH_blt, MASK_blt | RS2);
  add_b1type_insn(d, "bgez", MATCH_bge, MASK_bge | RS2);
  OWN(beq);
  OWN(bne);
  OWN(blt);
  OWN(bge);
  OWN(bltu);
  OWN(bgeu);
  OWN(lui);
  OWN(auipc);
  ARGS("ret", MATCH_jalr | 1u << 15, ALL);
  ARGS("jr", MATCH_jalr, MASK_jalr | RD | IMM12, &xrs1);
  ARGS("jalr", MATCH_jalr | 1u << 7, MASK_jalr | RD | IMM12, &xrs1);
  OWN(jalr);
  add_noarg_insn(d, "nop", MATCH_addi, ALL);
  ARGS("li", MATCH_addi, MASK_addi | RS1, &xrd, &imm);
  ARGS("mv", MATCH_addi, MASK_addi | IMM12, &xrd, &xrs1);
  OWN(addi);
  OWN(slti);
  ARGS("seqz", MATCH_sltiu | 1u << 20, MASK_sltiu | IMM12, &xrd, &xrs1);
  OWN(sltiu);
  ARGS("not", MATCH_xori | IMM12, MASK_xori | IMM12, &xrd, &xrs1);
  OWN(xori);
  OWN(slli);
  OWN(srli);
  OWN(srai);
  OWN(ori);
  OWN(andi);
  ARGS("sext.w", MATCH_addiw, MASK_addiw | IMM12, &xrd, &xrs1);
  OWN_ANY_XLEN(addiw);
  OWN_ANY_XLEN(slliw);
  OWN_ANY_XLEN(srliw);
  OWN_ANY_XLEN(sraiw);
  OWN(add);
  OWN(sub);
  OWN(sll);
  OWN(slt);
  ARGS("snez", MATCH_sltu, MASK_sltu | RS1, &xrd, &xrs2);
  OWN(sltu);
  OWN(xor);
  OWN(srl);
  OWN(sra);
  OWN(or);
  OWN(and);
  OWN_ANY_XLEN(addw);
  OWN_ANY_XLEN(subw);
  OWN_ANY_XLEN(sllw);
  OWN_ANY_XLEN(srlw);
  OWN_ANY_XLEN(sraw);
  OWN(ecall);
  OWN(ebreak);
  OWN(mret);
  OWN(dret);
  OWN(wfi);
  OWN(fence);
  OWN(fence_i);
  ARGS("csrr", MATCH_csrrs, MASK_csrrs | RS1, &xrd, &csr);
  ARGS("csrw", MATCH_csrrw, MASK_csrrw | RD, &csr, &xrs1);
  ARGS("csrs", MATCH_csrrs, MASK_csrrs | RD, &csr, &xrs1);
  ARGS("csrc", MATCH_csrrc, MASK_csrrc | RD, &csr, &xrs1);
  ARGS("csrwi", MATCH_csrrwi, MASK_csrrwi | RD, &csr, &zimm5);
  ARGS("csrsi", MATCH_csrrsi, MASK_csrrsi | RD, &csr, &zimm5);
  ARGS("csrci", MATCH_csrrci, MASK_csrrci | RD, &csr, &zimm5);
  OWN(csrrw);
  OWN(csrrs);
  OWN(csrrc);
  OWN(csrrwi);
  OWN(csrrsi);
  OWN(csrrci);

  // Supervisor, multiply and divide.
  OWN(sret);
  OWN(sfence_vma);
  // The multiplies' column admits M and Zmmul; M's come here, Zmmul's after
  // the other groups.
  if (letter('M')) {
    ROW(mul);
    ROW(mulh);
    ROW(mulhu);
    ROW(mulhsu);
    ROW(mulw);
  }
  OWN(div);
  OWN(divu);
  OWN(rem);
  OWN(remu);
  OWN_ANY_XLEN(divw);
  OWN_ANY_XLEN(divuw);
  OWN_ANY_XLEN(remw);
  OWN_ANY_XLEN(remuw);

  // Bit manipulation.
  OWN(sh1add);
  OWN(sh2add);
  OWN(sh3add);
  OWN(slli_uw);
  NARROW(add_uw, "zext.w", MATCH_add_uw, MASK_add_uw | RS2, &xrd, &xrs1);
  OWN(add_uw);
  OWN(sh1add_uw);
  OWN(sh2add_uw);
  OWN(sh3add_uw);
  // rev8 is the byte-reversing grevi, XLEN - 8; zext.h is pack (packw on
  // RV64) with rs2 zero.
  const uint32_t rev8 = MATCH_grevi | (xlen - 8) << 20;
  const uint32_t shamt_fixed = MASK_grevi | 0x3u << 24 | RS2;
  // The rows that Zbb shares with Zbkb print here with Zbb; Zbkb's group
  // below prints its own share of them.
  const bool zbb = has(EXT_ZBB);
  if (zbb) {
    ROW(ror);
    ROW(rol);
    ROW(rori);
  }
  OWN(ctz);
  OWN(clz);
  OWN(cpop);
  OWN(min);
  OWN(minu);
  OWN(max);
  OWN(maxu);
  if (zbb) {
    ROW(andn);
    ROW(orn);
    ROW(xnor);
  }
  OWN(sext_b);
  OWN(sext_h);
  if (zbb) ARGS("rev8", rev8, shamt_fixed, &xrd, &xrs1);
  NARROW(gorci, "orc.b", MATCH_gorci | 7u << 20, shamt_fixed, &xrd, &xrs1);
  if (zbb) {
    if (xlen == 32)
      ARGS("zext.h", MATCH_pack, MASK_pack | RS2, &xrd, &xrs1);
    else
      ARGS("zext.h", MATCH_packw, MASK_packw | RS2, &xrd, &xrs1);
  }
  if (zbb && xlen == 64) {
    ROW(rorw);
    ROW(rolw);
    ROW(roriw);
  }
  OWN(ctzw);
  OWN(clzw);
  OWN(cpopw);
  // clmul and clmulh serve Zbkc too, which this table does not print.
  if (has(EXT_ZBC)) {
    ROW(clmul);
    ROW(clmulh);
  }
  OWN(clmulr);
  OWN(bclr);
  OWN(binv);
  OWN(bset);
  OWN(bext);
  OWN(bclri);
  OWN(binvi);
  OWN(bseti);
  OWN(bexti);
  // Zbkb's share of the rows it has in common with Zbb.
  const bool zbkb = has(EXT_ZBKB);
  if (zbkb) {
    ARGS("brev8", MATCH_grevi | 7u << 20, shamt_fixed, &xrd, &xrs1);
    ARGS("rev8", rev8, shamt_fixed, &xrd, &xrs1);
    ROW(pack);
  }
  OWN(packh);
  if (zbkb && xlen == 64) ROW(packw);

  // Fine-grained address-translation fences.
  OWN(sfence_w_inval);
  OWN(sfence_inval_ir);
  OWN(sinval_vma);
  OWN(hinval_vvma);
  OWN(hinval_gvma);

  // Single precision, in floating-point and in integer registers. The
  // columns of the computational rows admit F and Zfinx alike: the register
  // file picks the form. fcvt.s.d and fcvt.s.q come with F.
  const bool f = letter('F');
  OWN(flw);
  OWN(fsw);
  if (f) {
    ROW(fadd_s);
    ROW(fsub_s);
    ROW(fmul_s);
    ROW(fdiv_s);
    ROW(fsqrt_s);
    ROW(fmin_s);
    ROW(fmax_s);
    ROW(fmadd_s);
    ROW(fmsub_s);
    ROW(fnmadd_s);
    ROW(fnmsub_s);
    ROW(fsgnj_s);
    ROW(fsgnjn_s);
    ROW(fsgnjx_s);
    ROW(fcvt_s_d);
    ROW(fcvt_s_q);
    ROW(fcvt_s_l);
    ROW(fcvt_s_lu);
    ROW(fcvt_s_w);
    ROW(fcvt_s_wu);
  }
  OWN(fmv_w_x);
  if (f) {
    ROW(fcvt_l_s);
    ROW(fcvt_lu_s);
    ROW(fcvt_w_s);
    ROW(fcvt_wu_s);
    ROW(fclass_s);
  }
  OWN(fmv_x_w);
  if (f) {
    ROW(feq_s);
    ROW(flt_s);
    ROW(fle_s);
  }
  if (has(EXT_ZFINX)) {
    XROW(fadd_s);
    XROW(fsub_s);
    XROW(fmul_s);
    XROW(fdiv_s);
    XROW(fsqrt_s);
    XROW(fmin_s);
    XROW(fmax_s);
    XROW(fmadd_s);
    XROW(fmsub_s);
    XROW(fnmadd_s);
    XROW(fnmsub_s);
    XROW(fsgnj_s);
    XROW(fsgnjn_s);
    XROW(fsgnjx_s);
    XROW(fcvt_s_d);
    XROW(fcvt_s_l);
    XROW(fcvt_s_lu);
    XROW(fcvt_s_w);
    XROW(fcvt_s_wu);
    XROW(fcvt_l_s);
    XROW(fcvt_lu_s);
    XROW(fcvt_w_s);
    XROW(fcvt_wu_s);
    XROW(fclass_s);
    XROW(feq_s);
    XROW(flt_s);
    XROW(fle_s);
  }

  // Double precision: as for single precision, D's register file picks the
  // form; fcvt.d.q comes with D.
  const bool dbl = letter('D');
  OWN(fld);
  OWN(fsd);
  if (dbl) {
    ROW(fadd_d);
    ROW(fsub_d);
    ROW(fmul_d);
    ROW(fdiv_d);
    ROW(fsqrt_d);
    ROW(fmin_d);
    ROW(fmax_d);
    ROW(fmadd_d);
    ROW(fmsub_d);
    ROW(fnmadd_d);
    ROW(fnmsub_d);
    ROW(fsgnj_d);
    ROW(fsgnjn_d);
    ROW(fsgnjx_d);
    ROW(fcvt_d_s);
    ROW(fcvt_d_q);
    ROW(fcvt_d_l);
    ROW(fcvt_d_lu);
    ROW(fcvt_d_w);
    ROW(fcvt_d_wu);
  }
  OWN_ANY_XLEN(fmv_d_x);
  if (dbl) {
    ROW(fcvt_l_d);
    ROW(fcvt_lu_d);
    ROW(fcvt_w_d);
    ROW(fcvt_wu_d);
    ROW(fclass_d);
  }
  OWN_ANY_XLEN(fmv_x_d);
  if (dbl) {
    ROW(feq_d);
    ROW(flt_d);
    ROW(fle_d);
  }

  // Additional floating-point instructions. The single-precision forms
  // print with Zfa alone, the half-precision ones with Zfh or Zvfh; their
  // columns ask for F and for Zfh.
  const bool zfa = has(EXT_ZFA);
  if (zfa) {
    ROW(fli_s);
    ROW(fminm_s);
    ROW(fmaxm_s);
    ROW(fround_s);
    ROW(froundnx_s);
    ROW(fleq_s);
    ROW(fltq_s);
  }
  if (zfa && (has(EXT_ZFH) || has(EXT_ZVFH))) {
    ROW(fli_h);
    ROW(fminm_h);
    ROW(fmaxm_h);
    ROW(fround_h);
    ROW(froundnx_h);
    ROW(fleq_h);
    ROW(fltq_h);
  }
  OWN(fli_d);
  OWN(fminm_d);
  OWN(fmaxm_d);
  OWN(fround_d);
  OWN(froundnx_d);
  OWN(fleq_d);
  OWN(fltq_d);
  OWN(fmvp_d_x);
  OWN(fmvh_x_d);
  OWN(fli_q);
  OWN(fminm_q);
  OWN(fmaxm_q);
  OWN(fround_q);
  OWN(froundnx_q);
  OWN(fleq_q);
  OWN(fltq_q);
  OWN(fmvp_q_x);
  OWN(fmvh_x_q);

  // Double precision in integer registers.
  if (has(EXT_ZDINX)) {
    XROW(fadd_d);
    XROW(fsub_d);
    XROW(fmul_d);
    XROW(fdiv_d);
    XROW(fsqrt_d);
    XROW(fmin_d);
    XROW(fmax_d);
    XROW(fmadd_d);
    XROW(fmsub_d);
    XROW(fnmadd_d);
    XROW(fnmsub_d);
    XROW(fsgnj_d);
    XROW(fsgnjn_d);
    XROW(fsgnjx_d);
    XROW(fcvt_d_s);
    XROW(fcvt_d_l);
    XROW(fcvt_d_lu);
    XROW(fcvt_d_w);
    XROW(fcvt_d_wu);
    XROW(fcvt_l_d);
    XROW(fcvt_lu_d);
    XROW(fcvt_w_d);
    XROW(fcvt_wu_d);
    XROW(fclass_d);
    XROW(feq_d);
    XROW(flt_d);
    XROW(fle_d);
  }

  // Half precision, in floating-point and in integer registers: the
  // columns admit Zfh and Zhinx alike.
  if (has(EXT_ZFH)) {
    ROW(fadd_h);
    ROW(fsub_h);
    ROW(fmul_h);
    ROW(fdiv_h);
    ROW(fsqrt_h);
    ROW(fmin_h);
    ROW(fmax_h);
    ROW(fmadd_h);
    ROW(fmsub_h);
    ROW(fnmadd_h);
    ROW(fnmsub_h);
    ROW(fsgnj_h);
    ROW(fsgnjn_h);
    ROW(fsgnjx_h);
    ROW(fcvt_h_l);
    ROW(fcvt_h_lu);
    ROW(fcvt_h_w);
    ROW(fcvt_h_wu);
    ROW(fcvt_l_h);
    ROW(fcvt_lu_h);
    ROW(fcvt_w_h);
    ROW(fcvt_wu_h);
    ROW(fclass_h);
    ROW(feq_h);
    ROW(flt_h);
    ROW(fle_h);
  }
  if (has(EXT_ZHINX)) {
    XROW(fadd_h);
    XROW(fsub_h);
    XROW(fmul_h);
    XROW(fdiv_h);
    XROW(fsqrt_h);
    XROW(fmin_h);
    XROW(fmax_h);
    XROW(fmadd_h);
    XROW(fmsub_h);
    XROW(fnmadd_h);
    XROW(fnmsub_h);
    XROW(fsgnj_h);
    XROW(fsgnjn_h);
    XROW(fsgnjx_h);
    XROW(fcvt_h_l);
    XROW(fcvt_h_lu);
    XROW(fcvt_h_w);
    XROW(fcvt_h_wu);
    XROW(fcvt_l_h);
    XROW(fcvt_lu_h);
    XROW(fcvt_w_h);
    XROW(fcvt_wu_h);
    XROW(fclass_h);
    XROW(feq_h);
    XROW(flt_h);
    XROW(fle_h);
  }

  // Half-precision conversions and moves. The conversions print with
  // Zfhmin alone; their columns also admit Zhinxmin and ask for D or Q.
  if (has(EXT_ZFHMIN)) {
    ROW(fcvt_h_s);
    ROW(fcvt_h_d);
    ROW(fcvt_h_q);
    ROW(fcvt_s_h);
    ROW(fcvt_d_h);
    ROW(fcvt_q_h);
  }
  OWN(flh);
  OWN(fsh);
  OWN(fmv_h_x);
  OWN(fmv_x_h);
  if (has(EXT_ZHINXMIN)) {
    XROW(fcvt_h_s);
    XROW(fcvt_h_d);
    XROW(fcvt_s_h);
    XROW(fcvt_d_h);
  }

  // Quad precision.
  OWN(flq);
  OWN(fsq);
  OWN(fadd_q);
  OWN(fsub_q);
  OWN(fmul_q);
  OWN(fdiv_q);
  OWN(fsqrt_q);
  OWN(fmin_q);
  OWN(fmax_q);
  OWN(fmadd_q);
  OWN(fmsub_q);
  OWN(fnmadd_q);
  OWN(fnmsub_q);
  OWN(fsgnj_q);
  OWN(fsgnjn_q);
  OWN(fsgnjx_q);
  OWN(fcvt_q_s);
  OWN(fcvt_q_d);
  OWN_ANY_XLEN(fcvt_q_l);
  OWN_ANY_XLEN(fcvt_q_lu);
  OWN(fcvt_q_w);
  OWN(fcvt_q_wu);
  OWN_ANY_XLEN(fcvt_l_q);
  OWN_ANY_XLEN(fcvt_lu_q);
  OWN(fcvt_w_q);
  OWN(fcvt_wu_q);
  OWN(fclass_q);
  OWN(feq_q);
  OWN(flt_q);
  OWN(fle_q);

  // Conversions to and from bfloat16.
  OWN(fcvt_bf16_s);
  OWN(fcvt_s_bf16);

  // Hypervisor loads, stores and fences.
  OWN(hlv_b);
  OWN(hlv_bu);
  OWN(hlv_h);
  OWN(hlv_hu);
  OWN(hlv_w);
  OWN_ANY_XLEN(hlv_wu);
  OWN_ANY_XLEN(hlv_d);
  OWN(hlvx_hu);
  OWN(hlvx_wu);
  OWN(hsv_b);
  OWN(hsv_h);
  OWN(hsv_w);
  OWN_ANY_XLEN(hsv_d);
  OWN(hfence_gvma);
  OWN(hfence_vvma);

  // Compressed.
  OWN(c_ebreak);
  NARROW(c_jr, "ret", MATCH_c_jr | 1u << 7, 0xffff);
  OWN(c_jr);
  OWN(c_jalr);
  NARROW(c_nop, "c.nop", MATCH_c_nop, 0xffff);
  OWN(c_addi16sp);
  OWN(c_addi4spn);
  OWN(c_li);
  OWN(c_lui);
  OWN(c_addi);
  OWN(c_slli);
  OWN(c_srli);
  OWN(c_srai);
  OWN(c_andi);
  OWN(c_mv);
  OWN(c_add);
  OWN_ANY_XLEN(c_addw);
  OWN(c_sub);
  OWN_ANY_XLEN(c_subw);
  OWN(c_and);
  OWN(c_or);
  OWN(c_xor);
  OWN(c_lwsp);
  OWN(c_swsp);
  OWN(c_lw);
  OWN(c_sw);
  OWN(c_beqz);
  OWN(c_bnez);
  OWN(c_j);
  // c.jal and c.addiw share their bits: RV32 prints c.jal.
  if (xlen == 32) OWN(c_jal);
  OWN(c_addiw);
  // On RV32 these bits are c.flw's and its kin's unless Zclsd takes them.
  if (xlen == 64 || has(EXT_ZCLSD)) {
    OWN(c_ld);
    OWN(c_ldsp);
    OWN(c_sd);
    OWN(c_sdsp);
  }
  OWN(c_fld);
  OWN(c_fldsp);
  OWN(c_fsd);
  OWN(c_fsdsp);
  OWN(c_flw);
  OWN(c_flwsp);
  OWN(c_fsw);
  OWN(c_fswsp);
  // These print with Zcb alone; their columns also ask for Zbb, Zba or a
  // multiply.
  const bool zcb = has(EXT_ZCB);
  OWN(c_zext_b);
  if (zcb) {
    ROW(c_sext_b);
    ROW(c_zext_h);
    ROW(c_sext_h);
  }
  if (zcb && xlen == 64) ROW(c_zext_w);
  OWN(c_not);
  if (zcb) ROW(c_mul);
  OWN(c_lbu);
  OWN(c_lhu);
  OWN(c_lh);
  OWN(c_sb);
  OWN(c_sh);
  OWN(cm_push);
  OWN(cm_pop);
  OWN(cm_popret);
  OWN(cm_popretz);
  OWN(cm_mva01s);
  OWN(cm_mvsa01);
  // Table indexes 0 to 31 jump without linking.
  NARROW(cm_jalt, "cm.jt", MATCH_cm_jalt, MASK_cm_jalt | 0x7u << 7, &rvcm_jt_index);
  OWN(cm_jalt);

  // Vector: with any vector extension (V, or a Zve subset with its VLEN),
  // where the rows' column names V.
  if (isa->get_vlen() != 0) {
    ROW(vsetivli);
    ROW(vsetvli);
    ROW(vsetvl);
    ROW(vlm_v);
    ROW(vsm_v);
    add_vector_memory_insns(d);
    ROW(vs1r_v);
    ROW(vs2r_v);
    ROW(vs4r_v);
    ROW(vs8r_v);

    ROW(vadd_vv);
    ROW(vsub_vv);
    ROW(vminu_vv);
    ROW(vmin_vv);
    ROW(vmaxu_vv);
    ROW(vmax_vv);
    ROW(vand_vv);
    ROW(vor_vv);
    ROW(vxor_vv);
    ROW(vrgather_vv);
    ROW(vrgatherei16_vv);
    ROW(vmadc_vv);
    ROW(vmsbc_vv);
    ROW(vmseq_vv);
    ROW(vmsne_vv);
    ROW(vmsltu_vv);
    ROW(vmslt_vv);
    ROW(vmsleu_vv);
    ROW(vmsle_vv);
    ROW(vsaddu_vv);
    ROW(vsadd_vv);
    ROW(vssubu_vv);
    ROW(vssub_vv);
    ROW(vsll_vv);
    ROW(vsmul_vv);
    ROW(vsrl_vv);
    ROW(vsra_vv);
    ROW(vssrl_vv);
    ROW(vssra_vv);
    ROW(vnsrl_wv);
    ROW(vnsra_wv);
    ROW(vnclipu_wv);
    ROW(vnclip_wv);
    ROW(vwredsumu_vs);
    ROW(vwredsum_vs);
    ROW(vaaddu_vv);
    ROW(vaadd_vv);
    ROW(vasubu_vv);
    ROW(vasub_vv);
    ROW(vredsum_vs);
    ROW(vredand_vs);
    ROW(vredor_vs);
    ROW(vredxor_vs);
    ROW(vredminu_vs);
    ROW(vredmin_vs);
    ROW(vredmaxu_vs);
    ROW(vredmax_vs);
    ROW(vmandn_mm);
    ROW(vmand_mm);
    ROW(vmor_mm);
    ROW(vmxor_mm);
    ROW(vmorn_mm);
    ROW(vmnand_mm);
    ROW(vmnor_mm);
    ROW(vmxnor_mm);
    ROW(vdivu_vv);
    ROW(vdiv_vv);
    ROW(vremu_vv);
    ROW(vrem_vv);
    ROW(vmulhu_vv);
    ROW(vmul_vv);
    ROW(vmulhsu_vv);
    ROW(vmulh_vv);
    ROW(vwaddu_vv);
    ROW(vwadd_vv);
    ROW(vwsubu_vv);
    ROW(vwsub_vv);
    ROW(vwaddu_wv);
    ROW(vwadd_wv);
    ROW(vwsubu_wv);
    ROW(vwsub_wv);
    ROW(vwmulu_vv);
    ROW(vwmulsu_vv);
    ROW(vwmul_vv);
    ROW(vfadd_vv);
    ROW(vfredusum_vs);
    ROW(vfsub_vv);
    ROW(vfredosum_vs);
    ROW(vfmin_vv);
    ROW(vfredmin_vs);
    ROW(vfmax_vv);
    ROW(vfredmax_vs);
    ROW(vfsgnj_vv);
    ROW(vfsgnjn_vv);
    ROW(vfsgnjx_vv);
    ROW(vmfeq_vv);
    ROW(vmfle_vv);
    ROW(vmflt_vv);
    ROW(vmfne_vv);
    ROW(vfdiv_vv);
    ROW(vfmul_vv);
    ROW(vfwadd_vv);
    ROW(vfwredusum_vs);
    ROW(vfwsub_vv);
    ROW(vfwredosum_vs);
    ROW(vfwadd_wv);
    ROW(vfwsub_wv);
    ROW(vfwmul_vv);

    ROW(vadd_vx);
    ROW(vsub_vx);
    ROW(vrsub_vx);
    ROW(vminu_vx);
    ROW(vmin_vx);
    ROW(vmaxu_vx);
    ROW(vmax_vx);
    ROW(vand_vx);
    ROW(vor_vx);
    ROW(vxor_vx);
    ROW(vrgather_vx);
    ROW(vslideup_vx);
    ROW(vslidedown_vx);
    ROW(vmadc_vx);
    ROW(vmsbc_vx);
    ROW(vmseq_vx);
    ROW(vmsne_vx);
    ROW(vmsltu_vx);
    ROW(vmslt_vx);
    ROW(vmsleu_vx);
    ROW(vmsle_vx);
    ROW(vmsgtu_vx);
    ROW(vmsgt_vx);
    ROW(vsaddu_vx);
    ROW(vsadd_vx);
    ROW(vssubu_vx);
    ROW(vssub_vx);
    ROW(vsll_vx);
    ROW(vsmul_vx);
    ROW(vsrl_vx);
    ROW(vsra_vx);
    ROW(vssrl_vx);
    ROW(vssra_vx);
    ROW(vnsrl_wx);
    ROW(vnsra_wx);
    ROW(vnclipu_wx);
    ROW(vnclip_wx);
    ROW(vaaddu_vx);
    ROW(vaadd_vx);
    ROW(vasubu_vx);
    ROW(vasub_vx);
    ROW(vslide1up_vx);
    ROW(vslide1down_vx);
    ROW(vdivu_vx);
    ROW(vdiv_vx);
    ROW(vremu_vx);
    ROW(vrem_vx);
    ROW(vmulhu_vx);
    ROW(vmul_vx);
    ROW(vmulhsu_vx);
    ROW(vmulh_vx);
    ROW(vwaddu_vx);
    ROW(vwadd_vx);
    ROW(vwsubu_vx);
    ROW(vwsub_vx);
    ROW(vwaddu_wx);
    ROW(vwadd_wx);
    ROW(vwsubu_wx);
    ROW(vwsub_wx);
    ROW(vwmulu_vx);
    ROW(vwmulsu_vx);
    ROW(vwmul_vx);

    ROW(vadd_vi);
    ROW(vrsub_vi);
    ROW(vand_vi);
    ROW(vor_vi);
    ROW(vxor_vi);
    ROW(vmadc_vi);
    ROW(vmseq_vi);
    ROW(vmsne_vi);
    ROW(vmsle_vi);
    ROW(vmsgt_vi);
    ROW(vsadd_vi);
    ROW(vsll_vi);

    ROW(vrgather_vi);
    ROW(vslideup_vi);
    ROW(vslidedown_vi);
    ROW(vmsleu_vi);
    ROW(vmsgtu_vi);
    ROW(vsaddu_vi);
    ROW(vsrl_vi);
    ROW(vsra_vi);
    ROW(vssrl_vi);
    ROW(vssra_vi);
    ROW(vnsrl_wi);
    ROW(vnsra_wi);
    ROW(vnclipu_wi);
    ROW(vnclip_wi);

    ROW(vadc_vvm);
    ROW(vsbc_vvm);
    ROW(vmadc_vvm);
    ROW(vmsbc_vvm);
    ROW(vmerge_vvm);
    ROW(vadc_vxm);
    ROW(vsbc_vxm);
    ROW(vmadc_vxm);
    ROW(vmsbc_vxm);
    ROW(vmerge_vxm);
    ROW(vadc_vim);
    ROW(vmadc_vim);
    ROW(vmerge_vim);

    ROW(vzext_vf2);
    ROW(vsext_vf2);
    ROW(vzext_vf4);
    ROW(vsext_vf4);
    ROW(vzext_vf8);
    ROW(vsext_vf8);
    ROW(vmsbf_m);
    ROW(vmsof_m);
    ROW(vmsif_m);
    ROW(viota_m);
    ROW(vfcvt_rtz_xu_f_v);
    ROW(vfcvt_rtz_x_f_v);
    ROW(vfcvt_xu_f_v);
    ROW(vfcvt_x_f_v);
    ROW(vfcvt_f_xu_v);
    ROW(vfcvt_f_x_v);
    ROW(vfwcvt_rtz_xu_f_v);
    ROW(vfwcvt_rtz_x_f_v);
    ROW(vfwcvt_xu_f_v);
    ROW(vfwcvt_x_f_v);
    ROW(vfwcvt_f_xu_v);
    ROW(vfwcvt_f_x_v);
    ROW(vfwcvt_f_f_v);
    ROW(vfncvt_rtz_xu_f_w);
    ROW(vfncvt_rtz_x_f_w);
    ROW(vfncvt_xu_f_w);
    ROW(vfncvt_x_f_w);
    ROW(vfncvt_f_xu_w);
    ROW(vfncvt_f_x_w);
    ROW(vfncvt_f_f_w);
    ROW(vfncvt_rod_f_f_w);
    ROW(vfsqrt_v);
    ROW(vfrsqrt7_v);
    ROW(vfrec7_v);
    ROW(vfclass_v);

    ROW(vmadd_vv);
    ROW(vnmsub_vv);
    ROW(vmacc_vv);
    ROW(vnmsac_vv);
    ROW(vwmaccu_vv);
    ROW(vwmacc_vv);
    ROW(vwmaccsu_vv);
    ROW(vfmadd_vv);
    ROW(vfnmadd_vv);
    ROW(vfmsub_vv);
    ROW(vfnmsub_vv);
    ROW(vfmacc_vv);
    ROW(vfnmacc_vv);
    ROW(vfmsac_vv);
    ROW(vfnmsac_vv);
    ROW(vfwmacc_vv);
    ROW(vfwnmacc_vv);
    ROW(vfwmsac_vv);
    ROW(vfwnmsac_vv);

    ROW(vmadd_vx);
    ROW(vnmsub_vx);
    ROW(vmacc_vx);
    ROW(vnmsac_vx);
    ROW(vwmaccu_vx);
    ROW(vwmacc_vx);
    ROW(vwmaccus_vx);
    ROW(vwmaccsu_vx);

    ROW(vfadd_vf);
    ROW(vfsub_vf);
    ROW(vfmin_vf);
    ROW(vfmax_vf);
    ROW(vfsgnj_vf);
    ROW(vfsgnjn_vf);
    ROW(vfsgnjx_vf);
    ROW(vfslide1up_vf);
    ROW(vfslide1down_vf);
    ROW(vmfeq_vf);
    ROW(vmfle_vf);
    ROW(vmflt_vf);
    ROW(vmfne_vf);
    ROW(vmfgt_vf);
    ROW(vmfge_vf);
    ROW(vfdiv_vf);
    ROW(vfrdiv_vf);
    ROW(vfmul_vf);
    ROW(vfrsub_vf);
    ROW(vfwadd_vf);
    ROW(vfwsub_vf);
    ROW(vfwadd_wf);
    ROW(vfwsub_wf);
    ROW(vfwmul_vf);

    ROW(vfmadd_vf);
    ROW(vfnmadd_vf);
    ROW(vfmsub_vf);
    ROW(vfnmsub_vf);
    ROW(vfmacc_vf);
    ROW(vfnmacc_vf);
    ROW(vfmsac_vf);
    ROW(vfnmsac_vf);
    ROW(vfwmacc_vf);
    ROW(vfwnmacc_vf);
    ROW(vfwmsac_vf);
    ROW(vfwnmsac_vf);

    ROW(vmv_v_i);
    ROW(vmv_v_v);
    ROW(vmv_v_x);
    ROW(vmv1r_v);
    ROW(vmv2r_v);
    ROW(vmv4r_v);
    ROW(vmv8r_v);
    ROW(vmv_x_s);
    ROW(vcpop_m);
    ROW(vfirst_m);
    ROW(vmv_s_x);
    ROW(vid_v);
    ROW(vcompress_vm);
    ROW(vfmv_f_s);
    ROW(vfmv_s_f);
    ROW(vfmerge_vfm);
    ROW(vfmv_v_f);
  }

  // Vector bfloat16.
  OWN(vfncvtbf16_f_f_w);
  OWN(vfwcvtbf16_f_f_v);
  // The widening bfloat16 multiply-add reads its operands as every other
  // multiply-add does: vd, vs1 (or rs1), vs2.
  OWN(vfwmaccbf16_vv);
  OWN(vfwmaccbf16_vf);

  // Multiplication without division: the multiplies' column admits M and
  // Zmmul; Zmmul's come here, after M's.
  if (has(EXT_ZMMUL)) {
    ROW(mul);
    ROW(mulh);
    ROW(mulhu);
    ROW(mulhsu);
    ROW(mulw);
  }

  // Cache blocks, conditional zero.
  OWN(cbo_clean);
  OWN(cbo_flush);
  OWN(cbo_inval);
  OWN(cbo_zero);
  OWN(czero_eqz);
  OWN(czero_nez);

  // May-be-operations. With shadow stacks, the encodings that
  // sspopchk, ssrdp and sspush take are left out of mop.r.28 and mop.rr.7:
  // those two are then described encoding by encoding, and c.mop.1 and
  // c.mop.5 give way to c.sspush and c.sspopchk.
  const bool zicfiss = has(EXT_ZICFISS);
  OWN(mop_r_0);
  OWN(mop_r_1);
  OWN(mop_r_2);
  OWN(mop_r_3);
  OWN(mop_r_4);
  OWN(mop_r_5);
  OWN(mop_r_6);
  OWN(mop_r_7);
  OWN(mop_r_8);
  OWN(mop_r_9);
  OWN(mop_r_10);
  OWN(mop_r_11);
  OWN(mop_r_12);
  OWN(mop_r_13);
  OWN(mop_r_14);
  OWN(mop_r_15);
  OWN(mop_r_16);
  OWN(mop_r_17);
  OWN(mop_r_18);
  OWN(mop_r_19);
  OWN(mop_r_20);
  OWN(mop_r_21);
  OWN(mop_r_22);
  OWN(mop_r_23);
  OWN(mop_r_24);
  OWN(mop_r_25);
  OWN(mop_r_26);
  OWN(mop_r_27);
  if (!zicfiss) {
    OWN(mop_r_28);
  } else if (EXT_OF_mop_r_28.enabled(*isa)) {
    for (uint32_t rd = 0; rd < 32; rd++)
      for (uint32_t rs1 = 0; rs1 < 32; rs1++) {
        if (rd == 0 && (rs1 == 1 || rs1 == 5)) continue;  // sspopchk
        if (rd != 0 && rs1 == 0) continue;                // ssrdp
        ARGS("mop.r.28", MATCH_mop_r_28 | rd << 7 | rs1 << 15, ALL, &xrd, &xrs1);
      }
  }
  OWN(mop_r_29);
  OWN(mop_r_30);
  OWN(mop_r_31);
  OWN(mop_rr_0);
  OWN(mop_rr_1);
  OWN(mop_rr_2);
  OWN(mop_rr_3);
  OWN(mop_rr_4);
  OWN(mop_rr_5);
  OWN(mop_rr_6);
  if (!zicfiss) {
    OWN(mop_rr_7);
  } else if (EXT_OF_mop_rr_7.enabled(*isa)) {
    for (uint32_t rd = 0; rd < 32; rd++)
      for (uint32_t rs1 = 0; rs1 < 32; rs1++)
        for (uint32_t rs2 = 0; rs2 < 32; rs2++) {
          if (rd == 0 && rs1 == 0 && (rs2 == 1 || rs2 == 5)) continue;  // sspush
          ARGS("mop.rr.7", MATCH_mop_rr_7 | rd << 7 | rs1 << 15 | rs2 << 20, ALL, &xrd, &xrs1,
               &xrs2);
        }
  }
  if (!zicfiss) OWN(c_mop_1);
  OWN(c_mop_3);
  if (!zicfiss) OWN(c_mop_5);
  OWN(c_mop_7);
  OWN(c_mop_9);
  OWN(c_mop_11);
  OWN(c_mop_13);
  OWN(c_mop_15);

  // Scalar cryptography.
  OWN_ANY_XLEN(aes64ks1i);
  OWN_ANY_XLEN(aes64ks2);
  OWN(aes64ds);
  OWN(aes64dsm);
  OWN(aes64im);
  OWN(aes32dsi);
  OWN(aes32dsmi);
  OWN(aes64es);
  OWN(aes64esm);
  OWN(aes32esi);
  OWN(aes32esmi);
  OWN(sha256sig0);
  OWN(sha256sig1);
  OWN(sha256sum0);
  OWN(sha256sum1);
  OWN(sha512sig0);
  OWN(sha512sig1);
  OWN(sha512sum0);
  OWN(sha512sum1);
  OWN(sha512sig0h);
  OWN(sha512sig0l);
  OWN(sha512sig1h);
  OWN(sha512sig1l);
  OWN(sha512sum0r);
  OWN(sha512sum1r);
  OWN(sm4ed);
  OWN(sm4ks);
  OWN(sm3p0);
  OWN(sm3p1);

  // Vector bit manipulation and cryptography.
  OWN(vandn_vv);
  OWN(vandn_vx);
  OWN(vbrev_v);
  OWN(vbrev8_v);
  OWN(vrev8_v);
  OWN(vclz_v);
  OWN(vctz_v);
  OWN(vcpop_v);
  OWN(vrol_vv);
  OWN(vrol_vx);
  OWN(vror_vv);
  OWN(vror_vx);
  OWN(vror_vi);
  OWN(vwsll_vv);
  OWN(vwsll_vx);
  OWN(vwsll_vi);
  OWN(vclmul_vv);
  OWN(vclmul_vx);
  OWN(vclmulh_vv);
  OWN(vclmulh_vx);
  OWN(vgmul_vv);
  OWN(vghsh_vv);
  OWN(vaesdm_vv);
  OWN(vaesdm_vs);
  OWN(vaesdf_vv);
  OWN(vaesdf_vs);
  OWN(vaesem_vv);
  OWN(vaesem_vs);
  OWN(vaesef_vv);
  OWN(vaesef_vs);
  OWN(vaesz_vs);
  OWN(vaeskf1_vi);
  OWN(vaeskf2_vi);
  OWN(vsha2ms_vv);
  OWN(vsha2ch_vv);
  OWN(vsha2cl_vv);
  OWN(vsm4k_vi);
  OWN(vsm4r_vv);
  OWN(vsm4r_vs);
  OWN(vsm3c_vi);
  OWN(vsm3me_vv);

  // Load-acquire and store-release.
  OWN(lb_aq);
  OWN(lh_aq);
  OWN(lw_aq);
  OWN_ANY_XLEN(ld_aq);
  OWN(sb_rl);
  OWN(sh_rl);
  OWN(sw_rl);
  OWN_ANY_XLEN(sd_rl);

  // Shadow stacks.
  NARROW(sspush_x1, "sspush", MATCH_sspush_x1, MASK_sspush_x1, &xrs2);
  NARROW(sspush_x5, "sspush", MATCH_sspush_x5, MASK_sspush_x5, &xrs2);
  NARROW(sspopchk_x1, "sspopchk", MATCH_sspopchk_x1, MASK_sspopchk_x1, &xrs1);
  NARROW(sspopchk_x5, "sspopchk", MATCH_sspopchk_x5, MASK_sspopchk_x5, &xrs1);
  OWN(ssrdp);
  OWN(ssamoswap_w);
  OWN(ssamoswap_d);
  // The compressed forms print only with the compressed instructions.
  if (has(EXT_ZCA)) {
    NARROW(c_sspush_x1, "c.sspush", MATCH_c_sspush_x1, MASK_c_sspush_x1, &rvc_ra);
    NARROW(c_sspopchk_x5, "c.sspopchk", MATCH_c_sspopchk_x5, MASK_c_sspopchk_x5, &rvc_t0);
  }

#undef ROW
#undef XROW
#undef ARGS
#undef OWN
#undef OWN_ANY_XLEN
#undef NARROW
}
