// Legality checks of the vector instructions.  Every check either returns
// or raises illegal instruction; an instruction runs all of its checks
// before it writes any state.
#include "vector.h"

// Every vector legality failure ends in the illegal-instruction exception raised by
// decode_raise_illegal.
void vector_illegal(Decode *s) { decode_raise_illegal(s); }

// vp_enable needs the VS field nonzero in mstatus, and also in vsstatus when cpu.v is set. With
// is_require_vtype, a vtype that has vill set is refused too.
void require_vector(Decode *s, bool is_require_vtype) {
  if (!vp_enable()) vector_illegal(s);
  if (is_require_vtype && vtype_now().vill) vector_illegal(s);
}

void require_float(Decode *s) {
  if (!fp_enable()) vector_illegal(s);
}

// A masked instruction (vm = 0) reads its mask from v0, so it may not also name v0 as its
// destination.
void require_vm(Decode *s) {
  if (s->vm == 0 && vd_of(s) == 0) vector_illegal(s);
}

// pos is a group size in registers. Sizes of 0 or 1 impose nothing, and a fractional LMUL cast to
// int gives 0. For example, v3 passes with pos 1 but fails with pos 2.
void require_aligned(Decode *s, int val, int pos) {
  if (pos > 1 && val % pos != 0) vector_illegal(s);
}

// Ranges are half-open, [start, start+size). A size below 1, as from a fractional group cast to
// int, counts as one register. So v2 with size 2 and v3 with size 0 overlap, because v3 counts as
// [3,4).
static bool ranges_overlap(int astart, int asize, int bstart, int bsize) {
  if (asize < 1) asize = 1;
  if (bsize < 1) bsize = 1;
  return astart < bstart + bsize && bstart < astart + asize;
}

void require_noover(Decode *s, int astart, int asize, int bstart, int bsize) {
  if (ranges_overlap(astart, asize, bstart, bsize)) vector_illegal(s);
}

// A narrower source may overlap a wider destination only in the destination's
// highest-numbered part.
void require_noover_widen(Decode *s, int astart, int asize, int bstart, int bsize) {
  // a is the wide destination and b the narrow source. Ranges that do not meet always pass.
  if (!ranges_overlap(astart, asize, bstart, bsize)) return;
  if (bsize < 1) bsize = 1;
  // Overlap passes only when the destination starts below the source and ends no later than the
  // source. Destination v0 with size 4 and source v2 with size 2 passes, since v2..v3 are the top
  // half. Source v1 with size 2 is refused, because the destination continues to v3.
  if (astart < bstart && !ranges_overlap(astart, asize, bstart + bsize, bsize)) return;
  vector_illegal(s);
}

// This takes the raw vlmul. Only 0..3 (LMUL 1 to 8) impose alignment, so fractional encodings
// pass, and so does needAlign = 0. vlmul 2 requires reg to be a multiple of 4. It raises directly,
// with no decode record.
void isa_misalign_vreg_check(uint64_t reg, int vlmul, int needAlign) {
  if (!needAlign || vlmul < 0 || vlmul > 3) return;
  if (reg % (1ull << vlmul) != 0) longjmp_exception(EX_II);
}

void check_vstart_exception(Decode *s) {
  // A nonzero vstart is refused here rather than resumed.
  if (vstart_now() != 0) vector_illegal(s);
}

// True tells the caller to skip the body, because vstart has reached vl; a nonzero vstart is then
// cleared and the unit marked Dirty. After check_vstart_exception, vstart is 0, so this returns
// true only when vl is 0.
bool check_vstart_ignore(Decode *) {
  if (vstart_now() < vl_now()) return false;
  if (vstart_now() != 0) {
    vstart_reset();
    vp_set_dirty();
  }
  return true;
}

/* ---- operand shapes -------------------------------------------------------- */

void vector_vvv_check(Decode *s, bool is_vs1) {
  require_vector(s, true);
  require_vm(s);
  const int lmul = lmul_regs();
  // Same-width form: vd, vs2 and vs1 (when present) must each start on an LMUL-group boundary.
  // With LMUL 4, v4 passes and v6 fails.
  if (lmul > 1) {
    require_aligned(s, vd_of(s), lmul);
    require_aligned(s, vs2_of(s), lmul);
    if (is_vs1) require_aligned(s, vs1_of(s), lmul);
  }
}

void vector_mvv_check(Decode *s, bool is_vs1) {
  require_vector(s, true);
  const int lmul = lmul_regs();
  // The mask destination is one register. It may equal the first register of a source, but
  // otherwise must not fall inside that source's LMUL group.
  if (vd_of(s) != vs2_of(s)) require_noover(s, vd_of(s), 1, vs2_of(s), lmul);
  require_aligned(s, vs2_of(s), lmul);
  if (is_vs1) {
    if (vd_of(s) != vs1_of(s)) require_noover(s, vd_of(s), 1, vs1_of(s), lmul);
    require_aligned(s, vs1_of(s), lmul);
  }
}

