// The description builders and the usual description of each operand form
// of the instruction table.
#include "disasm/builders.h"

#include <memory>

#include "disasm/args.h"

using namespace disasm_args;

// Builds one description on the heap and hands it to the disassembler, which owns it from then on
// and deletes it in its destructor.
void add_insn_args(disassembler_t* d, const char* name, uint32_t match, uint32_t mask,
                   const std::vector<const arg_t*>& args) {
  // The name is copied with '_' turned into '.', and the operand list is stored as given, null
  // entries included.
  auto insn = std::make_unique<disasm_insn_t>(name, match, mask, args);
  d->add_insn(insn.get());
  // The description is released only after add_insn has returned. If the append throws, the
  // unique_ptr still frees it, and once it has been added only the disassembler deletes it.
  insn.release();
}

namespace {

// Builders whose layout fixes the mask take it from here; the others use the
// caller's. KEEP marks the latter.
constexpr uint32_t KEEP = 0;

struct builder_layout {
  // A real fixed mask is never zero, so KEEP (0) can mark "use the caller's mask" without clashing
  // with one.
  uint32_t mask;
  std::vector<const arg_t*> args;
};

// A fixed mask replaces the caller's mask rather than being combined with it. For example,
// add_b1type_insn(d, "beqz", MATCH_beq, MASK_beq | RS2) ends up with 0x1f0707f: opcode, funct3 and
// the rs2 field (bits 20–24).
void build(disassembler_t* d, const char* name, uint32_t match, uint32_t mask,
           const builder_layout& l) {
  add_insn_args(d, name, match, l.mask == KEEP ? mask : l.mask, l.args);
}

}  // namespace

// Defines add_<b>_insn with the signature declared in builders.h. The operands after the mask
// become the printer list in the order written, and nullptr marks the next operand optional.
#define BUILDER(b, fixed_mask, ...) \
  void add_##b##_insn(disassembler_t* d, const char* name, uint32_t match, uint32_t mask) { \
    build(d, name, match, mask, builder_layout{fixed_mask, {__VA_ARGS__}}); \
  }

// noarg has an empty list, so its text is the name alone. For the fixed masks, 0x707f fixes opcode
// and funct3, and 0xfe00707f also fixes bits 25–31. 0xfc00707f leaves bit 25 (vm) open for the vm
// printer. 0xf800707f leaves bits 25–26 open. 0xfff0007f leaves rd, rs1 and funct3 open.
BUILDER(noarg, KEEP)
BUILDER(xload, 0x707f, &xrd, &load_address)
BUILDER(xstore, 0x707f, &xrs2, &store_address)
BUILDER(xamo, 0xf800707f, &xrd, &xrs2, &base_only_address)
BUILDER(xlr, KEEP, &xrd, &base_only_address)
BUILDER(b1type, 0x1f0707f, &xrs1, &branch_target)
BUILDER(btype, 0x707f, &xrs1, &xrs2, &branch_target)
BUILDER(itype, 0x707f, &xrd, &xrs1, &imm)
BUILDER(itype_shift, KEEP, &xrd, &xrs1, &shamt)
BUILDER(rtype, KEEP, &xrd, &xrs1, &xrs2)
BUILDER(sfence, 0xfe007fff, &xrs1, &xrs2)
BUILDER(r1type, KEEP, &xrd, &xrs1)
BUILDER(fload, 0x707f, &frd, &load_address)
BUILDER(fstore, 0x707f, &frs2, &store_address)
BUILDER(frtype, KEEP, &frd, &frs1, &frs2)
BUILDER(fr1type, 0xfff0007f, &frd, &frs1)
BUILDER(fr3type, 0x600007f, &frd, &frs1, &frs2, &frs3)
BUILDER(xftype, KEEP, &frd, &xrs1)
BUILDER(fxtype, KEEP, &xrd, &frs1)
BUILDER(fx2type, 0xfe00707f, &xrd, &frs1, &frs2)
BUILDER(r3type, 0x600007f, &xrd, &xrs1, &xrs2, &xrs3)
BUILDER(flitype, 0xfff0707f, &frd, &fli_imm)
BUILDER(xf2type, 0xfe00707f, &frd, &xrs1, &xrs2)
BUILDER(xst, KEEP, &xrs2, &base_only_address)
BUILDER(vector_vv, KEEP, &vd, &vs2, &vs1, nullptr, &vm)
BUILDER(vector_vx, KEEP, &vd, &vs2, &xrs1, nullptr, &vm)
BUILDER(vector_vi, KEEP, &vd, &vs2, &v_simm5, nullptr, &vm)
BUILDER(vector_viu, KEEP, &vd, &vs2, &zimm5, nullptr, &vm)
BUILDER(vector_vvm, 0xfe00707f, &vd, &vs2, &vs1, &v0)
BUILDER(vector_vxm, 0xfe00707f, &vd, &vs2, &xrs1, &v0)
BUILDER(vector_vim, 0xfe00707f, &vd, &vs2, &v_simm5, &v0)
BUILDER(vector_v, KEEP, &vd, &vs2, nullptr, &vm)
BUILDER(vector_multiplyadd_vv, 0xfc00707f, &vd, &vs1, &vs2, nullptr, &vm)
BUILDER(vector_multiplyadd_vx, 0xfc00707f, &vd, &xrs1, &vs2, nullptr, &vm)
BUILDER(vector_vf, 0xfc00707f, &vd, &vs2, &frs1, nullptr, &vm)
BUILDER(vector_multiplyadd_vf, 0xfc00707f, &vd, &frs1, &vs2, nullptr, &vm)
BUILDER(vector_viu_z6, 0xf800707f, &vd, &vs2, &v_zimm6, nullptr, &vm)

