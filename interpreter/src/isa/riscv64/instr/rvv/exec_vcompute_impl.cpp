// The element engines of the vector unit: integer arithmetic (with fixed
// point and the vector bit-manipulation operations), permutation and mask
// logic, and the tail and mask policy they share.
//
// Tail and mask policy (agnostic = all ones): a masked-off element is kept
// when vma = 0 and written with all ones when vma = 1; tail elements of an
// element destination, from vl up to the tail extent, are kept when vta = 0
// and written with all ones when vta = 1; a mask destination always gets
// bits vl..VLEN-1 set.
#include "vector.h"

// Sums, differences and products of two 64-bit values keep their carry in 128 bits, and the
// rounding shifts work on them there.
typedef unsigned __int128 u128;
typedef __int128 s128;

namespace {

// Widths of 64 and above are handled apart, so BITMASK is only asked for fewer than 64 bits.
inline uint64_t ones(int bits) { return bits >= 64 ? ~0ull : BITMASK(bits); }
inline uint64_t trunc(uint64_t v, int bits) { return v & ones(bits); }
// Sign-extends the low bits: sext(0x1f, 5) is -1 and sext(0x0f, 5) is 15.
inline int64_t sext(uint64_t v, int bits) {
  if (bits >= 64) return (int64_t)v;
  v &= BITMASK(bits);
  return (v >> (bits - 1)) & 1 ? (int64_t)(v | ~BITMASK(bits)) : (int64_t)v;
}
// The signed range of a width: 8 bits give 127 and -128.
inline int64_t smax(int bits) { return (int64_t)(ones(bits) >> 1); }
inline int64_t smin(int bits) { return -smax(bits) - 1; }

// The 1-bit rounding increment of v about to be shifted right by d bits,
// under fixed-point rounding mode vxrm.
int round_bit(u128 v, int d, int vxrm) {
  // Worked example: v = 6 (110b) with d = 2, i.e. 1.5, gives half 1, below false and lsb 1. RNU
  // adds 1 (result 2), RNE adds 1 (2, the even neighbour), RDN adds 0 (1), and ROD adds 0 (1 is
  // already odd).
  if (d == 0) return 0;
  const int half = (int)((v >> (d - 1)) & 1);
  const bool below = d >= 2 && (v & (((u128)1 << (d - 1)) - 1)) != 0;
  const int lsb = (int)((v >> d) & 1);
  switch (vxrm) {
    case RNU: return half;
    case RNE: return half & ((below ? 1 : 0) | lsb);
    case RDN: return 0;
    default: return (!lsb && (half || below)) ? 1 : 0;  // ROD: jam into lsb
  }
}

// v >> d with rounding, signed or unsigned, on 128 bits.
u128 round_shift_u(u128 v, int d, int vxrm) { return (v >> d) + round_bit(v, d, vxrm); }
// The cast keeps the low bits, so the rounding bit is taken from the same bits the arithmetic
// shift drops.
s128 round_shift_s(s128 v, int d, int vxrm) { return (v >> d) + round_bit((u128)v, d, vxrm); }

int vxrm_now() { return (int)(csr_array[CSR_VXRM] & 3); }
// Only sets vxsat, through vcsr_write; nothing in these engines clears it.
void set_vxsat() {
  rtlreg_t one = 1;
  vcsr_write(CSR_VXSAT, &one);
}
void refresh_vcsr() {
  // vcsr packs vxsat into bit 0 and vxrm into bits 2..1, so vxsat 1 with vxrm 2 gives 5.
  rtlreg_t v = (csr_array[CSR_VXSAT] & 1) | ((csr_array[CSR_VXRM] & 3) << 1);
  vcsr_write(CSR_VCSR, &v);
}

// Reverses the lowest `bits` bits: reverse_bits(0b0001, 4) is 0b1000.
uint64_t reverse_bits(uint64_t v, int bits) {
  uint64_t r = 0;
  for (int i = 0; i < bits; i++) r |= ((v >> i) & 1) << (bits - 1 - i);
  return r;
}

// One element of the integer engine.  a and b are extended to 64 bits as
// the engine reads them; sew is the source width, vs2w the vs2 width and
// dw the destination width in bits; vd is the old destination element.
uint64_t compute(int op, int is_signed, uint64_t a, uint64_t b, uint64_t m, uint64_t vd, int sew,
                 int vs2w, int dw) {
  // Most operations return full 64-bit results of the extended inputs. Those that depend on the
  // exact element width use ta and tb: carry-out, saturation, high products, bit counts and
  // rotates.
  const uint64_t ta = trunc(a, sew), tb = trunc(b, sew);
  switch (op) {
    case ADD: return a + b;
    case SUB: return a - b;
    case RSUB: return b - a;
    case MINU: return a < b ? a : b;
    case MIN: return (int64_t)a < (int64_t)b ? a : b;
    case MAXU: return a > b ? a : b;
    case MAX: return (int64_t)a > (int64_t)b ? a : b;
    case AND: return a & b;
    case OR: return a | b;
    case XOR: return a ^ b;
    case ANDN: return a & ~b;
    case ADC: return a + b + m;
    case SBC: return a - b - m;
    // Carry out is bit sew of the full sum. At SEW 8, 0xff + 0x01 + 0 = 0x100 gives 1.
    case MADC: return (uint64_t)((((u128)ta + tb + m) >> sew) & 1);
    // Borrow out. tb + m is formed in 128 bits so it cannot wrap; 0 < 0 + 1 gives 1.
    case MSBC: return (u128)ta < (u128)tb + m ? 1 : 0;
    case MERGE: return m ? b : a;
    case MSEQ: return a == b;
    case MSNE: return a != b;
    case MSLTU: return a < b;
    case MSLT: return (int64_t)a < (int64_t)b;
    case MSLEU: return a <= b;
    case MSLE: return (int64_t)a <= (int64_t)b;
    case MSGTU: return a > b;
    case MSGT: return (int64_t)a > (int64_t)b;
    case SADDU: {
      u128 r = (u128)ta + tb;
      // For example, at SEW 8, 200 + 100 = 300 needs 9 bits, so the result is 255 and vxsat is
      // set.
      if (r >> sew) {
        set_vxsat();
        return ones(sew);
      }
      return (uint64_t)r;
    }
    case SADD:
    case SSUB: {
      s128 r = op == SADD ? (s128)sext(a, sew) + sext(b, sew) : (s128)sext(a, sew) - sext(b, sew);
      // On overflow, the bound follows the sign of a: an add can overflow only with operands of
      // equal sign, a subtract only with opposite signs. At SEW 8, 100 - (-100) = 200 saturates to
      // 127.
      if (r > smax(sew) || r < smin(sew)) {
        set_vxsat();
        return (uint64_t)(sext(a, sew) >= 0 ? smax(sew) : smin(sew));
      }
      return (uint64_t)r;
    }
    case SSUBU:
      if (ta < tb) {
        set_vxsat();
        return 0;
      }
      return ta - tb;
    case AADD:
    case ASUB:
      // Averaging: (a +/- b) >> 1, rounded by vxrm, in 128 bits. Unsigned 3 + 4 = 7 gives 4 under
      // RNU and RNE, and 3 under RDN and ROD.
      if (is_signed) {
        s128 v = op == AADD ? (s128)(int64_t)a + (int64_t)b : (s128)(int64_t)a - (int64_t)b;
        return (uint64_t)round_shift_s(v, 1, vxrm_now());
      } else {
        u128 v = op == AADD ? (u128)ta + tb : (u128)ta - tb;
        // The unsigned difference is taken as a signed 65-bit value, so 1 - 3 = -2 becomes -1
        // rather than a huge value.
        if (op == ASUB) {
          // 65-bit two's complement difference, shifted arithmetically.
          s128 sv = (s128)ta - (s128)tb;
          return (uint64_t)round_shift_s(sv, 1, vxrm_now());
        }
        return (uint64_t)round_shift_u(v, 1, vxrm_now());
      }
    case SMUL: {
      const int64_t sa = sext(a, sew), sb = sext(b, sew);
      // Fractional multiply: the product is shifted right by sew-1. Only smin * smin overflows: at
      // SEW 8, -128 * -128 >> 7 = 128, so it saturates to 127.
      if (sa == smin(sew) && sb == smin(sew)) {
        set_vxsat();
        return (uint64_t)smax(sew);
      }
      return (uint64_t)round_shift_s((s128)sa * sb, sew - 1, vxrm_now());
    }
    // The amount is masked by the destination width, so vwsll at SEW 8 uses b & 15.
    case SLL: return a << (b & (dw - 1));
    // vs2w is 2*SEW for the narrowing shifts: vnsrl at SEW 8 reads a 16-bit source and shifts by b
    // & 15.
    case SRL: return trunc(a, vs2w) >> (b & (vs2w - 1));
    // The sign comes from the element's own top bit at vs2w, whatever is_signed the handler
    // passed.
    case SRA: return (uint64_t)(sext(a, vs2w) >> (b & (vs2w - 1)));
    case SSRL: return (uint64_t)round_shift_u(ta, (int)(b & (sew - 1)), vxrm_now());
    case SSRA: return (uint64_t)round_shift_s(sext(a, sew), (int)(b & (sew - 1)), vxrm_now());
    case NCLIPU: {
      // For example, narrowing 16 to 8 bits: 0x1234 >> 4 = 0x123 does not fit, so the result is
      // 0xff and vxsat is set.
      u128 r = round_shift_u(trunc(a, vs2w), (int)(b & (vs2w - 1)), vxrm_now());
      if (r >> sew) {
        set_vxsat();
        return ones(sew);
      }
      return (uint64_t)r;
    }
    case NCLIP: {
      s128 r = round_shift_s(sext(a, vs2w), (int)(b & (vs2w - 1)), vxrm_now());
      if (r > smax(sew)) {
        set_vxsat();
        return (uint64_t)smax(sew);
      }
      if (r < smin(sew)) {
        set_vxsat();
        return (uint64_t)smin(sew);
      }
      return (uint64_t)r;
    }
    // Division by zero gives all ones. INT64_MIN / -1 returns the dividend, so the overflowing C++
    // division is never evaluated.
    case DIVU: return b == 0 ? ~0ull : a / b;
    case DIV:
      if (b == 0) return ~0ull;
      if ((int64_t)a == INT64_MIN && (int64_t)b == -1) return a;
      return (uint64_t)((int64_t)a / (int64_t)b);
    // The remainder by zero is the dividend, and by -1 it is 0, so INT64_MIN % -1 is never
    // evaluated.
    case REMU: return b == 0 ? a : a % b;
    case REM:
      if (b == 0) return a;
      if ((int64_t)b == -1) return 0;
      return (uint64_t)((int64_t)a % (int64_t)b);
    // The high half of the 2*SEW product: at SEW 8, 200 * 200 = 0x9c40 gives 0x9c.
    case MULHU: return (uint64_t)(((u128)ta * tb) >> sew);
    case MULH: return (uint64_t)(((s128)sext(a, sew) * sext(b, sew)) >> sew);
    // vs2 is taken as signed and the vs1 or scalar operand as unsigned.
    case MULHSU: return (uint64_t)(((s128)sext(a, sew) * (s128)tb) >> sew);
    case MUL: return a * b;
    // Widening signed-by-unsigned multiply: a is sign-extended from sew here, since the handler
    // passes UNSIGNED.
    case MULSU: return (uint64_t)sext(a, sew) * tb;
    // MADD and NMSUB multiply the old destination by b and add or subtract vs2. MACC and NMSAC
    // multiply b by vs2 and accumulate into the old destination.
    case MADD: return vd * b + a;
    case NMSUB: return a - vd * b;
    case MACC: return b * a + vd;
    case NMSAC: return vd - b * a;
    // MACCSU takes b signed and vs2 unsigned, and MACCUS the reverse. Only the signed factor is
    // sign-extended from sew.
    case MACCSU: return (uint64_t)sext(b, sew) * ta + vd;
    case MACCUS: return tb * (uint64_t)sext(a, sew) + vd;
    // The narrow source was already extended as it was read.
    case VEXT: return a;
    case BREV_V: return reverse_bits(ta, sew);
    // Reverses the bits within each byte and leaves the byte order alone.
    case BREV8_V: {
      uint64_t r = 0;
      for (int byte = 0; byte < sew / 8; byte++)
        r |= reverse_bits((ta >> (8 * byte)) & 0xff, 8) << (8 * byte);
      return r;
    }
    // Reverses byte order: at SEW 16, 0x1234 becomes 0x3412.
    case REV8_V: {
      uint64_t r = 0;
      for (int byte = 0; byte < sew / 8; byte++)
        r |= ((ta >> (8 * byte)) & 0xff) << (8 * (sew / 8 - 1 - byte));
      return r;
    }
    // A zero element counts all sew bits, and so does CTZ.
    case CLZ_V: {
      int n = 0;
      for (int i = sew - 1; i >= 0 && !((ta >> i) & 1); i--) n++;
      return (uint64_t)n;
    }
    case CTZ_V: {
      int n = 0;
      for (int i = 0; i < sew && !((ta >> i) & 1); i++) n++;
      return (uint64_t)n;
    }
    case CPOP_V: return (uint64_t)__builtin_popcountll(ta);
    case ROL:
    case ROR: {
      // ROR by k is ROL by sew - k; k = 0 returns early, so nothing is shifted by sew. At SEW 8,
      // ROR 3 rotates left by 5.
      int k = (int)(b & (sew - 1));
      if (op == ROR) k = (sew - k) & (sew - 1);
      return k == 0 ? ta : trunc((ta << k) | (ta >> (sew - k)), sew);
    }
    default: panic("vector integer engine: unexpected operation %d\n", op);
  }
}

// Second operand of the integer engine by operand form.
uint64_t operand_b(Decode *s, int op, int is_signed, int i, int vsew) {
  const int sew = 8 << vsew;
  switch (s->src_vmode) {
    // The vs1 element is read at SEW and extended per is_signed.
    case SRC_VV: {
      rtlreg_t b;
      get_vreg(vs1_of(s), i, &b, vsew, 0, is_signed, 0);
      return b;
    }
    case SRC_VX: {
      // The scalar comes from the x register, sign-extended or truncated from sew.
      const uint64_t x = *s->src1.preg;
      return is_signed ? (uint64_t)sext(x, sew) : trunc(x, sew);
    }
    default: {  // SRC_VI
      // The immediate is the 5-bit field in instruction bits 19..15.
      const uint32_t w = get_instr(s);
      const uint64_t uimm = BITS(w, 19, 15);
      const uint64_t simm = (uint64_t)sext(uimm, 5);
      // Signed operations take it sign-extended, except the shift amounts of vnclip and vssra,
      // which stay unsigned.
      if (is_signed) return (op == NCLIP || op == SSRA) ? uimm : simm;
      switch (op) {
        // These unsigned operations still take a sign-extended immediate cut to sew, so 0x1f at
        // SEW 8 becomes 0xff.
        case MSLEU:
        case MSGTU:
        case SADDU: return trunc(simm, sew);
        // vror.vi has a 6-bit amount whose top bit is instruction bit 26.
        case ROR: return uimm | (BITS(w, 26, 26) << 5);
        default: return uimm;
      }
    }
  }
}

// Writes all ones to elements from..to-1 of the group at reg.
void fill_ones(int reg, int from, int to, int vsew) {
  for (int i = from; i < to; i++) set_vreg(reg, i, ~0ull, vsew, 0, 0);
}

// Sets every mask bit from `from` up to VLEN.
void mask_tail(int reg, int from) {
  for (int i = from; i < VLEN; i++) set_mask(reg, i, 1, 0, 0);
}

}  // namespace

