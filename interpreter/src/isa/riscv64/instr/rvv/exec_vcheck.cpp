// Legality checks of the vector instructions.  Every check either returns
// or raises illegal instruction; an instruction runs all of its checks
// before it writes any state.
#include "vector.h"

void vector_illegal(Decode *s) { decode_raise_illegal(s); }

void require_vector(Decode *s, bool is_require_vtype) {
  if (!vp_enable()) vector_illegal(s);
  if (is_require_vtype && vtype_now().vill) vector_illegal(s);
}

void require_float(Decode *s) {
  if (!fp_enable()) vector_illegal(s);
}

void require_vm(Decode *s) {
  if (s->vm == 0 && vd_of(s) == 0) vector_illegal(s);
}

void require_aligned(Decode *s, int val, int pos) {
  if (pos > 1 && val % pos != 0) vector_illegal(s);
}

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
  if (!ranges_overlap(astart, asize, bstart, bsize)) return;
  if (bsize < 1) bsize = 1;
  if (astart < bstart && !ranges_overlap(astart, asize, bstart + bsize, bsize)) return;
  vector_illegal(s);
}

void isa_misalign_vreg_check(uint64_t reg, int vlmul, int needAlign) {
  if (!needAlign || vlmul < 0 || vlmul > 3) return;
  if (reg % (1ull << vlmul) != 0) longjmp_exception(EX_II);
}

void check_vstart_exception(Decode *s) {
  if (vstart_now() != 0) vector_illegal(s);
}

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
  if (lmul > 1) {
    require_aligned(s, vd_of(s), lmul);
    require_aligned(s, vs2_of(s), lmul);
    if (is_vs1) require_aligned(s, vs1_of(s), lmul);
  }
}

void vector_mvv_check(Decode *s, bool is_vs1) {
  require_vector(s, true);
  const int lmul = lmul_regs();
  if (vd_of(s) != vs2_of(s)) require_noover(s, vd_of(s), 1, vs2_of(s), lmul);
  require_aligned(s, vs2_of(s), lmul);
  if (is_vs1) {
    if (vd_of(s) != vs1_of(s)) require_noover(s, vd_of(s), 1, vs1_of(s), lmul);
    require_aligned(s, vs1_of(s), lmul);
  }
}

void vector_wide_check(Decode *s) {
  require_vector(s, true);
  if (compute_vflmul() > 4 || vtype_now().vsew > 2) vector_illegal(s);
  require_aligned(s, vd_of(s), (int)(2 * compute_vflmul()));
  require_vm(s);
}

// Destination of 2*LMUL registers against a source group of LMUL registers.
static void widen_overlap(Decode *s, int src) {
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
  require_aligned(s, vs2_of(s), (int)(2 * compute_vflmul()));
  if (is_vs1) {
    require_aligned(s, vs1_of(s), lmul_regs());
    widen_overlap(s, vs1_of(s));
  }
}

void vector_narrow_check(Decode *s) {
  require_vector(s, true);
  if (compute_vflmul() > 4 || vtype_now().vsew > 2) vector_illegal(s);
  require_aligned(s, vs2_of(s), (int)(2 * compute_vflmul()));
  require_aligned(s, vd_of(s), lmul_regs());
  require_vm(s);
}

void vector_vwv_check(Decode *s, bool is_vs1) {
  vector_narrow_check(s);
  if (vd_of(s) != vs2_of(s))
    require_noover(s, vd_of(s), lmul_regs(), vs2_of(s), (int)(2 * compute_vflmul()));
  if (is_vs1) require_aligned(s, vs1_of(s), lmul_regs());
}

void vector_reduction_check(Decode *s, bool is_wide) {
  require_vector(s, true);
  if (is_wide && vtype_now().vsew == 3) vector_illegal(s);
  require_aligned(s, vs2_of(s), lmul_regs());
}

void vector_slide_check(Decode *s, bool is_over) {
  require_vector(s, true);
  require_aligned(s, vs2_of(s), lmul_regs());
  require_aligned(s, vd_of(s), lmul_regs());
  require_vm(s);
  if (is_over && vd_of(s) == vs2_of(s)) vector_illegal(s);
}
