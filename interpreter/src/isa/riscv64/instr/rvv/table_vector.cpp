// Decode tables of the vector extension: OP-V arithmetic and configuration,
// vector loads and stores.  Mask bit, operand form and element width travel
// in the decode record; vtype, vl and register-group checks belong to the
// handlers.
#include "../decode_internal.h"

// Turns OP-V words and vector load and store words into handler ids. table_OP_V picks an operand
// category from funct3, or the configuration group for funct3 7. Each arithmetic category first
// requires vp_enable. It then either sends a few funct6 values to a unary-group dispatcher keyed
// on vs1 or vs2, or looks funct6 up in a 64-cell table whose cells are handler ids or EXEC_ID_inv.
// Loads and stores test mop, mew, lumop or sumop, nf and the 12-bit upper field in a fixed order.
// A bool then chooses between the plain and the _mmu handler of the matched shape.
#define W(s) ((uint64_t)get_instr(s))
#define FUNCT6(s) BITS(W(s), 31, 26)
#define VS1(s) BITS(W(s), 19, 15)
#define VS2(s) BITS(W(s), 24, 20)
// Bits 31:20 hold nf, mew, mop, vm and lumop together. The load and store code compares the whole
// field: 0x028 is nf 000, mew 0, mop 00, vm 1, lumop 01000, and 0x228, 0x628 and 0xe28 differ only
// in nf (001, 011, 111).
#define UPPER(s) BITS(W(s), 31, 20)

// Handler by funct6 for the OPI tables; EXEC_ID_inv marks an empty cell.
#define X EXEC_ID_inv
#define E(name) EXEC_ID_##name

// Indexed directly by funct6, so each table must have exactly 64 cells in funct6 order; each row
// comment gives the top three funct6 bits of the eight cells above it. For example, funct6 001100
// is cell 12, which is vrgather.
static const int16_t kOpivv[64] = {
    E(vadd),
    E(vandn),
    E(vsub),
    E(vrsub),
    E(vminu),
    E(vmin),
    E(vmaxu),
    E(vmax),  // 000xxx
    X,
    E(vand),
    E(vor),
    E(vxor),
    E(vrgather),
    X,
    E(vrgatherei16),
    X,  // 001xxx
    E(vadc),
    E(vmadc),
    E(vsbc),
    E(vmsbc),
    E(vror),
    E(vrol),
    X,
    E(vmerge),  // 010xxx
    E(vmseq),
    E(vmsne),
    E(vmsltu),
    E(vmslt),
    E(vmsleu),
    E(vmsle),
    E(vmsgtu),
    E(vmsgt),  // 011xxx
    E(vsaddu),
    E(vsadd),
    E(vssubu),
    E(vssub),
    X,
    E(vsll),
    X,
    E(vsmul),  // 100xxx
    E(vsrl),
    E(vsra),
    E(vssrl),
    E(vssra),
    E(vnsrl),
    E(vnsra),
    E(vnclipu),
    E(vnclip),  // 101xxx
    E(vwredsumu),
    E(vwredsum),
    X,
    X,
    X,
    E(vwsll),
    X,
    X,  // 110xxx
    E(vdotu),
    E(vdot),
    X,
    X,
    E(vwsmaccu),
    E(vwsmacc),
    E(vwsmaccsu),
    E(vwsmaccus),  // 111xxx
};

// Same layout as kOpivv, except that cells 14 and 15 (funct6 001110 and 001111) hold vslideup and
// vslidedown, where the vector-vector table has vrgatherei16 and an empty cell.
static const int16_t kOpivx[64] = {
    E(vadd),
    E(vandn),
    E(vsub),
    E(vrsub),
    E(vminu),
    E(vmin),
    E(vmaxu),
    E(vmax),
    X,
    E(vand),
    E(vor),
    E(vxor),
    E(vrgather),
    X,
    E(vslideup),
    E(vslidedown),
    E(vadc),
    E(vmadc),
    E(vsbc),
    E(vmsbc),
    E(vror),
    E(vrol),
    X,
    E(vmerge),
    E(vmseq),
    E(vmsne),
    E(vmsltu),
    E(vmslt),
    E(vmsleu),
    E(vmsle),
    E(vmsgtu),
    E(vmsgt),
    E(vsaddu),
    E(vsadd),
    E(vssubu),
    E(vssub),
    X,
    E(vsll),
    X,
    E(vsmul),
    E(vsrl),
    E(vsra),
    E(vssrl),
    E(vssra),
    E(vnsrl),
    E(vnsra),
    E(vnclipu),
    E(vnclip),
    E(vwredsumu),
    E(vwredsum),
    X,
    X,
    X,
    E(vwsll),
    X,
    X,
    E(vdotu),
    E(vdot),
    X,
    X,
    E(vwsmaccu),
    E(vwsmacc),
    E(vwsmaccsu),
    E(vwsmaccus),
};

