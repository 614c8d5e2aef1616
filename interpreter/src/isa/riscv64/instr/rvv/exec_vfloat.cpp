// Vector floating point: the element-wise engine (arithmetic, compares,
// conversions, merges and one-element slides), the floating-point reductions
// and the scalar moves vfmv.f.s and vfmv.s.f.
//
// Every computation on an element is one call of the vector floating-point
// element engine, which owns rounding, flags and the NaN rules; this file
// decides which operation, which width code and which operands it is given,
// and in which order.
#include "vector.h"
#include "cpu/cpu.h"
#include "fpu.h"

namespace {

// Register fields of the raw instruction: vd from bits 11..7, vs1 or rs1 from bits 19..15, and vs2
// from bits 24..20.
inline int fvd(const Decode *s) { return (int)BITS(get_instr(s), 11, 7); }
inline int fvs1(const Decode *s) { return (int)BITS(get_instr(s), 19, 15); }
inline int fvs2(const Decode *s) { return (int)BITS(get_instr(s), 24, 20); }
// Returns a mask with the low `bits` bits set, and all ones for 64 or more. For example, 16 gives
// 0xffff. It is used to set the bits above a narrow float.
inline uint64_t ones_of(int bits) { return bits >= 64 ? ~0ull : BITMASK(bits); }

// One element-engine call: the op and the width code are packed into a single command by
// FPCALL_CMD, and the result lands in dest. The FMA forms load the old vd element into dest first,
// so dest is also an input there.
void vfp(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2, uint32_t op,
         uint32_t width) {
  rtl_hostcall(s, HOSTCALL_VFP, dest, src1, src2, FPCALL_CMD(op, width));
}

// Width code of the element engine by SEW and widening kind.
uint32_t width_code(int vsew, int kind) {
  static const uint8_t table[4][6] = {
      {3, 3, 3, FPCALL_W8, FPCALL_W16, 3},
      {FPCALL_W16, FPCALL_W16_to_32, FPCALL_SRC2_W16_to_32, FPCALL_W16, FPCALL_W32, 3},
      {FPCALL_W32, FPCALL_W32_to_64, FPCALL_SRC2_W32_to_64, FPCALL_W32, FPCALL_W64, 3},
      {3, 3, 3, 3, 3, 3},
  };
  // The row is vsew and the column is the widening kind value, used directly as an index. The
  // caller has already rejected vsew above 3. For example, row 2, column 1 gives FPCALL_W32_to_64.
  return table[vsew][kind];
}

// The .vf operand: f[rs1] at SEW, a narrow value that is not NaN-boxed
// reading as the canonical NaN of its width.
uint64_t scalar_operand(const Decode *s, int vsew) {
  const uint64_t f = fpr(fvs1(s));
  switch (vsew) {
    // A narrow value counts as boxed only if every bit above it is one. For example, at vsew 2,
    // 0xffffffff3f800000 yields 0x3f800000, but 0x000000003f800000 yields 0x7fc00000. At vsew 0
    // the low byte is taken with no boxing test, and at vsew 3 all 64 bits are used.
    case 1: return (f >> 16) == 0xffffffffffffull ? (f & 0xffff) : 0x7e00;
    case 2: return (f >> 32) == 0xffffffffull ? (f & 0xffffffffull) : 0x7fc00000;
    case 0: return f & 0xff;
    default: return f;
  }
}

// Operations whose vs1 field is part of the opcode rather than a register.
bool is_unary(int op) {
  switch (op) {
    case FSQRT:
    case FRSQRT7:
    case FREC7:
    case FCLASS:
    case FCVT_XUF:
    case FCVT_XF:
    case FCVT_FXU:
    case FCVT_FX:
    case FCVT_RTZ_XUF:
    case FCVT_RTZ_XF:
    case FWCVT_XUF:
    case FWCVT_XF:
    case FWCVT_FXU:
    case FWCVT_FX:
    case FWCVT_FF:
    case FWCVT_RTZ_XUF:
    case FWCVT_RTZ_XF:
    case FNCVT_XUF:
    case FNCVT_XF:
    case FNCVT_FXU:
    case FNCVT_FX:
    case FNCVT_FF:
    case FNCVT_ROD_FF:
    case FNCVT_RTZ_XUF:
    case FNCVT_RTZ_XF: return true;
    default: return false;
  }
}

// Pairs the engine operation with the way the loop arranges its operands.
struct FpOp {
  uint32_t fp;
  // VS2_B passes the vs2 element first and b (the vs1 element or the scalar) second. B_VS2 swaps
  // them, which gives the reversed subtract and divide. FMA passes b then a, with d preloaded from
  // vd. UNARY calls in VS2_B order. MOVE makes no engine call at all.
  enum Slots { VS2_B, B_VS2, FMA, UNARY, MOVE } slots;
};

FpOp fp_op_of(int op) {
  switch (op) {
    case FADD: return {FPCALL_ADD, FpOp::VS2_B};
    case FSUB: return {FPCALL_SUB, FpOp::VS2_B};
    case FMUL: return {FPCALL_MUL, FpOp::VS2_B};
    case FDIV: return {FPCALL_DIV, FpOp::VS2_B};
    case FRSUB: return {FPCALL_SUB, FpOp::B_VS2};
    case FRDIV: return {FPCALL_DIV, FpOp::B_VS2};
    case FMIN: return {FPCALL_MIN, FpOp::VS2_B};
    case FMAX: return {FPCALL_MAX, FpOp::VS2_B};
    case FSGNJ: return {FPCALL_SGNJ, FpOp::VS2_B};
    case FSGNJN: return {FPCALL_SGNJN, FpOp::VS2_B};
    case FSGNJX: return {FPCALL_SGNJX, FpOp::VS2_B};
    case MFEQ: return {FPCALL_EQ, FpOp::VS2_B};
    case MFNE: return {FPCALL_NE, FpOp::VS2_B};
    case MFLT: return {FPCALL_LT, FpOp::VS2_B};
    case MFLE: return {FPCALL_LE, FpOp::VS2_B};
    case MFGT: return {FPCALL_GT, FpOp::VS2_B};
    case MFGE: return {FPCALL_GE, FpOp::VS2_B};
    case FSQRT: return {FPCALL_SQRT, FpOp::UNARY};
    case FRSQRT7: return {FPCALL_RSQRT7, FpOp::UNARY};
    case FREC7: return {FPCALL_REC7, FpOp::UNARY};
    case FCLASS: return {FPCALL_CLASS, FpOp::UNARY};
    case FMADD: return {FPCALL_MADD, FpOp::FMA};
    case FNMADD: return {FPCALL_NMADD, FpOp::FMA};
    case FMSUB: return {FPCALL_MSUB, FpOp::FMA};
    case FNMSUB: return {FPCALL_NMSUB, FpOp::FMA};
    case FMACC: return {FPCALL_MACC, FpOp::FMA};
    case FNMACC: return {FPCALL_NMACC, FpOp::FMA};
    case FMSAC: return {FPCALL_MSAC, FpOp::FMA};
    case FNMSAC: return {FPCALL_NMSAC, FpOp::FMA};
    case FCVT_XUF: return {FPCALL_FToU, FpOp::UNARY};
    case FCVT_XF: return {FPCALL_FToS, FpOp::UNARY};
    case FCVT_RTZ_XUF: return {FPCALL_FToUT, FpOp::UNARY};
    case FCVT_RTZ_XF: return {FPCALL_FToST, FpOp::UNARY};
    case FCVT_FXU: return {FPCALL_UToF, FpOp::UNARY};
    case FCVT_FX: return {FPCALL_SToF, FpOp::UNARY};
    case FWCVT_XUF: return {FPCALL_FToDU, FpOp::UNARY};
    case FWCVT_XF: return {FPCALL_FToDS, FpOp::UNARY};
    case FWCVT_RTZ_XUF: return {FPCALL_FToDUT, FpOp::UNARY};
    case FWCVT_RTZ_XF: return {FPCALL_FToDST, FpOp::UNARY};
    case FWCVT_FXU: return {FPCALL_UToDF, FpOp::UNARY};
    case FWCVT_FX: return {FPCALL_SToDF, FpOp::UNARY};
    case FWCVT_FF: return {FPCALL_FToDF, FpOp::UNARY};
    case FNCVT_XUF: return {FPCALL_DFToU, FpOp::UNARY};
    case FNCVT_XF: return {FPCALL_DFToS, FpOp::UNARY};
    case FNCVT_RTZ_XUF: return {FPCALL_DFToUT, FpOp::UNARY};
    case FNCVT_RTZ_XF: return {FPCALL_DFToST, FpOp::UNARY};
    case FNCVT_FXU: return {FPCALL_DUToF, FpOp::UNARY};
    case FNCVT_FX: return {FPCALL_DSToF, FpOp::UNARY};
    case FNCVT_FF: return {FPCALL_DFToF, FpOp::UNARY};
    case FNCVT_ROD_FF: return {FPCALL_DFToF_ODD, FpOp::UNARY};
    // Any opcode not listed falls here and is handled by the MOVE branch of the element loop.
    default: return {0, FpOp::MOVE};  // FMERGE, FSLIDE1UP, FSLIDE1DOWN
  }
}

// For these four operations only the vector state is marked dirty afterwards. The floating-point
// status is not marked dirty.
bool keeps_fs_clean(int op) {
  return op == FSLIDE1UP || op == FSLIDE1DOWN || op == FCLASS || op == FMERGE;
}

// Validates the current dynamic rounding mode before any element is computed.
void frm_check() { isa_fp_rm_check(isa_fp_get_frm()); }

// Whole register vd filled with ones (agnostic tail of a scalar result).
void fill_register(int vd) { set_vreg_tail((uint64_t)vd); }

}  // namespace