#undef BUILDER

void add_form_insn(disassembler_t* d, const char* name, uint32_t match, uint32_t mask,
                   disasm_form form, unsigned xlen) {
  // Explicit layouts keep the caller's mask unchanged; only the builders above can override it.
  auto args = [&](std::vector<const arg_t*> a) { add_insn_args(d, name, match, mask, a); };
  // Only an XLEN of exactly 32 selects the 32-bit push and pop adjustments; every other value
  // selects the 64-bit ones.
  const bool rv32 = xlen == 32;
  // Each case returns after adding exactly one description. A form value without a case adds
  // nothing.
  switch (form) {
    // clang-format off
#define BUILDER_FORM(b) \
  case disasm_form::b: add_##b##_insn(d, name, match, mask); return;
    // A form that shares a builder's name goes through that builder, so a fixed-mask builder
    // overrides the row's mask. b1type has a builder but no form, so it is reached only by direct
    // calls.
    BUILDER_FORM(noarg)
    BUILDER_FORM(xload)
    BUILDER_FORM(xstore)
    BUILDER_FORM(xamo)
    BUILDER_FORM(xlr)
    BUILDER_FORM(btype)
    BUILDER_FORM(itype)
    BUILDER_FORM(itype_shift)
    BUILDER_FORM(rtype)
    BUILDER_FORM(sfence)
    BUILDER_FORM(r1type)
    BUILDER_FORM(fload)
    BUILDER_FORM(fstore)
    BUILDER_FORM(frtype)
    BUILDER_FORM(fr1type)
    BUILDER_FORM(fr3type)
    BUILDER_FORM(xftype)
    BUILDER_FORM(fxtype)
    BUILDER_FORM(fx2type)
    BUILDER_FORM(r3type)
    BUILDER_FORM(flitype)
    BUILDER_FORM(xf2type)
    BUILDER_FORM(xst)
    BUILDER_FORM(vector_vv)
    BUILDER_FORM(vector_vx)
    BUILDER_FORM(vector_vi)
    BUILDER_FORM(vector_viu)
    BUILDER_FORM(vector_vvm)
    BUILDER_FORM(vector_vxm)
    BUILDER_FORM(vector_vim)
    BUILDER_FORM(vector_v)
    BUILDER_FORM(vector_multiplyadd_vv)
    BUILDER_FORM(vector_multiplyadd_vx)
    BUILDER_FORM(vector_vf)
    BUILDER_FORM(vector_multiplyadd_vf)
    BUILDER_FORM(vector_viu_z6)
#undef BUILDER_FORM
    // clang-format on
    case disasm_form::xrd_bigimm: return args({&xrd, &bigimm});
    case disasm_form::bigimm: return args({&bigimm});
    case disasm_form::jal: return args({&xrd, &jump_target});
    // A fence prints only its iorw operand text.
    case disasm_form::fence: return args({&iorw});
    case disasm_form::csr: return args({&xrd, &csr, &xrs1});
    case disasm_form::csri: return args({&xrd, &csr, &zimm5});
    case disasm_form::cbo: return args({&base_only_address});
    // Prefetches print through the store address printer.
    case disasm_form::prefetch: return args({&store_address});
    case disasm_form::rcon: return args({&xrd, &xrs1, &rcon});
    case disasm_form::bs: return args({&xrd, &xrs1, &xrs2, &bs});
    case disasm_form::xrd: return args({&xrd});
    case disasm_form::sspush: return args({&xrs2});
    case disasm_form::sspopchk: return args({&xrs1});
    // rvc_rs2s prints the destination here, and rvc_sp stands for the implied stack-pointer
    // operand.
    case disasm_form::c_addi4spn: return args({&rvc_rs2s, &rvc_sp, &rvc_addi4spn_imm});
    case disasm_form::c_fld: return args({&rvc_fp_rs2s, &rvc_ld_address});
    case disasm_form::c_lw: return args({&rvc_rs2s, &rvc_lw_address});
    case disasm_form::c_ld: return args({&rvc_rs2s, &rvc_ld_address});
    case disasm_form::c_flw: return args({&rvc_fp_rs2s, &rvc_lw_address});
    case disasm_form::c_rd_imm: return args({&xrd, &rvc_imm});
    case disasm_form::c_j: return args({&rvc_jump_target});
    case disasm_form::c_addi16sp: return args({&rvc_sp, &rvc_addi16sp_imm});
    case disasm_form::c_lui: return args({&xrd, &rvc_uimm});
    case disasm_form::c_shift_s: return args({&rvc_rs1s, &rvc_shamt});
    case disasm_form::c_andi: return args({&rvc_rs1s, &rvc_imm});
    case disasm_form::c_rs1s_rs2s: return args({&rvc_rs1s, &rvc_rs2s});
    case disasm_form::c_branch: return args({&rvc_rs1s, &rvc_branch_target});
    // c.slli names its register through the full-width rvc_rs1 printer, unlike the three-bit
    // rvc_rs1s used by c_shift_s.
    case disasm_form::c_slli: return args({&rvc_rs1, &rvc_shamt});
    case disasm_form::c_fldsp: return args({&frd, &rvc_ldsp_address});
    case disasm_form::c_lwsp: return args({&xrd, &rvc_lwsp_address});
    case disasm_form::c_ldsp: return args({&xrd, &rvc_ldsp_address});
    case disasm_form::c_flwsp: return args({&frd, &rvc_lwsp_address});
    case disasm_form::c_rs1: return args({&rvc_rs1});
    case disasm_form::c_mv: return args({&xrd, &rvc_rs2});
    case disasm_form::c_fsdsp: return args({&rvc_fp_rs2, &rvc_sdsp_address});
    case disasm_form::c_swsp: return args({&rvc_rs2, &rvc_swsp_address});
    case disasm_form::c_sdsp: return args({&rvc_rs2, &rvc_sdsp_address});
    case disasm_form::c_fswsp: return args({&rvc_fp_rs2, &rvc_swsp_address});
    // The Zcb byte and halfword loads use their own address printers, rvb_b_address and
    // rvb_h_address.
    case disasm_form::c_lbu: return args({&rvc_rs2s, &rvb_b_address});
    case disasm_form::c_lh: return args({&rvc_rs2s, &rvb_h_address});
    case disasm_form::c_rs1s: return args({&rvc_rs1s});
    case disasm_form::cm_push:
      // The register list is the same for both widths; only the stack adjustment printer depends
      // on rv32.
      return args({&rvcm_pushpop_rlist, rv32 ? &rvcm_push_stack_adj_32 : &rvcm_push_stack_adj_64});
    case disasm_form::cm_pop:
      return args({&rvcm_pushpop_rlist, rv32 ? &rvcm_pop_stack_adj_32 : &rvcm_pop_stack_adj_64});
    case disasm_form::cm_mv: return args({&rvc_r1s, &rvc_r2s});
    case disasm_form::cm_jt: return args({&rvcm_jt_index});
    case disasm_form::c_sspush: return args({&rvc_ra});
    case disasm_form::c_sspopchk: return args({&rvc_t0});
    case disasm_form::vsetvli: return args({&xrd, &xrs1, &v_vtype});
    case disasm_form::vsetivli: return args({&xrd, &zimm5, &v_vtype});
    // The null entry makes vm optional. In to_string, a null sets the optional flag, and if vm
    // then prints empty text it is skipped together with its ", ".
    case disasm_form::vle: return args({&vd, &v_address, nullptr, &vm});
    case disasm_form::vse: return args({&vs3, &v_address, nullptr, &vm});
    // The index register vs2 follows the address. The store forms below use vs3 where the loads
    // use vd.
    case disasm_form::vlx: return args({&vd, &v_address, &vs2, nullptr, &vm});
    case disasm_form::vsx: return args({&vs3, &v_address, &vs2, nullptr, &vm});
    case disasm_form::vls: return args({&vd, &v_address, &xrs2, nullptr, &vm});
    case disasm_form::vss: return args({&vs3, &v_address, &xrs2, nullptr, &vm});
    case disasm_form::vs_whole: return args({&vs3, &v_address});
    case disasm_form::vmv_v_v: return args({&vd, &vs1});
    case disasm_form::vmv_v_x: return args({&vd, &xrs1});
    case disasm_form::vmv_v_i: return args({&vd, &v_simm5});
    case disasm_form::vmv_nr: return args({&vd, &vs2});
    case disasm_form::vmv_x_s: return args({&xrd, &vs2});
    case disasm_form::vcpop: return args({&xrd, &vs2, nullptr, &vm});
    case disasm_form::vmv_s_x: return args({&vd, &xrs1});
    // vid has no source operand: the destination and then the optional mask.
    case disasm_form::vid: return args({&vd, nullptr, &vm});
    case disasm_form::vcompress: return args({&vd, &vs2, &vs1});
    case disasm_form::vfmv_f_s: return args({&frd, &vs2});
    case disasm_form::vfmv_s_f: return args({&vd, &frs1});
    case disasm_form::vfmerge: return args({&vd, &vs2, &frs1, &v0});
    // Merge and move forms with frs1 print a floating-point register as the scalar source.
    case disasm_form::vfmv_v_f: return args({&vd, &frs1});
  }
}
