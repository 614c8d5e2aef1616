// Vector instructions with their own element loops: mask population count
// and find-first, set-before/including/only-first, viota.m, vid.v,
// vcompress.vm, the scalar moves and the whole-register moves.
#include "vector.h"

// Element i takes part when the instruction is unmasked (vm = 1) or bit i of v0 is set; with vm =
// 0 and v0 bit 3 clear, element 3 is skipped.
static inline bool active(const Decode *s, int i) { return s->vm || get_mask(0, i); }

// Under vma an inactive element becomes all ones at SEW width; without vma it keeps its old value.
static inline void masked_off(const Decode *s, int i, int vsew) {
  if (vtype_now().vma) set_vreg(vd_of(s), i, ~0ull, vsew, 0, 0);
}

// Under vta, fills the elements from `from` up to get_vlen_max's count with ones; for a fractional
// LMUL that count is a whole register's elements, not VLMAX.
static inline void tail_ones(const Decode *s, int from, int vsew) {
  if (!vtype_now().vta) return;
  const int to = get_vlen_max(vsew, (int)vtype_now().vlmul, 0);
  for (int i = from; i < to; i++) set_vreg(vd_of(s), i, ~0ull, vsew, 0, 0);
}

// Counts the elements below vl that are active and set in vs2, and writes the count to rd.
void exec_vpopc(Decode *s) {
  require_vector(s, true);
  check_vstart_exception(s);
  uint64_t n = 0;
  for (uint64_t i = 0; i < vl_now(); i++)
    if (active(s, (int)i) && get_mask(vs2_of(s), (int)i)) n++;
  *s->dest.preg = n;
  vstart_reset();
}

void exec_vfirst(Decode *s) {
  require_vector(s, true);
  check_vstart_exception(s);
  // Stays all ones (-1) when no active set bit exists, including when vl is 0.
  uint64_t first = ~0ull;
  for (uint64_t i = 0; i < vl_now(); i++) {
    if (active(s, (int)i) && get_mask(vs2_of(s), (int)i)) {
      first = i;
      break;
    }
  }
  *s->dest.preg = first;
  vstart_reset();
}

// kind 0: set-before-first, 1: set-including-first, 2: set-only-first.
static void set_first(Decode *s, int kind) {
  require_vector(s, true);
  require_vm(s);
  if (vd_of(s) == vs2_of(s)) vector_illegal(s);
  check_vstart_exception(s);
  const uint64_t vl = vl_now();
  // With vl = 0 no bit of vd is written, not even the bits past vl.
  if (vl > 0) {
    bool found = false;
    for (uint64_t i = 0; i < vl; i++) {
      const int idx = (int)i;
      // An inactive element never updates `found`, so a set vs2 bit under a clear mask bit does
      // not count as the first one.
      if (!active(s, idx)) {
        if (vtype_now().vma) set_mask(vd_of(s), idx, 1, 0, 0);
        continue;
      }
      const bool a = get_mask(vs2_of(s), idx);
      int bit;
      // With every element active and vs2 bits 0,0,1,0, kind 0 gives 1,1,0,0, kind 1 gives 1,1,1,0
      // (bit taken before found is updated) and kind 2 gives 0,0,1,0.
      switch (kind) {
        case 0:
          found |= a;
          bit = !found;
          break;
        case 1:
          bit = !found;
          found |= a;
          break;
        default:
          bit = a && !found;
          found |= bit;
          break;
      }
      set_mask(vd_of(s), idx, bit, 0, 0);
    }
    for (int i = (int)vl; i < VLEN; i++) set_mask(vd_of(s), i, 1, 0, 0);
  }
  vstart_reset();
  vp_set_dirty();
}

void exec_vmsbf(Decode *s) { set_first(s, 0); }
void exec_vmsif(Decode *s) { set_first(s, 1); }
void exec_vmsof(Decode *s) { set_first(s, 2); }

void exec_viota(Decode *s) {
  require_vector(s, true);
  require_vm(s);
  require_aligned(s, vd_of(s), lmul_regs());
  require_noover(s, vd_of(s), lmul_regs(), vs2_of(s), 1);
  check_vstart_exception(s);
  if (check_vstart_ignore(s)) return;
  const int vsew = (int)vtype_now().vsew;
  const uint64_t vl = vl_now();
  // n counts the set vs2 bits of the active elements before i, so with every element active and
  // vs2 bits 1,0,1,1, vd gets 0,1,1,2; inactive elements do not advance n.
  uint64_t n = 0;
  for (uint64_t i = 0; i < vl; i++) {
    const int idx = (int)i;
    if (!active(s, idx)) {
      masked_off(s, idx, vsew);
      continue;
    }
    // Read the source bit first: vs2 is a different register from vd.
    const bool bit = get_mask(vs2_of(s), idx);
    set_vreg(vd_of(s), idx, n, vsew, 0, 0);
    if (bit) n++;
  }
  tail_ones(s, (int)vl, vsew);
  vstart_reset();
  vp_set_dirty();
}