// In OPIVI, funct6 010101 is vror.vi with bit 26 as the sixth shift bit.
static const int16_t kOpivi[64] = {
    E(vadd),
    X,
    E(vsub),
    E(vrsub),
    E(vminu),
    E(vmin),
    E(vmaxu),
    E(vmax),
    X,
    E(vand),
    E(vor),
    E(vxor),
    E(vrgather),
    X,
    E(vslideup),
    E(vslidedown),
    E(vadc),
    E(vmadc),
    E(vsbc),
    E(vmsbc),
    E(vror),
    E(vror),
    X,
    E(vmerge),
    E(vmseq),
    E(vmsne),
    E(vmsltu),
    E(vmslt),
    E(vmsleu),
    E(vmsle),
    E(vmsgtu),
    E(vmsgt),
    E(vsaddu),
    E(vsadd),
    E(vssubu),
    E(vssub),
    X,
    E(vsll),
    X,
    E(vmvnr),
    E(vsrl),
    E(vsra),
    E(vssrl),
    E(vssra),
    E(vnsrl),
    E(vnsra),
    E(vnclipu),
    E(vnclip),
    E(vwredsumu),
    E(vwredsum),
    X,
    X,
    X,
    E(vwsll),
    X,
    X,
    E(vdotu),
    E(vdot),
    X,
    X,
    E(vwsmaccu),
    E(vwsmacc),
    E(vwsmaccsu),
    E(vwsmaccus),
};

// OPMVV and OPMVX; funct6 010000, 010010 and 010100 go to the unary groups.
static const int16_t kOpmvv[64] = {
    E(vredsum),  E(vredand), E(vredor),   E(vredxor),  E(vredminu), E(vredmin),
    E(vredmaxu), E(vredmax), E(vaaddu),   E(vaadd),    E(vasubu),   E(vasub),
    X,           X,          X,           X,           X,           X,
    X,           X,          X,           X,           X,           E(vcompress),
    E(vmandnot), E(vmand),   E(vmor),     E(vmxor),    E(vmornot),  E(vmnand),
    E(vmnor),    E(vmxnor),  E(vdivu),    E(vdiv),     E(vremu),    E(vrem),
    E(vmulhu),   E(vmul),    E(vmulhsu),  E(vmulh),    X,           E(vmadd),
    X,           E(vnmsub),  X,           E(vmacc),    X,           E(vnmsac),
    E(vwaddu),   E(vwadd),   E(vwsubu),   E(vwsub),    E(vwaddu_w), E(vwadd_w),
    E(vwsubu_w), E(vwsub_w), E(vwmulu),   X,           E(vwmulsu),  E(vwmul),
    E(vwmaccu),  E(vwmacc),  E(vwmaccus), E(vwmaccsu),
};