void arithmetic_instr(int opcode, int is_signed, int widening, int narrow, int dest_mask,
                      Decode *s) {
  require_vector(s, true);
  const vtype_t vt = vtype_now();
  const bool vs1 = is_vs1_form(s);
  // A negative narrow comes only from the extension handlers, which ran their own checks. Here
  // only a source width below 8 bits is refused.
  if (narrow < 0) {
    if (narrow + (int)vt.vsew < 0) vector_illegal(s);
  } else if (dest_mask) {
    vector_mvv_check(s, vs1);
  } else if (widening && narrow) {
    vector_wwv_check(s, vs1);
  } else if (widening) {
    vector_wvv_check(s, vs1);
  } else if (narrow) {
    vector_vwv_check(s, vs1);
  } else {
    vector_vvv_check(s, vs1);
  }
  // After this check vstart is 0, so the skip below happens only for vl = 0, and even then the
  // unit is marked Dirty.
  check_vstart_exception(s);
  if (check_vstart_ignore(s)) {
    vp_set_dirty();
    return;
  }

  const int vsew = (int)vt.vsew, vlmul = (int)vt.vlmul;
  const int sew = 8 << vsew;
  // Examples at SEW 8: vwadd reads vs2 at 8 bits and writes 16, vwadd.w reads and writes 16, and
  // vnsrl reads 16 and writes 8.
  const int vs2_vsew = vsew + narrow, d_vsew = vsew + widening;
  const int vs2w = 8 << vs2_vsew, dw = 8 << d_vsew;
  const int vd = vd_of(s);
  const bool masked = s->vm == 0;
  // These read v0 as an operand rather than as a mask. Their masked-off elements still run, with
  // the v0 bit as the carry or select.
  const bool operand_mask =
      opcode == ADC || opcode == MERGE || opcode == MADC || opcode == SBC || opcode == MSBC;
  // vsra, vnsra and vssra shift their own sign in whatever the handler passes.
  const uint64_t vl = vl_now();

  for (uint64_t i = 0; i < vl; i++) {
    uint64_t m = get_mask(0, (int)i);
    if (!masked && opcode == MERGE) m = 1;
    // A masked-off element keeps vd, or gets all ones when vma is set.
    if (masked && !operand_mask && m == 0) {
      if (vt.vma) {
        if (dest_mask)
          set_mask(vd, (int)i, 1, 0, 0);
        else
          set_vreg(vd, (int)i, ~0ull, d_vsew, 0, 0);
      }
      continue;
    }
    uint64_t carry = m;
    // Unmasked vmadc and vmsbc have no carry in.
    if ((opcode == MADC || opcode == MSBC) && !masked) carry = 0;

    rtlreg_t a;
    get_vreg(vs2_of(s), (int)i, &a, vs2_vsew, 0, is_signed, 0);
    const uint64_t b = operand_b(s, opcode, is_signed, (int)i, vsew);
    rtlreg_t old = 0;
    // The old destination element, read at the destination width, feeds the multiply-add forms.
    // Mask destinations skip it.
    if (!dest_mask) get_vreg(vd, (int)i, &old, d_vsew, 0, is_signed, 0);

    const uint64_t r = compute(opcode, is_signed, a, b, carry, old, sew, vs2w, dw);
    // Runs after each element, so a saturation set during compute reaches vcsr.
    refresh_vcsr();
    if (dest_mask)
      set_mask(vd, (int)i, r != 0, 0, 0);
    else
      set_vreg(vd, (int)i, r, d_vsew, 0, 0);
  }

  // A mask destination's tail is always set to ones. An element tail is filled only when vta is
  // set, up to get_vlen_max for the destination width.
  if (dest_mask)
    mask_tail(vd, (int)vl);
  else if (vt.vta)
    fill_ones(vd, (int)vl, get_vlen_max(vsew, vlmul, widening), d_vsew);
  // Completion clears vstart and marks the vector state Dirty.
  vstart_reset();
  vp_set_dirty();
}