// Runs every element-wise operation. After the checks, it takes each element below vl, reads vs2
// (and the vs1 element or the scalar), calls the engine as FpOp dictates, and writes vd at the
// destination width or as one mask bit. It then handles the tail and marks state dirty. The slides
// and vfmerge also come through here.
void floating_arithmetic_instr(int opcode, int is_signed, int widening, int dest_mask, Decode *s) {
  require_float(s);
  require_vector(s, true);
  frm_check();
  // The unary forms use the vs1 field as part of the opcode, so the register-overlap checks must
  // not treat it as a register.
  const bool vs1_reg = is_vs1_form(s) && !is_unary(opcode);
  if (dest_mask) {
    vector_mvv_check(s, vs1_reg);
  } else {
    // noCheck, which the slides pass, falls to the default case and gets no group check here. The
    // slide handlers run vector_slide_check before calling in.
    switch (widening) {
      case noWidening: vector_vvv_check(s, vs1_reg); break;
      case vsdWidening:
      case vdWidening: vector_wvv_check(s, vs1_reg); break;
      case vsWidening: vector_wwv_check(s, vs1_reg); break;
      case vdNarrow: vector_vwv_check(s, vs1_reg); break;
      default: break;
    }
  }
  const vtype_t vt = vtype_now();
  const int vsew = (int)vt.vsew;
  vf_width_check(s, opcode);
  if (vsew > 3) vector_illegal(s);
  check_vstart_exception(s);
  // When vstart says there is nothing to execute, the dirty bits are still set, but no element,
  // tail or vstart is touched.
  if (check_vstart_ignore(s)) {
    if (!keeps_fs_clean(opcode)) fp_set_dirty();
    vp_set_dirty();
    return;
  }

  // Example with vsew 1: vfwadd (vsdWidening) writes at 2 and reads vs2 at 1. vfwadd.w
  // (vsWidening) reads vs2 at 2 as well. vfncvt (vdNarrow) reads vs2 at 2 and writes at 1.
  const bool wide_dest =
      widening == vsdWidening || widening == vsWidening || widening == vdWidening;
  const bool wide_vs2 = widening == vdNarrow || widening == vsWidening;
  const int dsew = wide_dest ? vsew + 1 : vsew;
  const int s2sew = wide_vs2 ? vsew + 1 : vsew;
  // This is the width at which FMA reads the old vd. Only the widening multiply-accumulates
  // (vsdWidening) read it at double width.
  const int oldsew = widening == vsdWidening ? vsew + 1 : vsew;
  const uint32_t wcode = width_code(vsew, widening);
  const FpOp fop = fp_op_of(opcode);
  const int vd = fvd(s), vs2 = fvs2(s);
  const int vl = (int)vl_now();
  // The scalar is read and unboxed once before the loop. For .vv forms b starts at 0 and is
  // overwritten per element.
  const uint64_t scalar = s->src_vmode == SRC_VF ? scalar_operand(s, vsew) : 0;

  for (int i = 0; i < vl; i++) {
    // An element is active when the instruction is unmasked or bit i of v0 is set.
    const bool m = s->vm || get_mask(0, i);
    // FMERGE must run on inactive elements too, because they take the vs2 value. Every other
    // operation either leaves inactive elements alone or, under vma, fills them with ones.
    if (!m && opcode != FMERGE) {
      if (vt.vma) {
        if (dest_mask)
          set_mask(vd, i, 1, vsew, vt.vlmul);
        else
          set_vreg(vd, i, ~0ull, dsew, 0, 0);
      }
      continue;
    }
    rtlreg_t a, b = scalar, d = 0;
    get_vreg(vs2, i, &a, s2sew, 0, 0, 0);
    // Sign-extends a from its s2sew width. For example, with s2sew 1 the shift is 48: 0x8000
    // becomes 0xffffffffffff8000 before a signed integer-to-float conversion.
    if (is_signed)
      a = (rtlreg_t)(int64_t)((int64_t)(a << (64 - (8 << s2sew))) >> (64 - (8 << s2sew)));
    // Unary forms never read vs1, so b stays the scalar or 0.
    if (s->src_vmode == SRC_VV && !is_unary(opcode)) get_vreg(fvs1(s), i, &b, vsew, 0, 0, 0);
    switch (fop.slots) {
      case FpOp::VS2_B: vfp(s, &d, &a, &b, fop.fp, wcode); break;
      case FpOp::B_VS2: vfp(s, &d, &b, &a, fop.fp, wcode); break;
      case FpOp::UNARY: vfp(s, &d, &a, &b, fop.fp, wcode); break;
      case FpOp::FMA:
        // The engine reads d as the addend or accumulator, then overwrites it with the result.
        get_vreg(vd, i, &d, oldsew, 0, 0, 0);
        vfp(s, &d, &b, &a, fop.fp, wcode);
        break;
      case FpOp::MOVE:
        if (opcode == FMERGE) {
          // With vm set, vfmerge acts as vfmv.v.f: every element is active and takes the scalar.
          d = m ? b : a;
        } else if (opcode == FSLIDE1UP) {
          // Element 0 takes the scalar, and every other element takes vs2[i-1]. An inactive i is
          // skipped, but its neighbour is still read.
          if (i == 0)
            d = b;
          else
            get_vreg(vs2, i - 1, &d, vsew, 0, 0, 0);
        } else {
          // The last body element vl-1 takes the scalar, and every other element takes vs2[i+1].
          if (i == vl - 1)
            d = b;
          else
            get_vreg(vs2, i + 1, &d, vsew, 0, 0, 0);
        }
        break;
    }
    // A compare result keeps only bit 0 of d.
    if (dest_mask)
      set_mask(vd, i, d & 1, vsew, vt.vlmul);
    else
      set_vreg(vd, i, d, dsew, 0, 0);
  }
  if (dest_mask) {
    // Mask destinations always get every bit from vl up set to one, whether or not vta is set.
    for (int i = vl; i < VLEN; i++) set_mask(vd, i, 1, vsew, vt.vlmul);
  } else if (vt.vta) {
    // The tail ends at the element count of the destination group, so it is doubled for widening
    // destinations.
    const int end = get_vlen_max(vsew, vt.vlmul, wide_dest ? 1 : 0);
    for (int i = vl; i < end; i++) set_vreg(vd, i, ~0ull, dsew, 0, 0);
  }
  vstart_reset();
  if (!keeps_fs_clean(opcode)) fp_set_dirty();
  vp_set_dirty();
}