// Same layout as kOpmvv, except that cells 14 and 15 hold vslide1up and vslide1down. Cell 16 stays
// empty because table_vopmvx sends funct6 010000 to the vrxunary0 group before the lookup.
static const int16_t kOpmvx[64] = {
    E(vredsum),
    E(vredand),
    E(vredor),
    E(vredxor),
    E(vredminu),
    E(vredmin),
    E(vredmaxu),
    E(vredmax),
    E(vaaddu),
    E(vaadd),
    E(vasubu),
    E(vasub),
    X,
    X,
    E(vslide1up),
    E(vslide1down),
    X,
    X,
    X,
    X,
    X,
    X,
    X,
    E(vcompress),
    E(vmandnot),
    E(vmand),
    E(vmor),
    E(vmxor),
    E(vmornot),
    E(vmnand),
    E(vmnor),
    E(vmxnor),
    E(vdivu),
    E(vdiv),
    E(vremu),
    E(vrem),
    E(vmulhu),
    E(vmul),
    E(vmulhsu),
    E(vmulh),
    X,
    E(vmadd),
    X,
    E(vnmsub),
    X,
    E(vmacc),
    X,
    E(vnmsac),
    E(vwaddu),
    E(vwadd),
    E(vwsubu),
    E(vwsub),
    E(vwaddu_w),
    E(vwadd_w),
    E(vwsubu_w),
    E(vwsub_w),
    E(vwmulu),
    X,
    E(vwmulsu),
    E(vwmul),
    E(vwmaccu),
    E(vwmacc),
    E(vwmaccus),
    E(vwmaccsu),
};

// OPFVV and OPFVF; funct6 010000, 010010 and 010011 go to the unary groups.
static const int16_t kOpfvv[64] = {
    E(vfadd),    E(vfredusum),
    E(vfsub),    E(vfredosum),
    E(vfmin),    E(vfredmin),
    E(vfmax),    E(vfredmax),
    E(vfsgnj),   E(vfsgnjn),
    E(vfsgnjx),  X,
    X,           X,
    X,           X,
    X,           X,
    X,           X,
    X,           X,
    X,           X,
    E(vmfeq),    E(vmfle),
    X,           E(vmflt),
    E(vmfne),    X,
    X,           X,
    E(vfdiv),    X,
    X,           X,
    E(vfmul),    X,
    X,           X,
    E(vfmadd),   E(vfnmadd),
    E(vfmsub),   E(vfnmsub),
    E(vfmacc),   E(vfnmacc),
    E(vfmsac),   E(vfnmsac),
    E(vfwadd),   E(vfwredusum),
    E(vfwsub),   E(vfwredosum),
    E(vfwadd_w), X,
    E(vfwsub_w), X,
    E(vfwmul),   X,
    X,           X,
    E(vfwmacc),  E(vfwnmacc),
    E(vfwmsac),  E(vfwnmsac),
};

// Scalar-operand companion of kOpfvv. The reduction cells in the odd slots of the first row are
// empty. The table adds vfslide1up and vfslide1down (cells 14, 15), vfmerge (23), vmfgt (29),
// vmfge (31), vfrdiv (33) and vfrsub (39).
static const int16_t kOpfvf[64] = {
    E(vfadd),
    X,
    E(vfsub),
    X,
    E(vfmin),
    X,
    E(vfmax),
    X,
    E(vfsgnj),
    E(vfsgnjn),
    E(vfsgnjx),
    X,
    X,
    X,
    E(vfslide1up),
    E(vfslide1down),
    X,
    X,
    X,
    X,
    X,
    X,
    X,
    E(vfmerge),
    E(vmfeq),
    E(vmfle),
    X,
    E(vmflt),
    E(vmfne),
    E(vmfgt),
    X,
    E(vmfge),
    E(vfdiv),
    E(vfrdiv),
    X,
    X,
    E(vfmul),
    X,
    X,
    E(vfrsub),
    E(vfmadd),
    E(vfnmadd),
    E(vfmsub),
    E(vfnmsub),
    E(vfmacc),
    E(vfnmacc),
    E(vfmsac),
    E(vfnmsac),
    E(vfwadd),
    X,
    E(vfwsub),
    X,
    E(vfwadd_w),
    X,
    E(vfwsub_w),
    X,
    E(vfwmul),
    X,
    X,
    X,
    E(vfwmacc),
    E(vfwnmacc),
    E(vfwmsac),
    E(vfwnmsac),
};

#undef X
#undef E

// An empty cell returns EXEC_ID_inv without calling decode_leaf, so only a real handler id reaches
// it; for example, funct6 000001 in kOpivi yields EXEC_ID_inv.
static int by_funct6(Decode *s, const int16_t *table) {
  int id = table[FUNCT6(s)];
  return id == EXEC_ID_inv ? EXEC_ID_inv : decode_leaf(s, id);
}

// ---- unary groups -------------------------------------------------------------