void permutaion_instr(int opcode, Decode *s) {
  // Legality checks are left to the handlers; this applies only the vstart rules.
  check_vstart_exception(s);
  if (check_vstart_ignore(s)) return;
  const vtype_t vt = vtype_now();
  const int vsew = (int)vt.vsew, vlmul = (int)vt.vlmul;
  const int sew = 8 << vsew;
  const uint64_t vlmax = (uint64_t)get_vlmax(vsew, vlmul);
  const uint64_t vl = vl_now();
  const int vd = vd_of(s), vs2 = vs2_of(s);
  const bool masked = s->vm == 0;

  for (uint64_t i = 0; i < vl; i++) {
    const uint64_t m = get_mask(0, (int)i);
    // Masked-off elements follow vma, except under SLIDEUP. There, elements below the offset keep
    // vd whatever the mask, and the mask is applied in the SLIDEUP case below.
    if (masked && m == 0 && opcode != SLIDEUP) {
      if (vt.vma) set_vreg(vd, (int)i, ~0ull, vsew, 0, 0);
      continue;
    }
    uint64_t k;
    switch (s->src_vmode) {
      // The immediate offset is the unsigned 5-bit field.
      case SRC_VI: k = BITS(get_instr(s), 19, 15); break;
      case SRC_VX:
        k = *s->src1.preg;
        // For slide1 the scalar is the inserted value, cut to SEW; otherwise it is an offset or an
        // index.
        if (opcode == SLIDE1UP || opcode == SLIDE1DOWN) k = trunc(k, sew);
        break;
      default: {
        rtlreg_t v;
        // vrgatherei16 reads its indices as 16-bit elements whatever SEW is.
        if (opcode == RGATHEREI16)
          get_vreg(vs1_of(s), (int)i, &v, 1, 0, 0, 0);
        else
          get_vreg(vs1_of(s), (int)i, &v, vsew, 0, 0, 0);
        k = v;
      }
    }
    rtlreg_t r = 0;
    switch (opcode) {
      case RGATHER:
      case RGATHEREI16:
        // An index at or past VLMAX yields 0.
        if (k < vlmax) get_vreg(vs2, (int)k, &r, vsew, 0, 0, 0);
        break;
      case SLIDEUP:
        if (i < k) {
          get_vreg(vd, (int)i, &r, vsew, 0, 0, 0);
        } else if (masked && m == 0) {
          if (vt.vma) set_vreg(vd, (int)i, ~0ull, vsew, 0, 0);
          continue;
        } else {
          get_vreg(vs2, (int)(i - k), &r, vsew, 0, 0, 0);
        }
        break;
      case SLIDEDOWN:
        // i + k >= i rejects offsets that wrap around, and a source past VLMAX yields 0. With
        // VLMAX 16, i = 10 and k = 8 would read element 18, so the result is 0.
        if (i + k >= i && i + k < vlmax) get_vreg(vs2, (int)(i + k), &r, vsew, 0, 0, 0);
        break;
      case SLIDE1UP:
        // Element 0 takes the scalar; the rest take the vs2 element one below.
        if (i == 0)
          r = k;
        else
          get_vreg(vs2, (int)(i - 1), &r, vsew, 0, 0, 0);
        break;
      case SLIDE1DOWN:
        // The last active element takes the scalar; the rest take the vs2 element one above.
        if (i == vl - 1)
          r = k;
        else
          get_vreg(vs2, (int)(i + 1), &r, vsew, 0, 0, 0);
        break;
      default: panic("vector permutation engine: unexpected operation %d\n", opcode);
    }
    set_vreg(vd, (int)i, r, vsew, 0, 0);
  }
  if (vt.vta) fill_ones(vd, (int)vl, get_vlen_max(vsew, vlmul, 0), vsew);
  vstart_reset();
  vp_set_dirty();
}