// Sequential reductions: the ordered sum, minimum and maximum, and both
// widening sums, which are accumulated in element order.
void float_reduction_instr(int opcode, int widening, Decode *s) {
  // Shared by vfredosum, vfredmin, vfredmax and both widening sums. The accumulator starts at
  // vs1[0] and folds in each active element in index order.
  frm_check();
  require_float(s);
  vector_reduction_check(s, widening != 0);
  const vtype_t vt = vtype_now();
  const int vsew = (int)vt.vsew;
  // An 8-bit SEW has no floating-point reduction.
  if (vsew == 0) vector_illegal(s);
  // Widening sums use an SRC1 width code because the element, passed first, is SEW wide while the
  // accumulator is twice as wide. For example, vsew 1 gives FPCALL_SRC1_W16_to_32.
  const uint32_t wcode = widening
                             ? (uint32_t)(vsew == 1 ? FPCALL_SRC1_W16_to_32 : FPCALL_SRC1_W32_to_64)
                             : (uint32_t)(vsew == 1   ? FPCALL_W16
                                          : vsew == 2 ? FPCALL_W32
                                                      : FPCALL_W64);
  const int accsew = widening ? vsew + 1 : vsew;
  check_vstart_exception(s);
  if (check_vstart_ignore(s)) {
    fp_set_dirty();
    vp_set_dirty();
    return;
  }
  rtlreg_t acc;
  get_vreg(fvs1(s), 0, &acc, accsew, 0, 0, 0);
  const uint32_t fp = opcode == FREDMIN ? FPCALL_MIN : opcode == FREDMAX ? FPCALL_MAX : FPCALL_ADD;
  for (int i = 0; i < (int)vl_now(); i++) {
    if (!s->vm && !get_mask(0, i)) continue;
    rtlreg_t e, r = 0;
    get_vreg(fvs2(s), i, &e, vsew, 0, 0, 0);
    // Each step computes element op acc. For example, with vs1[0]=1 and active elements 2 and 3,
    // acc goes 1, then 3, then 6.
    vfp(s, &r, &e, &acc, fp, wcode);
    acc = r;
  }
  // The tail fill must come before the write of element 0, or it would overwrite the result.
  if (vt.vta) fill_register(fvd(s));
  // With vl 0 or no active element, vd[0] receives vs1[0] unchanged.
  set_vreg(fvd(s), 0, acc, accsew, 0, 0);
  fp_set_dirty();
  vp_set_dirty();
  vstart_reset();
}