int table_vwxunary0_dispatch(Decode *s) {
  // vs1 selects the leaf; every vs1 value other than 00000, 10000 and 10001 is invalid.
  switch (VS1(s)) {
    case 0b00000: return table_vmvxs(s);
    case 0b10000: return table_vpopc(s);
    case 0b10001: return table_vfirst(s);
    default: return EXEC_ID_inv;
  }
}

int table_vxunary0_dispatch(Decode *s) {
  // src_vmode is set to SRC_VI before the switch, so every leaf reached here sees that mode; the
  // write happens even when vs1 is invalid (00000, 00001, 01011 or above 01110).
  s->src_vmode = SRC_VI;
  switch (VS1(s)) {
    case 0b00010: return table_vzextvf8(s);
    case 0b00011: return table_vsextvf8(s);
    case 0b00100: return table_vzextvf4(s);
    case 0b00101: return table_vsextvf4(s);
    case 0b00110: return table_vzextvf2(s);
    case 0b00111: return table_vsextvf2(s);
    case 0b01000: return table_vbrev8_v(s);
    case 0b01001: return table_vrev8_v(s);
    case 0b01010: return table_vbrev_v(s);
    case 0b01100: return table_vclz_v(s);
    case 0b01101: return table_vctz_v(s);
    case 0b01110: return table_vcpop_v(s);
    default: return EXEC_ID_inv;
  }
}

int table_vmunary0_dispatch(Decode *s) {
  // Only vs1 values 00001, 00010, 00011, 10000 and 10001 name a leaf; all others return
  // EXEC_ID_inv.
  switch (VS1(s)) {
    case 0b00001: return table_vmsbf(s);
    case 0b00010: return table_vmsof(s);
    case 0b00011: return table_vmsif(s);
    case 0b10000: return table_viota(s);
    case 0b10001: return table_vid(s);
    default: return EXEC_ID_inv;
  }
}

// In the scalar-operand form the vs1 field holds the scalar register, so this group is keyed on
// vs2, which must be 0; table_vrfunary0_dispatch follows the same rule.
int table_vrxunary0_dispatch(Decode *s) { return VS2(s) == 0 ? table_vmvsx(s) : EXEC_ID_inv; }

int table_vwfunary0_dispatch(Decode *s) { return VS1(s) == 0 ? table_vfmvfs(s) : EXEC_ID_inv; }

int table_vrfunary0_dispatch(Decode *s) { return VS2(s) == 0 ? table_vfmvsf(s) : EXEC_ID_inv; }

int table_vfunary0_dispatch(Decode *s) {
  // The mode is set to SRC_V before the choice; vs1 values 00100, 00101, 01101 and 11000 upward
  // have no conversion and return EXEC_ID_inv.
  s->src_vmode = SRC_V;
  switch (VS1(s)) {
    case 0b00000: return table_vfcvt_xufv(s);
    case 0b00001: return table_vfcvt_xfv(s);
    case 0b00010: return table_vfcvt_fxuv(s);
    case 0b00011: return table_vfcvt_fxv(s);
    case 0b00110: return table_vfcvt_rtz_xufv(s);
    case 0b00111: return table_vfcvt_rtz_xfv(s);
    case 0b01000: return table_vfwcvt_xufv(s);
    case 0b01001: return table_vfwcvt_xfv(s);
    case 0b01010: return table_vfwcvt_fxuv(s);
    case 0b01011: return table_vfwcvt_fxv(s);
    case 0b01100: return table_vfwcvt_ffv(s);
    case 0b01110: return table_vfwcvt_rtz_xufv(s);
    case 0b01111: return table_vfwcvt_rtz_xfv(s);
    case 0b10000: return table_vfncvt_xufw(s);
    case 0b10001: return table_vfncvt_xfw(s);
    case 0b10010: return table_vfncvt_fxuw(s);
    case 0b10011: return table_vfncvt_fxw(s);
    case 0b10100: return table_vfncvt_ffw(s);
    case 0b10101: return table_vfncvt_rod_ffw(s);
    case 0b10110: return table_vfncvt_rtz_xufw(s);
    case 0b10111: return table_vfncvt_rtz_xfw(s);
    default: return EXEC_ID_inv;
  }
}