void mask_instr(int opcode, Decode *s) {
  require_vector(s, true);
  // Mask-logical instructions exist only unmasked, so vm = 0 is illegal.
  if (s->vm == 0) vector_illegal(s);
  check_vstart_exception(s);
  if (check_vstart_ignore(s)) return;
  const uint64_t vl = vl_now();
  const int vd = vd_of(s);
  for (uint64_t i = 0; i < vl; i++) {
    // a comes from vs2 and b from vs1, so MANDNOT is a & ~b and MORNOT is a | ~b.
    const int a = get_mask(vs2_of(s), (int)i), b = get_mask(vs1_of(s), (int)i);
    int r;
    switch (opcode) {
      case MANDNOT: r = a & !b; break;
      case MAND: r = a & b; break;
      case MOR: r = a | b; break;
      case MXOR: r = a ^ b; break;
      case MORNOT: r = a | !b; break;
      case MNAND: r = !(a & b); break;
      case MNOR: r = !(a | b); break;
      case MXNOR: r = a == b; break;
      default: vorel_assert(0); r = 0;
    }
    set_mask(vd, (int)i, r, 0, 0);
  }
  vstart_reset();
  vp_set_dirty();
  // Tail bits vl..VLEN-1 are set to ones after the loop, as for every mask destination.
  mask_tail(vd, (int)vl);
}