// Adds every slot of scratch register b into the same slot of a, across all VLEN/SEW slots. For
// example, VLEN 128 with vsew 2 gives 4 slots.
void float_reduction_step1(int a, int b, Decode *s) {
  const int vsew = (int)vtype_now().vsew;
  for (int k = 0; k < (VLEN >> (3 + vsew)); k++) {
    rtlreg_t x, y, r = 0;
    get_tmp_vreg(b, k, &x, vsew);
    get_tmp_vreg(a, k, &y, vsew);
    vfp(s, &r, &x, &y, FPCALL_ADD, vsew);
    set_tmp_vreg(a, k, r, vsew);
  }
}

void float_reduction_step2(int reg, Decode *s) {
  const int vsew = (int)vtype_now().vsew;
  // Halves one register pairwise until slot 0 holds the sum. With 4 slots: n=2 gives s0+=s2 and
  // s1+=s3, then n=1 gives s0+=s1.
  for (int n = (VLEN >> (3 + vsew)) / 2; n >= 1; n /= 2) {
    for (int j = 0; j < n; j++) {
      rtlreg_t x, y, r = 0;
      get_tmp_vreg(reg, j + n, &x, vsew);
      get_tmp_vreg(reg, j, &y, vsew);
      vfp(s, &r, &x, &y, FPCALL_ADD, vsew);
      set_tmp_vreg(reg, j, r, vsew);
    }
  }
}