void vector_wide_check(Decode *s) {
  require_vector(s, true);
  // Widening needs 2*SEW and 2*LMUL to exist, so SEW 64 (vsew 3) and LMUL 8 are refused. The
  // destination is aligned to 2*LMUL; for LMUL 1/2 that is 1 and imposes nothing.
  if (compute_vflmul() > 4 || vtype_now().vsew > 2) vector_illegal(s);
  require_aligned(s, vd_of(s), (int)(2 * compute_vflmul()));
  require_vm(s);
}

// Destination of 2*LMUL registers against a source group of LMUL registers.
static void widen_overlap(Decode *s, int src) {
  // Fractional LMUL allows no overlap at all; otherwise the source may sit in the top half of the
  // destination. For example, LMUL 2 gives dsize 4 and ssize 2.
  const double flmul = compute_vflmul();
  const int dsize = (int)(2 * flmul), ssize = (int)flmul;
  if (flmul < 1)
    require_noover(s, vd_of(s), dsize, src, ssize);
  else
    require_noover_widen(s, vd_of(s), dsize, src, ssize);
}

void vector_wvv_check(Decode *s, bool is_vs1) {
  vector_wide_check(s);
  require_aligned(s, vs2_of(s), lmul_regs());
  widen_overlap(s, vs2_of(s));
  if (is_vs1) {
    require_aligned(s, vs1_of(s), lmul_regs());
    widen_overlap(s, vs1_of(s));
  }
}

void vector_wwv_check(Decode *s, bool is_vs1) {
  vector_wide_check(s);
  // The .w forms read vs2 already at 2*SEW, so vs2 is aligned like the destination and is not
  // overlap-checked. Only vs1 is held to the widening rule.
  require_aligned(s, vs2_of(s), (int)(2 * compute_vflmul()));
  if (is_vs1) {
    require_aligned(s, vs1_of(s), lmul_regs());
    widen_overlap(s, vs1_of(s));
  }
}

void vector_narrow_check(Decode *s) {
  require_vector(s, true);
  if (compute_vflmul() > 4 || vtype_now().vsew > 2) vector_illegal(s);
  // Narrowing mirrors widening: vs2 holds 2*SEW elements in 2*LMUL registers, and vd holds LMUL
  // registers.
  require_aligned(s, vs2_of(s), (int)(2 * compute_vflmul()));
  require_aligned(s, vd_of(s), lmul_regs());
  require_vm(s);
}

void vector_vwv_check(Decode *s, bool is_vs1) {
  vector_narrow_check(s);
  // The narrow destination may start on vs2 itself; any other overlap with the wide source group
  // is refused.
  if (vd_of(s) != vs2_of(s))
    require_noover(s, vd_of(s), lmul_regs(), vs2_of(s), (int)(2 * compute_vflmul()));
  if (is_vs1) require_aligned(s, vs1_of(s), lmul_regs());
}

void vector_reduction_check(Decode *s, bool is_wide) {
  require_vector(s, true);
  // A widening reduction at SEW 64 would need 128-bit elements.
  if (is_wide && vtype_now().vsew == 3) vector_illegal(s);
  require_aligned(s, vs2_of(s), lmul_regs());
}

void vector_slide_check(Decode *s, bool is_over) {
  require_vector(s, true);
  require_aligned(s, vs2_of(s), lmul_regs());
  require_aligned(s, vd_of(s), lmul_regs());
  require_vm(s);
  // For slide-ups (is_over), vd may not be the same register as vs2. Only equality of the first
  // registers is checked.
  if (is_over && vd_of(s) == vs2_of(s)) vector_illegal(s);
}

/* ---- loads and stores ------------------------------------------------------ */

static double eew_emul(Decode *s, int eew_bytes) {
  // EMUL = EEW/SEW * LMUL must lie in 1/8..8. EEW 4 bytes with SEW 8 (1 byte) and LMUL 4 gives 16
  // and is refused. EEW 1 byte with SEW 32 and LMUL 1 gives 0.25.
  if (eew_bytes != 1 && eew_bytes != 2 && eew_bytes != 4 && eew_bytes != 8) vector_illegal(s);
  const float sew_bytes = (float)(1 << vtype_now().vsew);
  const float emul = (float)eew_bytes / sew_bytes * (float)compute_vflmul();
  if (emul < 0.125f || emul > 8.0f) vector_illegal(s);
  return emul;
}

// Field count times group size must fit in eight registers and in the file.
static void fields_fit(Decode *s, double group) {
  // A fractional group counts as one register per field. For example, group 2 with nf 3 gives 2*4
  // = 8 registers, which is allowed only for vd 0..24.
  const int regs = group < 1 ? 1 : (int)group;
  const int total = regs * (s->v_nf + 1);
  if (total > 8 || vd_of(s) + total > 32) vector_illegal(s);
}

void vstore_check(int mode, Decode *s) {
  double emul = 1.0;
  // Mask loads and stores only check that the width is a legal EEW, and keep an EMUL of 1.
  if (mode == MODE_MASK) {
    const int w = s->v_width;
    if (w != 1 && w != 2 && w != 4 && w != 8) vector_illegal(s);
  } else {
    emul = eew_emul(s, s->v_width);
  }
  require_aligned(s, vd_of(s), (int)emul);
  fields_fit(s, emul);
}

