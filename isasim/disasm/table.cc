// The disassembler's instruction table: a walk over the rows of the
// instruction table (riscv/insn_list.h), in their order, each row admitted
// by its own extension column and printed in its own operand form.
//
// Within a chain the description added first wins. What the rows cannot say
// is written here by hand: the pseudo-instructions and narrowed forms, added
// before the walk so that they come before the rows they narrow; the rows
// whose own place in the table would come after a row they narrow; and the
// rows the disassembler admits more widely or more narrowly than their
// column, each with its reason.
#include <cstdio>

#include "disasm/args.h"
#include "disasm/builders.h"
#include "disasm/disasm.h"
#include "disasm/encodings.h"
#include "riscv/insn_ext.h"
#include "riscv/isa_parser.h"

using namespace disasm_enc;
using namespace disasm_args;

namespace {

// The rows of the instruction table, numbered in table order.
enum row_id : unsigned {
#define DISASM_ROW_ID(name, ...) ROW_##name,
#define DEFINE_INSN DISASM_ROW_ID
#define DEFINE_INSN_FORM DISASM_ROW_ID
#include "riscv/insn_list.h"
#undef DEFINE_INSN
#undef DEFINE_INSN_FORM
#undef DISASM_ROW_ID
  ROW_COUNT
};

struct row_t {
  const char* name;
  uint32_t match, mask;
  insn_ext_t ext;
  disasm_form form;
};

constexpr row_t kRows[] = {
#define DISASM_ROW(name, match, mask, ext, form, ...) \
  {#name, match, mask, insn_ext_t(ext), disasm_form::form},
#define DEFINE_INSN DISASM_ROW
#define DEFINE_INSN_FORM DISASM_ROW
#include "riscv/insn_list.h"
#undef DEFINE_INSN
#undef DEFINE_INSN_FORM
#undef DISASM_ROW
};
static_assert(sizeof kRows / sizeof kRows[0] == ROW_COUNT);

// Rows added ahead of the walk, in this order: each narrows a row that
// comes before it in the table (ori, fence, c.lui).
constexpr row_id kFirst[] = {ROW_prefetch_r, ROW_prefetch_w, ROW_prefetch_i, ROW_pause,
                             ROW_c_addi16sp};

// Rows added after the walk: ssrdp's encoding with rd zero is mop.r.28's
// (mop.r.28 zero, zero), which the table lists after it.
constexpr row_id kLast[] = {ROW_ssrdp};

// One pass of add_instructions: the parser and what it answers.
struct pass_t {
  const isa_parser_t& isa;
  unsigned xlen;
  bool has(unsigned id) const { return isa.extension_enabled(static_cast<unsigned char>(id)); }
  bool column(row_id r) const { return kRows[r].ext.enabled(isa); }
  bool column_any_xlen(row_id r) const { return kRows[r].ext.enabled_any_xlen(isa); }
};

// Whether a column names one extension alone.
constexpr bool is_only(const insn_ext_t& e, unsigned id) {
  return e.clause[0].id[0] == id && !e.clause[0].id[1] && !e.clause[1].id[0] && !e.xlen;
}

// Whether a column names an extension that keeps floating-point values in
// the integer registers.
constexpr bool names_inx(const insn_ext_t& e) {
  for (const auto& c : e.clause)
    for (unsigned id : c.id)
      if (id == EXT_ZFINX || id == EXT_ZDINX || id == EXT_ZHINX || id == EXT_ZHINXMIN) return true;
  return false;
}

// Whether the walk adds row r. Rows not named here follow their column.
bool admitted(row_id r, const pass_t& p) {
  switch (r) {
    // RV32 harts print these RV64-only rows too, as the encodings they
    // would be on RV64 (their encodings are reserved on RV32).
    case ROW_lwu:
    case ROW_ld:
    case ROW_sd:
    case ROW_addiw:
    case ROW_slliw:
    case ROW_srliw:
    case ROW_sraiw:
    case ROW_addw:
    case ROW_subw:
    case ROW_sllw:
    case ROW_srlw:
    case ROW_sraw:
    case ROW_amoadd_d:
    case ROW_amoswap_d:
    case ROW_amoand_d:
    case ROW_amoor_d:
    case ROW_amoxor_d:
    case ROW_amomin_d:
    case ROW_amomax_d:
    case ROW_amominu_d:
    case ROW_amomaxu_d:
    case ROW_lr_d:
    case ROW_sc_d:
    case ROW_amocas_q:
    case ROW_divw:
    case ROW_divuw:
    case ROW_remw:
    case ROW_remuw:
    case ROW_mulw:
    case ROW_fcvt_l_s:
    case ROW_fcvt_lu_s:
    case ROW_fcvt_s_l:
    case ROW_fcvt_s_lu:
    case ROW_fcvt_l_d:
    case ROW_fcvt_lu_d:
    case ROW_fcvt_d_l:
    case ROW_fcvt_d_lu:
    case ROW_fmv_d_x:
    case ROW_fmv_x_d:
    case ROW_fcvt_l_q:
    case ROW_fcvt_lu_q:
    case ROW_fcvt_q_l:
    case ROW_fcvt_q_lu:
    case ROW_fcvt_l_h:
    case ROW_fcvt_lu_h:
    case ROW_fcvt_h_l:
    case ROW_fcvt_h_lu:
    case ROW_hlv_wu:
    case ROW_hlv_d:
    case ROW_hsv_d:
    case ROW_c_addw:
    case ROW_c_subw:
    case ROW_aes64ks1i:
    case ROW_aes64ks2:
    case ROW_ld_aq:
    case ROW_sd_rl: return p.column_any_xlen(r);

    // Conversions between two precisions print with the narrower
    // precision's extension alone.
    case ROW_fcvt_s_d: return p.has('F') || p.has(EXT_ZFINX);
    case ROW_fcvt_s_q: return p.has('F');
    case ROW_fcvt_d_q: return p.has('D');
    case ROW_fcvt_h_d:
    case ROW_fcvt_d_h: return p.has(EXT_ZFHMIN) || p.has(EXT_ZHINXMIN);
    case ROW_fcvt_h_q:
    case ROW_fcvt_q_h: return p.has(EXT_ZFHMIN);

    // The additional single-precision instructions print with Zfa alone,
    // the half-precision ones also with the vector half precision.
    case ROW_fli_s:
    case ROW_fminm_s:
    case ROW_fmaxm_s:
    case ROW_fround_s:
    case ROW_froundnx_s:
    case ROW_fleq_s:
    case ROW_fltq_s: return p.has(EXT_ZFA);
    case ROW_fli_h:
    case ROW_fminm_h:
    case ROW_fmaxm_h:
    case ROW_fround_h:
    case ROW_froundnx_h:
    case ROW_fleq_h:
    case ROW_fltq_h: return p.has(EXT_ZFA) && (p.has(EXT_ZFH) || p.has(EXT_ZVFH));

    // The byte and halfword compare-and-swaps print with Zabha alone.
    case ROW_amocas_b:
    case ROW_amocas_h: return p.has(EXT_ZABHA);

    // The compressed forms of Zcb print with Zcb alone.
    case ROW_c_sext_b:
    case ROW_c_zext_h:
    case ROW_c_sext_h:
    case ROW_c_mul: return p.has(EXT_ZCB);
    case ROW_c_zext_w: return p.has(EXT_ZCB) && p.xlen == 64;

    // The rows Zbb shares with Zbkb print with Zbb; Zbkb's own share is
    // pack and packw (with Zbb alone, pack with rs2 zero is zext.h).
    case ROW_ror:
    case ROW_rol:
    case ROW_rori:
    case ROW_andn:
    case ROW_orn:
    case ROW_xnor:
    case ROW_rorw:
    case ROW_rolw:
    case ROW_roriw: return p.column(r) && p.has(EXT_ZBB);
    case ROW_pack:
    case ROW_packw: return p.column(r) && p.has(EXT_ZBKB);
    // The carry-less multiplies print with Zbc, not with Zbkc.
    case ROW_clmul:
    case ROW_clmulh: return p.column(r) && p.has(EXT_ZBC);

    // These compressed bits are c.jal on RV32 and c.addiw on RV64.
    case ROW_c_jal: return p.column(r) && p.xlen == 32;
    // On RV32 these bits are c.flw's and its kin's unless Zclsd takes them.
    case ROW_c_ld:
    case ROW_c_ldsp:
    case ROW_c_sd:
    case ROW_c_sdsp: return p.column(r) && (p.xlen == 64 || p.has(EXT_ZCLSD));

    // With shadow stacks, c.sspush and c.sspopchk take these encodings.
    case ROW_c_mop_1:
    case ROW_c_mop_5: return p.column(r) && !p.has(EXT_ZICFISS);

    // Printed under other names only, by hand below: the shadow-stack
    // forms without their register suffixes, the compressed no-op with
    // every immediate bit fixed, and the generalized reverse and or-combine
    // as rev8, brev8 and orc.b.
    case ROW_sspush_x1:
    case ROW_sspush_x5:
    case ROW_sspopchk_x1:
    case ROW_sspopchk_x5:
    case ROW_c_sspush_x1:
    case ROW_c_sspopchk_x5:
    case ROW_c_nop:
    case ROW_grevi:
    case ROW_gorci:
    // Families that print as their numbered members.
    case ROW_c_mop_N:
    case ROW_mop_r_N:
    case ROW_mop_rr_N:
    // The vector loads and stores of one element width and field count;
    // the generated forms below describe every width and field count.
    case ROW_vle8_v:
    case ROW_vle16_v:
    case ROW_vle32_v:
    case ROW_vle64_v:
    case ROW_vloxei8_v:
    case ROW_vloxei16_v:
    case ROW_vloxei32_v:
    case ROW_vloxei64_v:
    case ROW_vlse8_v:
    case ROW_vlse16_v:
    case ROW_vlse32_v:
    case ROW_vlse64_v:
    case ROW_vluxei8_v:
    case ROW_vluxei16_v:
    case ROW_vluxei32_v:
    case ROW_vluxei64_v:
    case ROW_vle8ff_v:
    case ROW_vle16ff_v:
    case ROW_vle32ff_v:
    case ROW_vle64ff_v:
    case ROW_vl1re8_v:
    case ROW_vl2re8_v:
    case ROW_vl4re8_v:
    case ROW_vl8re8_v:
    case ROW_vl1re16_v:
    case ROW_vl2re16_v:
    case ROW_vl4re16_v:
    case ROW_vl8re16_v:
    case ROW_vl1re32_v:
    case ROW_vl2re32_v:
    case ROW_vl4re32_v:
    case ROW_vl8re32_v:
    case ROW_vl1re64_v:
    case ROW_vl2re64_v:
    case ROW_vl4re64_v:
    case ROW_vl8re64_v:
    case ROW_vse8_v:
    case ROW_vse16_v:
    case ROW_vse32_v:
    case ROW_vse64_v:
    case ROW_vsse8_v:
    case ROW_vsse16_v:
    case ROW_vsse32_v:
    case ROW_vsse64_v:
    case ROW_vsoxei8_v:
    case ROW_vsoxei16_v:
    case ROW_vsoxei32_v:
    case ROW_vsoxei64_v:
    case ROW_vsuxei8_v:
    case ROW_vsuxei16_v:
    case ROW_vsuxei32_v:
    case ROW_vsuxei64_v:
    // The RV32 spellings of the immediate shifts: slli, srli and srai
    // describe them.
    case ROW_slli_rv32:
    case ROW_srli_rv32:
    case ROW_srai_rv32:
    // Not described by the table: these print by name alone through the
    // fallback opcode table.
    case ROW_shfli:
    case ROW_unshfli:
    case ROW_xperm4:
    case ROW_xperm8:
    case ROW_xperm16:
    case ROW_xperm32:
    case ROW_fcvtmod_w_d:
    case ROW_mnret:
    case ROW_sctrclr: return false;

    default: break;
  }
  // The vector instructions print with any vector extension (V, or a Zve
  // subset with its VLEN), where their column names V.
  if (is_only(kRows[r].ext, 'V')) return p.isa.get_vlen() != 0;
  return p.column(r);
}

// The description of an admitted row. A floating-point row whose column
// admits it in the integer registers too prints there on a hart without F.
void add_row(disassembler_t* d, row_id r, const pass_t& p) {
  const row_t& row = kRows[r];
  disasm_form form = row.form;
  if (names_inx(row.ext) && !p.has('F')) {
    switch (form) {
      case disasm_form::frtype:
      case disasm_form::fx2type: form = disasm_form::rtype; break;
      case disasm_form::fr1type:
      case disasm_form::xftype:
      case disasm_form::fxtype: form = disasm_form::r1type; break;
      case disasm_form::fr3type: form = disasm_form::r3type; break;
      default: break;
    }
  }
  add_form_insn(d, row.name, row.match, row.mask, form, p.xlen);
}

// The vector memory forms: for every element width (8 to 1024 bits) and
// field count (1 to 8), each of the nine addressing forms, then the four
// whole-register loads of that width.
void add_vector_memory_insns(disassembler_t* d, unsigned xlen) {
  struct templ {
    const char* format;
    uint32_t match, mask;
    disasm_form form;
  };
  const templ forms[] = {
      {"vl%se%d.v", MATCH_vle8_v, MASK_vle8_v, FORM_vle8_v},
      {"vs%se%d.v", MATCH_vse8_v, MASK_vse8_v, FORM_vse8_v},
      {"vlux%sei%d.v", MATCH_vluxei8_v, MASK_vluxei8_v, FORM_vluxei8_v},
      {"vsux%sei%d.v", MATCH_vsuxei8_v, MASK_vsuxei8_v, FORM_vsuxei8_v},
      {"vls%se%d.v", MATCH_vlse8_v, MASK_vlse8_v, FORM_vlse8_v},
      {"vss%se%d.v", MATCH_vsse8_v, MASK_vsse8_v, FORM_vsse8_v},
      {"vlox%sei%d.v", MATCH_vloxei8_v, MASK_vloxei8_v, FORM_vloxei8_v},
      {"vsox%sei%d.v", MATCH_vsoxei8_v, MASK_vsoxei8_v, FORM_vsoxei8_v},
      {"vl%se%dff.v", MATCH_vle8ff_v, MASK_vle8ff_v, FORM_vle8ff_v},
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
        add_form_insn(d, name, t.match | nf << 29 | code, t.mask | NF, t.form, xlen);
      }
    }
    for (const auto& [n, match] : whole_regs) {
      snprintf(name, sizeof name, "vl%dre%d.v", n, elt);
      add_form_insn(d, name, match | code, MASK_vl1re8_v, FORM_vl1re8_v, xlen);
    }
  }
}

}  // namespace