// Unordered sum: active elements are laid out in eight scratch registers
// (negative zero elsewhere), summed register by register as a tree by LMUL,
// then halved within the first register, and finally added to vs1[0].
void float_reduction_computing(Decode *s) {
  frm_check();
  require_float(s);
  vector_reduction_check(s, false);
  const vtype_t vt = vtype_now();
  const int vsew = (int)vt.vsew;
  if (vsew == 0) vector_illegal(s);
  check_vstart_exception(s);
  if (check_vstart_ignore(s)) {
    fp_set_dirty();
    vp_set_dirty();
    return;
  }
  rtlreg_t negzero = 0, unused = 0;
  // Negative zero fills unused slots because adding it leaves any sum unchanged, including a
  // negative-zero sum.
  vfp(s, &negzero, &unused, &unused, FPCALL_GenNegZero, vsew);
  const int per_reg = VLEN >> (3 + vsew);
  // All eight scratch registers are preset even when LMUL is smaller, because the tree below reads
  // only the ones it needs.
  for (int r = 0; r < 8; r++)
    for (int k = 0; k < per_reg; k++) set_tmp_vreg(r, k, negzero, vsew);
  int active = 0;
  for (int i = 0; i < (int)vl_now(); i++) {
    if (!s->vm && !get_mask(0, i)) continue;
    vreg_to_tmp_vreg(fvs2(s), i, vsew);
    // The count lets an all-inactive reduction return vs1[0] without any addition.
    active++;
  }
  // The tree for vlmul 3 (LMUL 8): pairs 0+1, 2+3, 4+5 and 6+7, then 0+2 and 4+6, then 0+4. vlmul
  // 1 and 2 (LMUL 2 and 4) use the first steps, written out below. Any other vlmul halves register
  // 0 alone.
  static const int kSteps[][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {4, 6}, {0, 4}};
  switch (vt.vlmul) {
    case 1: float_reduction_step1(0, 1, s); break;
    case 2:
      float_reduction_step1(0, 1, s);
      float_reduction_step1(2, 3, s);
      float_reduction_step1(0, 2, s);
      break;
    case 3:
      for (const auto &st : kSteps) float_reduction_step1(st[0], st[1], s);
      break;
    default: break;
  }
  float_reduction_step2(0, s);
  rtlreg_t start, result;
  get_vreg(fvs1(s), 0, &start, vsew, 0, 0, 0);
  if (active > 0) {
    rtlreg_t slot0;
    get_tmp_vreg(0, 0, &slot0, vsew);
    result = 0;
    vfp(s, &result, &slot0, &start, FPCALL_ADD, vsew);
  } else {
    result = start;
  }
  if (vt.vta) fill_register(fvd(s));
  set_vreg(fvd(s), 0, result, vsew, 0, 0);
  fp_set_dirty();
  vp_set_dirty();
  vstart_reset();
}