int table_vfunary1_dispatch(Decode *s) {
  // Only vs1 values 00000, 00100, 00101 and 10000 are defined here.
  s->src_vmode = SRC_V;
  switch (VS1(s)) {
    case 0b00000: return table_vfsqrt_v(s);
    case 0b00100: return table_vfrsqrt7_v(s);
    case 0b00101: return table_vfrec7_v(s);
    case 0b10000: return table_vfclass_v(s);
    default: return EXEC_ID_inv;
  }
}

// ---- arithmetic tables --------------------------------------------------------

int table_vopivv(Decode *s) {
  // Every arithmetic category returns EXEC_ID_inv when vp_enable is false, before funct6 is read,
  // so no vector handler is chosen while the vector unit is off.
  if (!vp_enable()) return EXEC_ID_inv;
  return by_funct6(s, kOpivv);
}

int table_vopivx(Decode *s) {
  if (!vp_enable()) return EXEC_ID_inv;
  return by_funct6(s, kOpivx);
}

int table_vopivi(Decode *s) {
  if (!vp_enable()) return EXEC_ID_inv;
  return by_funct6(s, kOpivi);
}

int table_vopmvv(Decode *s) {
  if (!vp_enable()) return EXEC_ID_inv;
  // The switch must run before the lookup, because kOpmvv leaves cells 16, 18 and 20 empty and
  // would otherwise report these unary groups as invalid.
  switch (FUNCT6(s)) {
    case 0b010000: return table_vwxunary0_dispatch(s);
    case 0b010010: return table_vxunary0_dispatch(s);
    case 0b010100: return table_vmunary0_dispatch(s);
    default: return by_funct6(s, kOpmvv);
  }
}

int table_vopmvx(Decode *s) {
  if (!vp_enable()) return EXEC_ID_inv;
  // Only funct6 010000 is intercepted in the scalar form; its kOpmvx cell is empty.
  if (FUNCT6(s) == 0b010000) return table_vrxunary0_dispatch(s);
  return by_funct6(s, kOpmvx);
}

int table_vopfvv(Decode *s) {
  if (!vp_enable()) return EXEC_ID_inv;
  // Cells 16, 18 and 19 of kOpfvv are empty, so these three funct6 values reach a handler only
  // through the unary dispatchers.
  switch (FUNCT6(s)) {
    case 0b010000: return table_vwfunary0_dispatch(s);
    case 0b010010: return table_vfunary0_dispatch(s);
    case 0b010011: return table_vfunary1_dispatch(s);
    default: return by_funct6(s, kOpfvv);
  }
}

int table_vopfvf(Decode *s) {
  if (!vp_enable()) return EXEC_ID_inv;
  if (FUNCT6(s) == 0b010000) return table_vrfunary0_dispatch(s);
  return by_funct6(s, kOpfvf);
}

// The configuration instructions decode whatever the vector unit state.
int table_vsetvl_dispatch(Decode *s) {
  // Order matters. Bit 31 clear is enough for vsetvli, bits 31:30 equal to 11 select vsetivli, and
  // only the exact seven bits 1000000 select vsetvl. A word with bits 31:25 equal to 1000001
  // therefore matches none and is invalid.
  if (BITS(W(s), 31, 31) == 0) return table_vsetvli(s);
  if (BITS(W(s), 31, 30) == 0b11) return table_vsetivli(s);
  if (BITS(W(s), 31, 25) == 0b1000000) return table_vsetvl(s);
  return EXEC_ID_inv;
}

int table_OP_V(Decode *s) {
  // funct3 chooses the operand category, for example 3 for the vector-immediate table and 5 for
  // the vector-float-scalar table; 7 is the only remaining value and goes to the configuration
  // group.
  switch (BITS(W(s), 14, 12)) {
    case 0: return table_vopivv(s);
    case 1: return table_vopfvv(s);
    case 2: return table_vopmvv(s);
    case 3: return table_vopivi(s);
    case 4: return table_vopivx(s);
    case 5: return table_vopfvf(s);
    case 6: return table_vopmvx(s);
    default: return table_vsetvl_dispatch(s);
  }
}

// ---- loads and stores -----------------------------------------------------