void disassembler_t::add_instructions(const isa_parser_t* isa) {
  const pass_t p{*isa, static_cast<unsigned>(isa->get_max_xlen())};
  const unsigned xlen = p.xlen;
  disassembler_t* d = this;

#define ARGS(name, match, mask, ...) add_insn_args(d, name, match, mask, {__VA_ARGS__})
// A narrowed form of row n (a pseudo-instruction, or the row under another
// name), added when row n's column admits it.
#define NARROW(n, name, match, mask, ...) \
  if (p.column(ROW_##n)) ARGS(name, match, mask, __VA_ARGS__)

  // Pseudo-instructions and narrowed forms, each ahead of the rows it
  // narrows. The illegal instruction (csrrw zero, cycle, zero) and the
  // all-zero halfword print as such whatever the ISA.
  ARGS("unimp", MATCH_csrrw | 0xc00u << 20, ALL);
  ARGS("c.unimp", MATCH_c_addi4spn, 0xffff);
  ARGS("j", MATCH_jal, MASK_jal | RD, &jump_target);
  ARGS("jal", MATCH_jal | 1u << 7, MASK_jal | RD, &jump_target);
  add_b1type_insn(d, "beqz", MATCH_beq, MASK_beq | RS2);
  add_b1type_insn(d, "bnez", MATCH_bne, MASK_bne | RS2);
  add_b1type_insn(d, "bltz", MATCH_blt, MASK_blt | RS2);
  add_b1type_insn(d, "bgez", MATCH_bge, MASK_bge | RS2);
  ARGS("ret", MATCH_jalr | 1u << 15, ALL);
  ARGS("jr", MATCH_jalr, MASK_jalr | RD | IMM12, &xrs1);
  ARGS("jalr", MATCH_jalr | 1u << 7, MASK_jalr | RD | IMM12, &xrs1);
  add_noarg_insn(d, "nop", MATCH_addi, ALL);
  ARGS("li", MATCH_addi, MASK_addi | RS1, &xrd, &imm);
  ARGS("mv", MATCH_addi, MASK_addi | IMM12, &xrd, &xrs1);
  ARGS("seqz", MATCH_sltiu | 1u << 20, MASK_sltiu | IMM12, &xrd, &xrs1);
  ARGS("not", MATCH_xori | IMM12, MASK_xori | IMM12, &xrd, &xrs1);
  ARGS("sext.w", MATCH_addiw, MASK_addiw | IMM12, &xrd, &xrs1);
  ARGS("snez", MATCH_sltu, MASK_sltu | RS1, &xrd, &xrs2);
  ARGS("csrr", MATCH_csrrs, MASK_csrrs | RS1, &xrd, &csr);
  ARGS("csrw", MATCH_csrrw, MASK_csrrw | RD, &csr, &xrs1);
  ARGS("csrs", MATCH_csrrs, MASK_csrrs | RD, &csr, &xrs1);
  ARGS("csrc", MATCH_csrrc, MASK_csrrc | RD, &csr, &xrs1);
  ARGS("csrwi", MATCH_csrrwi, MASK_csrrwi | RD, &csr, &zimm5);
  ARGS("csrsi", MATCH_csrrsi, MASK_csrrsi | RD, &csr, &zimm5);
  ARGS("csrci", MATCH_csrrci, MASK_csrrci | RD, &csr, &zimm5);

  NARROW(add_uw, "zext.w", MATCH_add_uw, MASK_add_uw | RS2, &xrd, &xrs1);
  // rev8 is the byte-reversing grevi, XLEN - 8; brev8 grevi 7 (Zbkb
  // only); orc.b gorci 7. zext.h is pack (packw on RV64) with rs2 zero.
  const uint32_t rev8 = MATCH_grevi | (xlen - 8) << 20;
  const uint32_t shamt_fixed = MASK_grevi | 0x3u << 24 | RS2;
  NARROW(grevi, "rev8", rev8, shamt_fixed, &xrd, &xrs1);
  if (p.has(EXT_ZBKB)) ARGS("brev8", MATCH_grevi | 7u << 20, shamt_fixed, &xrd, &xrs1);
  NARROW(gorci, "orc.b", MATCH_gorci | 7u << 20, shamt_fixed, &xrd, &xrs1);
  if (p.has(EXT_ZBB)) {
    if (xlen == 32)
      ARGS("zext.h", MATCH_pack, MASK_pack | RS2, &xrd, &xrs1);
    else
      ARGS("zext.h", MATCH_packw, MASK_packw | RS2, &xrd, &xrs1);
  }

  NARROW(c_jr, "ret", MATCH_c_jr | 1u << 7, 0xffff);
  NARROW(c_nop, "c.nop", MATCH_c_nop, 0xffff);
  // Table indexes 0 to 31 jump without linking.
  NARROW(cm_jalt, "cm.jt", MATCH_cm_jalt, MASK_cm_jalt | 0x7u << 7, &rvcm_jt_index);

  // The shadow-stack forms print without their register suffixes; the
  // compressed ones only with the compressed instructions.
  NARROW(sspush_x1, "sspush", MATCH_sspush_x1, MASK_sspush_x1, &xrs2);
  NARROW(sspush_x5, "sspush", MATCH_sspush_x5, MASK_sspush_x5, &xrs2);
  NARROW(sspopchk_x1, "sspopchk", MATCH_sspopchk_x1, MASK_sspopchk_x1, &xrs1);
  NARROW(sspopchk_x5, "sspopchk", MATCH_sspopchk_x5, MASK_sspopchk_x5, &xrs1);
  if (p.has(EXT_ZCA)) {
    NARROW(c_sspush_x1, "c.sspush", MATCH_c_sspush_x1, MASK_c_sspush_x1, &rvc_ra);
    NARROW(c_sspopchk_x5, "c.sspopchk", MATCH_c_sspopchk_x5, MASK_c_sspopchk_x5, &rvc_t0);
  }

  // The rows, in table order; those of kFirst ahead of the others and
  // those of kLast after them.
  bool done[ROW_COUNT] = {};
  for (row_id r : kFirst) {
    if (admitted(r, p)) add_row(d, r, p);
    done[r] = true;
  }
  for (row_id r : kLast) done[r] = true;
  const bool zicfiss = p.has(EXT_ZICFISS);
  for (unsigned i = 0; i < ROW_COUNT; i++) {
    const row_id r = static_cast<row_id>(i);
    if (done[r] || !admitted(r, p)) continue;
    // With shadow stacks, the encodings that sspopchk, ssrdp and sspush
    // take are left out of mop.r.28 and mop.rr.7, which are then
    // described encoding by encoding.
    if (r == ROW_mop_r_28 && zicfiss) {
      for (uint32_t rd = 0; rd < 32; rd++)
        for (uint32_t rs1 = 0; rs1 < 32; rs1++) {
          if (rd == 0 && (rs1 == 1 || rs1 == 5)) continue;  // sspopchk
          if (rd != 0 && rs1 == 0) continue;                // ssrdp
          ARGS("mop.r.28", MATCH_mop_r_28 | rd << 7 | rs1 << 15, ALL, &xrd, &xrs1);
        }
    } else if (r == ROW_mop_rr_7 && zicfiss) {
      for (uint32_t rd = 0; rd < 32; rd++)
        for (uint32_t rs1 = 0; rs1 < 32; rs1++)
          for (uint32_t rs2 = 0; rs2 < 32; rs2++) {
            if (rd == 0 && rs1 == 0 && (rs2 == 1 || rs2 == 5)) continue;  // sspush
            ARGS("mop.rr.7", MATCH_mop_rr_7 | rd << 7 | rs1 << 15 | rs2 << 20, ALL, &xrd, &xrs1,
                 &xrs2);
          }
    } else {
      add_row(d, r, p);
    }
  }

  for (row_id r : kLast)
    if (admitted(r, p)) add_row(d, r, p);

  // The vector loads and stores of every element width and field count.
  if (isa->get_vlen() != 0) add_vector_memory_insns(d, xlen);

#undef ARGS
#undef NARROW
}