namespace {

// Shared by both scalar moves: they must be unmasked, and SEW cannot be 8.
void scalar_move_checks(Decode *s) {
  require_float(s);
  require_vector(s, true);
  check_vstart_exception(s);
  frm_check();
  if (!s->vm || vtype_now().vsew == 0) vector_illegal(s);
}

}  // namespace

// Copies vs2[0] into f[rd] regardless of vl. Values narrower than 64 bits are NaN-boxed by setting
// every bit above SEW. For example, at vsew 2, 0x3f800000 becomes 0xffffffff3f800000.
void exec_vfmvfs(Decode *s) {
  scalar_move_checks(s);
  const int vsew = (int)vtype_now().vsew;
  rtlreg_t v;
  get_vreg(fvs2(s), 0, &v, vsew, 0, 0, 0);
  if (vsew < 3) v |= ~ones_of(8 << vsew);
  fpr(fvd(s)) = v;
  fp_set_dirty();
  vstart_reset();
}

// Writes the unboxed f[rs1] into vd[0] only when vl is above 0. No floating-point register
// changes, so only the vector state is marked dirty.
void exec_vfmvsf(Decode *s) {
  scalar_move_checks(s);
  const vtype_t vt = vtype_now();
  const int vsew = (int)vt.vsew;
  if (vl_now() > 0) {
    const int vd = fvd(s);
    if (vt.vta) {
      VectorReg &r = cpu.vr[vd];
      // Under vta, the bits above element 0 in the first 64-bit word are set to one, as is the
      // whole second word, before element 0 is written. For example, at vsew 2 the first word is
      // ORed with 0xffffffff00000000.
      r._64[0] |= ~ones_of(8 << vsew);
      r._64[1] = ~0ull;
    }
    set_vreg(vd, 0, scalar_operand(s, vsew), vsew, 0, 0);
  }
  vp_set_dirty();
  vstart_reset();
}

// Each macro fixes the widening kind and whether the result is a mask. The calls read the Decode
// pointer named s from the handler that expands them.
#define FLOAT_ARITH(op, sg) floating_arithmetic_instr(op, sg, noWidening, 0, s)
#define FLOAT_ARITH_DWIDE(op, sg) floating_arithmetic_instr(op, sg, vdWidening, 0, s)
#define FLOAT_ARITH_SDWIDE(op, sg) floating_arithmetic_instr(op, sg, vsdWidening, 0, s)
#define FLOAT_ARITH_SWIDE(op, sg) floating_arithmetic_instr(op, sg, vsWidening, 0, s)
#define FLOAT_ARITH_DNARROW(op, sg) floating_arithmetic_instr(op, sg, vdNarrow, 0, s)
#define FLOAT_ARITH_MASK(op, sg) floating_arithmetic_instr(op, sg, noWidening, 1, s)
#define FREDUCTION(op) float_reduction_instr(op, 0, s)
#define FWREDUCTION(op) float_reduction_instr(op, vsWidening, s)