void exec_vid(Decode *s) {
  require_vector(s, true);
  require_vm(s);
  if (vs2_of(s) != 0) vector_illegal(s);
  require_aligned(s, vd_of(s), lmul_regs());
  check_vstart_exception(s);
  if (check_vstart_ignore(s)) return;
  const int vsew = (int)vtype_now().vsew;
  const uint64_t vl = vl_now();
  // An active element gets its own index whatever the mask of the earlier elements, so element 5
  // always gets 5.
  for (uint64_t i = 0; i < vl; i++) {
    if (active(s, (int)i))
      set_vreg(vd_of(s), (int)i, i, vsew, 0, 0);
    else
      masked_off(s, (int)i, vsew);
  }
  tail_ones(s, (int)vl, vsew);
  vstart_reset();
  vp_set_dirty();
}

void exec_vcompress(Decode *s) {
  require_vector(s, true);
  // Only the unmasked encoding is legal; vs1 supplies the selection mask instead of v0.
  if (s->vm == 0) vector_illegal(s);
  require_aligned(s, vd_of(s), lmul_regs());
  require_aligned(s, vs2_of(s), lmul_regs());
  if (vd_of(s) == vs2_of(s)) vector_illegal(s);
  require_noover(s, vd_of(s), lmul_regs(), vs1_of(s), 1);
  check_vstart_exception(s);
  if (check_vstart_ignore(s)) return;
  const int vsew = (int)vtype_now().vsew;
  const uint64_t vl = vl_now();
  int n = 0;
  // Selected vs2 elements are packed in order from element 0 of vd: vs1 bits 0,1,1,0 over vs2 =
  // a,b,c,d gives vd = b,c and n = 2.
  for (uint64_t i = 0; i < vl; i++) {
    if (!get_mask(vs1_of(s), (int)i)) continue;
    rtlreg_t v;
    get_vreg(vs2_of(s), (int)i, &v, vsew, 0, 0, 0);
    set_vreg(vd_of(s), n++, v, vsew, 0, 0);
  }
  // The tail begins at n, not vl, so under vta the elements from n to vl also become ones.
  tail_ones(s, n, vsew);
  vstart_reset();
  vp_set_dirty();
}

void exec_vmvsx(Decode *s) {
  require_vector(s, true);
  if (s->vm == 0) vector_illegal(s);
  check_vstart_exception(s);
  // With vl = 0, vd is left unchanged.
  if (vl_now() > 0) {
    const int vsew = (int)vtype_now().vsew;
    set_vreg(vd_of(s), 0, *s->src1.preg, vsew, 0, 0);
    if (vtype_now().vta) {
      // Under vta, every bit of 64-bit word 0 above SEW and all of word 1 become ones; with SEW
      // 16, ~0xFFFF is ORed into word 0.
      const int sew = 8 << vsew;
      VectorReg &r = cpu.vr[vd_of(s)];
      if (sew < 64) r._64[0] |= ~BITMASK(sew);
      r._64[1] = ~0ull;
    }
  }
  vstart_reset();
  vp_set_dirty();
}

void exec_vmvxs(Decode *s) {
  require_vector(s, true);
  if (s->vm == 0) vector_illegal(s);
  check_vstart_exception(s);
  rtlreg_t v;
  // Reads element 0 sign-extended from SEW, even when vl is 0.
  get_vreg(vs2_of(s), 0, &v, vtype_now().vsew, 0, 1, 0);
  *s->dest.preg = v;
  vstart_reset();
}

void exec_vmvnr(Decode *s) {
  require_vector(s, true);
  check_vstart_exception(s);
  // The register count comes from the rs1 field plus one, so a field of 3 means four registers.
  const int nr = (int)BITS(get_instr(s), 19, 15) + 1;
  if (nr != 1 && nr != 2 && nr != 4 && nr != 8) vector_illegal(s);
  if (vd_of(s) % nr != 0 || vs2_of(s) % nr != 0) vector_illegal(s);
  // Copies two 64-bit elements per register, ignoring vl, vtype and the mask; four registers move
  // eight doublewords.
  for (int i = 0; i < 2 * nr; i++) {
    rtlreg_t v;
    get_vreg(vs2_of(s), i, &v, 3, 0, 0, 0);
    set_vreg(vd_of(s), i, v, 3, 0, 0);
  }
  vstart_reset();
  vp_set_dirty();
}