void index_vstore_check(Decode *s) {
  // Indexed accesses: the data follows LMUL, while the index vector vs2 follows the EMUL of its
  // own element width v_width.
  const double index_emul = eew_emul(s, s->v_width);
  require_aligned(s, vd_of(s), lmul_regs());
  require_aligned(s, vs2_of(s), (int)index_emul);
  fields_fit(s, compute_vflmul());
}

void index_vload_check(Decode *s) {
  index_vstore_check(s);
  const double flmul = compute_vflmul();
  const double index_emul = (double)s->v_width / (1 << vtype_now().vsew) * flmul;
  const int sew = 8 << vtype_now().vsew, index_eew = 8 * s->v_width;
  const int step = flmul < 1 ? 1 : (int)flmul;
  for (int f = 0; f <= s->v_nf; f++) {
    const int first = vd_of(s) + f * step;
    // Field f's data group starts at vd + f*step, and its overlap rule with the index depends on
    // the element widths. A narrower data element is exempt only when the field starts at vs2. A
    // wider one may overlap only the top part of the group (no overlap for fractional index EMUL).
    // Equal widths are checked only for segments (nf > 0), which allow no overlap.
    if (sew < index_eew) {
      if (first != vs2_of(s)) require_noover(s, first, (int)flmul, vs2_of(s), (int)index_emul);
    } else if (sew > index_eew) {
      if (index_emul < 1)
        require_noover(s, first, (int)flmul, vs2_of(s), (int)index_emul);
      else
        require_noover_widen(s, first, (int)flmul, vs2_of(s), (int)index_emul);
    }
    if (s->v_nf > 0) require_noover(s, first, (int)flmul, vs2_of(s), (int)index_emul);
  }
  require_vm(s);
}

void vwhole_check(Decode *s) {
  const int n = s->v_nf + 1;
  // Whole-register forms take nf+1 = 1, 2, 4 or 8 registers, and vd must be a multiple of that
  // count. nf 3 with v6 is refused.
  if (n != 1 && n != 2 && n != 4 && n != 8) vector_illegal(s);
  if (vd_of(s) % n != 0) vector_illegal(s);
}

/* ---- floating-point element widths ----------------------------------------- */

static const int vf_allowed_e8[] = {FWCVT_FXU, FWCVT_FX,      FNCVT_XUF,
                                    FNCVT_XF,  FNCVT_RTZ_XUF, FNCVT_RTZ_XF};

// At SEW 16, only the operations in this list may run.
static const int vf_allowed_e16[] = {
    FWCVT_FXU,    FWCVT_FX,   FNCVT_XUF,     FNCVT_XF,     FNCVT_RTZ_XUF, FNCVT_RTZ_XF, FWCVT_FF,
    FNCVT_FF,     FADD,       FSUB,          FRSUB,        FMUL,          FDIV,         FRDIV,
    FWMUL,        FMACC,      FNMACC,        FMSAC,        FNMSAC,        FMADD,        FNMADD,
    FMSUB,        FNMSUB,     FWMACC,        FWNMACC,      FWMSAC,        FWNMSAC,      FSQRT,
    FRSQRT7,      FREC7,      FMIN,          FMAX,         FSGNJ,         FSGNJN,       FSGNJX,
    MFEQ,         MFNE,       MFLT,          MFLE,         MFGT,          MFGE,         FCLASS,
    FMERGE,       FCVT_XUF,   FCVT_XF,       FCVT_RTZ_XUF, FCVT_RTZ_XF,   FCVT_FXU,     FCVT_FX,
    FWCVT_XUF,    FWCVT_XF,   FWCVT_RTZ_XUF, FWCVT_RTZ_XF, FWCVT_FXU,     FWCVT_FX,     FWCVT_FF,
    FNCVT_XUF,    FNCVT_XF,   FNCVT_RTZ_XUF, FNCVT_RTZ_XF, FNCVT_FXU,     FNCVT_FX,     FNCVT_FF,
    FNCVT_ROD_FF, FREDOSUM,   FREDUSUM,      FREDMAX,      FREDMIN,       FWREDOSUM,    FWREDUSUM,
    FSLIDE1UP,    FSLIDE1DOWN};
// Pins the list at 72 entries, so adding or dropping one breaks the build until the count is
// updated.
static_assert(sizeof vf_allowed_e16 / sizeof vf_allowed_e16[0] == 72, "half-precision list");

template <size_t N>
static bool listed(const int (&list)[N], int op) {
  for (int v : list)
    if (v == op) return true;
  return false;
}

void vf_width_check(Decode *s, int opcode) {
  // SEW 8 accepts only the listed conversions, and SEW 16 only the half-precision list. Wider SEW
  // is not restricted here.
  switch (vtype_now().vsew) {
    case 0:
      if (!listed(vf_allowed_e8, opcode)) vector_illegal(s);
      break;
    case 1:
      if (!listed(vf_allowed_e16, opcode)) vector_illegal(s);
      break;
    default: break;
  }
}