// Handlers whose body is one engine call.
// clang-format off
#define VFLOAT_HANDLERS(f)                                                        \
  f(vfadd, FLOAT_ARITH(FADD, UNSIGNED)) f(vfsub, FLOAT_ARITH(FSUB, UNSIGNED))     \
  f(vfmin, FLOAT_ARITH(FMIN, UNSIGNED)) f(vfmax, FLOAT_ARITH(FMAX, UNSIGNED))     \
  f(vfsgnj, FLOAT_ARITH(FSGNJ, UNSIGNED)) f(vfsgnjn, FLOAT_ARITH(FSGNJN, UNSIGNED)) \
  f(vfsgnjx, FLOAT_ARITH(FSGNJX, UNSIGNED))                                       \
  f(vfcvt_xufv, FLOAT_ARITH(FCVT_XUF, UNSIGNED))                                  \
  f(vfcvt_xfv, FLOAT_ARITH(FCVT_XF, UNSIGNED))                                    \
  f(vfcvt_fxuv, FLOAT_ARITH(FCVT_FXU, UNSIGNED))                                  \
  f(vfcvt_fxv, FLOAT_ARITH(FCVT_FX, SIGNED))                                      \
  f(vfcvt_rtz_xufv, FLOAT_ARITH(FCVT_RTZ_XUF, UNSIGNED))                          \
  f(vfcvt_rtz_xfv, FLOAT_ARITH(FCVT_RTZ_XF, UNSIGNED))                            \
  f(vfwcvt_xufv, FLOAT_ARITH_DWIDE(FWCVT_XUF, UNSIGNED))                          \
  f(vfwcvt_xfv, FLOAT_ARITH_DWIDE(FWCVT_XF, UNSIGNED))                            \
  f(vfwcvt_fxuv, FLOAT_ARITH_DWIDE(FWCVT_FXU, UNSIGNED))                          \
  f(vfwcvt_fxv, FLOAT_ARITH_DWIDE(FWCVT_FX, SIGNED))                              \
  f(vfwcvt_ffv, FLOAT_ARITH_DWIDE(FWCVT_FF, UNSIGNED))                            \
  f(vfwcvt_rtz_xufv, FLOAT_ARITH_DWIDE(FWCVT_RTZ_XUF, UNSIGNED))                  \
  f(vfwcvt_rtz_xfv, FLOAT_ARITH_DWIDE(FWCVT_RTZ_XF, UNSIGNED))                    \
  f(vfncvt_xufw, FLOAT_ARITH_DNARROW(FNCVT_XUF, UNSIGNED))                        \
  f(vfncvt_xfw, FLOAT_ARITH_DNARROW(FNCVT_XF, UNSIGNED))                          \
  f(vfncvt_fxuw, FLOAT_ARITH_DNARROW(FNCVT_FXU, UNSIGNED))                        \
  f(vfncvt_fxw, FLOAT_ARITH_DNARROW(FNCVT_FX, SIGNED))                            \
  f(vfncvt_ffw, FLOAT_ARITH_DNARROW(FNCVT_FF, UNSIGNED))                          \
  f(vfncvt_rod_ffw, FLOAT_ARITH_DNARROW(FNCVT_ROD_FF, UNSIGNED))                  \
  f(vfncvt_rtz_xufw, FLOAT_ARITH_DNARROW(FNCVT_RTZ_XUF, UNSIGNED))                \
  f(vfncvt_rtz_xfw, FLOAT_ARITH_DNARROW(FNCVT_RTZ_XF, UNSIGNED))                  \
  f(vfsqrt_v, FLOAT_ARITH(FSQRT, UNSIGNED)) f(vfrsqrt7_v, FLOAT_ARITH(FRSQRT7, UNSIGNED)) \
  f(vfrec7_v, FLOAT_ARITH(FREC7, UNSIGNED)) f(vfclass_v, FLOAT_ARITH(FCLASS, UNSIGNED))   \
  f(vmfeq, FLOAT_ARITH_MASK(MFEQ, UNSIGNED)) f(vmfle, FLOAT_ARITH_MASK(MFLE, UNSIGNED))   \
  f(vmflt, FLOAT_ARITH_MASK(MFLT, UNSIGNED)) f(vmfne, FLOAT_ARITH_MASK(MFNE, UNSIGNED))   \
  f(vmfgt, FLOAT_ARITH_MASK(MFGT, UNSIGNED)) f(vmfge, FLOAT_ARITH_MASK(MFGE, UNSIGNED))   \
  f(vfdiv, FLOAT_ARITH(FDIV, UNSIGNED)) f(vfrdiv, FLOAT_ARITH(FRDIV, UNSIGNED))   \
  f(vfmul, FLOAT_ARITH(FMUL, UNSIGNED)) f(vfrsub, FLOAT_ARITH(FRSUB, UNSIGNED))   \
  f(vfmadd, FLOAT_ARITH(FMADD, UNSIGNED)) f(vfnmadd, FLOAT_ARITH(FNMADD, UNSIGNED)) \
  f(vfmsub, FLOAT_ARITH(FMSUB, UNSIGNED)) f(vfnmsub, FLOAT_ARITH(FNMSUB, UNSIGNED)) \
  f(vfmacc, FLOAT_ARITH(FMACC, UNSIGNED)) f(vfnmacc, FLOAT_ARITH(FNMACC, UNSIGNED)) \
  f(vfmsac, FLOAT_ARITH(FMSAC, UNSIGNED)) f(vfnmsac, FLOAT_ARITH(FNMSAC, UNSIGNED)) \
  f(vfwadd, FLOAT_ARITH_SDWIDE(FADD, UNSIGNED)) f(vfwsub, FLOAT_ARITH_SDWIDE(FSUB, UNSIGNED)) \
  f(vfwmul, FLOAT_ARITH_SDWIDE(FMUL, UNSIGNED))                                   \
  f(vfwmacc, FLOAT_ARITH_SDWIDE(FMACC, UNSIGNED))                                 \
  f(vfwnmacc, FLOAT_ARITH_SDWIDE(FNMACC, UNSIGNED))                               \
  f(vfwmsac, FLOAT_ARITH_SDWIDE(FMSAC, UNSIGNED))                                 \
  f(vfwnmsac, FLOAT_ARITH_SDWIDE(FNMSAC, UNSIGNED))                               \
  f(vfwadd_w, FLOAT_ARITH_SWIDE(FADD, UNSIGNED))                                  \
  f(vfwsub_w, FLOAT_ARITH_SWIDE(FSUB, UNSIGNED))                                  \
  f(vfredosum, FREDUCTION(FREDOSUM)) f(vfredmin, FREDUCTION(FREDMIN))             \
  f(vfredmax, FREDUCTION(FREDMAX)) f(vfwredusum, FWREDUCTION(FREDUSUM))           \
  f(vfwredosum, FWREDUCTION(FREDOSUM)) f(vfredusum, float_reduction_computing(s))
// clang-format on

#define DEF_VFLOAT(name, body) \
  void exec_##name(Decode *s) { body; }
// Expands to one exec_ function per list entry. vfwredusum runs the ordered loop like the other
// sequential reductions; only vfredusum uses the tree.
VFLOAT_HANDLERS(DEF_VFLOAT)
#undef DEF_VFLOAT

void exec_vfslide1up(Decode *s) {
  // The slide register checks run here, because the element loop is given noCheck and skips its
  // own group checks.
  require_float(s);
  vector_slide_check(s, true);
  floating_arithmetic_instr(FSLIDE1UP, UNSIGNED, noCheck, 0, s);
}

void exec_vfslide1down(Decode *s) {
  require_float(s);
  vector_slide_check(s, false);
  floating_arithmetic_instr(FSLIDE1DOWN, UNSIGNED, noCheck, 0, s);
}

void exec_vfmerge(Decode *s) {
  require_float(s);
  require_vector(s, true);
  // The unmasked form (vfmv.v.f) is illegal unless its vs2 field is 0.
  if (s->vm && fvs2(s) != 0) vector_illegal(s);
  floating_arithmetic_instr(FMERGE, UNSIGNED, noWidening, 0, s);
}