// Load/store fields.
#define MOP(s) BITS(W(s), 27, 26)
#define MEW(s) BITS(W(s), 28, 28)
#define LUMOP(s) BITS(W(s), 24, 20)
#define NF(s) BITS(W(s), 31, 29)
#define VM(s) BITS(W(s), 25, 25)
#define WIDTH(s) BITS(W(s), 14, 12)

static int vload(Decode *s, bool mmu) {
  // Unit-stride and fault-only-first loads are matched first, on mop 0, mew 0 and lumop 00000 or
  // 10000. A unit-stride word with any other lumop or with mew 1 falls through to the later tests.
  if (MOP(s) == 0 && MEW(s) == 0 && LUMOP(s) == 0b00000) {
    return mmu ? table_vle_mmu(s) : table_vle(s);
  }
  if (MOP(s) == 0 && MEW(s) == 0 && LUMOP(s) == 0b10000) {
    return mmu ? table_vleff_mmu(s) : table_vleff(s);
  }
  // Whole-register loads match only nf 0, 1, 3 or 7 with vm 1 and lumop 01000. nf 010, giving
  // upper field 0x428, matches no case and ends as EXEC_ID_inv because mop 0 is neither indexed
  // nor strided.
  switch (UPPER(s)) {
    case 0x028:
    case 0x228:
    case 0x628:
    case 0xe28: return mmu ? table_vlr_mmu(s) : table_vlr(s);
    case 0x02b: return mmu ? table_vlm_mmu(s) : table_vlm(s);
    default: break;
  }
  // mop 01 and 11 are both indexed forms and share one leaf; mew must be 0.
  if (MEW(s) == 0 && (MOP(s) == 0b01 || MOP(s) == 0b11)) {
    return mmu ? table_vlxe_mmu(s) : table_vlxe(s);
  }
  if (MEW(s) == 0 && MOP(s) == 0b10) return mmu ? table_vlse_mmu(s) : table_vlse(s);
  return EXEC_ID_inv;
}

// The two entry points differ only in the flag, which picks the _mmu variant of whichever shape
// vload matches.
int table_vload(Decode *s) { return vload(s, false); }
int table_vload_mmu(Decode *s) { return vload(s, true); }

// Puts bits 11:7 into dest as a register operand and the 12-bit field 31:20, sign-extended, into
// src2 as an immediate, so 0x800 becomes -2048; the int argument is ignored.
void decode_vstore(Decode *s, int) {
  decode_op_fr(s, &s->dest, BITS(W(s), 11, 7), true);
  decode_op_i(s, &s->src2, SEXT(UPPER(s), 12), false);
}

static int vstore(Decode *s, bool mmu) {
  // sumop occupies the same bits as lumop in a load.
  const uint32_t sumop = LUMOP(s);
  if (MOP(s) == 0 && MEW(s) == 0 && sumop == 0b00000) {
    return mmu ? table_vse_mmu(s) : table_vse(s);
  }
  // A whole-register store needs sumop 01000, vm 1, mop 0, mew 0, width 0 and nf 0, 1, 3 or 7. Any
  // other nf leaves the switch and ends as EXEC_ID_inv, since the later tests cannot match mop 0
  // with sumop 01000.
  if (sumop == 0b01000 && VM(s) == 1 && MOP(s) == 0 && MEW(s) == 0 && WIDTH(s) == 0) {
    switch (NF(s)) {
      case 0b000:
      case 0b001:
      case 0b011:
      case 0b111: return mmu ? table_vsr_mmu(s) : table_vsr(s);
      default: break;
    }
  }
  // The mask store is matched on bits 31:20 alone, so the width field is not checked for it.
  if (UPPER(s) == 0x02b) return mmu ? table_vsm_mmu(s) : table_vsm(s);
  if (MEW(s) == 0 && (MOP(s) == 0b01 || MOP(s) == 0b11)) {
    return mmu ? table_vsxe_mmu(s) : table_vsxe(s);
  }
  if (MEW(s) == 0 && MOP(s) == 0b10) return mmu ? table_vsse_mmu(s) : table_vsse(s);
  return EXEC_ID_inv;
}

int table_vstore(Decode *s) { return vstore(s, false); }
int table_vstore_mmu(Decode *s) { return vstore(s, true); }
