// Vector register file accessors, VLMAX arithmetic and the configuration
// instructions vsetvl, vsetvli and vsetivli.
#include <cstdio>

#include "vector.h"

// Eight scratch registers that vreg_to_tmp_vreg fills, indexed by a register's offset within its
// group.
rtlvreg_t tmp_vreg[8];

// Flushes stdout first so that buffered output appears before the panic message.
[[noreturn]] static void vector_invariant(const char *msg) {
  fflush(stdout);
  panic("%s", msg);
}

static inline void check_reg_index(int64_t index) { vorel_assert(index >= 0 && index < 32); }

/* ---- group arithmetic ---------------------------------------------------- */

int get_vlmax(int vsew, int vlmul) {
  int per_reg = VLEN >> (3 + vsew);
  switch (vlmul) {
    case 0:
    case 1:
    case 2:
    case 3: return per_reg << vlmul;
    case 4: return -1;
    case 5: return per_reg / 8;
    case 6: return per_reg / 4;
    case 7: return per_reg / 2;
    default: vector_invariant("Unexpected vlmul\n");
  }
}

// Fractional and reserved codes give a whole register's element count, halved again when widening:
// VLEN 128 and SEW 16 give 8, or 4 when widening.
int get_vlen_max(int vsew, int vlmul, int widening) {
  if (vlmul <= 3) return get_vlmax(vsew, vlmul);
  return VLEN >> (3 + vsew + (widening ? 1 : 0));
}

double compute_vflmul() {
  switch (vtype_now().vlmul) {
    case 0: return 1.0;
    case 1: return 2.0;
    case 2: return 4.0;
    case 3: return 8.0;
    case 5: return 0.125;
    case 6: return 0.25;
    case 7: return 0.5;
    default: return 1.0;  // reserved; such a vtype always has vill set
  }
}

// With VLEN 128 and vsew 2 (four elements per register), group index 5 lands in reg + 1 at
// position 1.
int get_reg(int reg, int idx, int vsew) { return reg + idx / (VLEN >> (3 + vsew)); }
int get_idx(int, int idx, int vsew) { return idx % (VLEN >> (3 + vsew)); }

/* ---- element and mask accessors ------------------------------------------- */

static void check_width_and_lmul(uint32_t vsew, int vlmul) {
  if (vlmul == 4) vector_invariant("vlmul = 4 is reserved\n");
  if (vsew > 3) vector_invariant("vsew should be less than 4\n");
}

static void *element_addr(uint64_t reg, int idx, uint32_t vsew) {
  int r = get_reg((int)reg, idx, (int)vsew);
  int k = get_idx((int)reg, idx, (int)vsew);
  check_reg_index(r);
  const int elen = 8 << vsew;
  // The position must fit in the 128 bits of one register.
  vorel_assert(k >= 0 && k < 128 / elen);
  switch (vsew) {
    case 0: return &cpu.vr[r]._8[k];
    case 1: return &cpu.vr[r]._16[k];
    case 2: return &cpu.vr[r]._32[k];
    default: return &cpu.vr[r]._64[k];
  }
}

// Masks to SEW bits and, when signed, copies the top bit upward: vsew 0 value 0x80 becomes
// 0xFFFFFFFFFFFFFF80 signed and stays 0x80 unsigned.
static rtlreg_t extend(rtlreg_t v, uint32_t vsew, int is_signed) {
  const int bits = 8 << vsew;
  if (bits == 64) return v;
  v &= BITMASK(bits);
  if (is_signed && (v >> (bits - 1)) & 1) v |= ~BITMASK(bits);
  return v;
}

void *get_vreg_with_addr(uint64_t reg, int idx, rtlreg_t *dst, uint32_t vsew, int vlmul,
                         int is_signed, int needAlign) {
  check_width_and_lmul(vsew, vlmul);
  isa_misalign_vreg_check(reg, vlmul, needAlign);
  void *p = element_addr(reg, idx, vsew);
  rtlreg_t v;
  switch (vsew) {
    case 0: v = *(uint8_t *)p; break;
    case 1: v = *(uint16_t *)p; break;
    case 2: v = *(uint32_t *)p; break;
    default: v = *(uint64_t *)p; break;
  }
  *dst = extend(v, vsew, is_signed);
  return p;
}

void get_vreg(uint64_t reg, int idx, rtlreg_t *dst, uint32_t vsew, int vlmul, int is_signed,
              int needAlign) {
  get_vreg_with_addr(reg, idx, dst, vsew, vlmul, is_signed, needAlign);
}

// src is truncated to SEW by the cast; the high bits are dropped.
void set_vreg(uint64_t reg, int idx, rtlreg_t src, uint32_t vsew, int vlmul, int needAlign) {
  check_width_and_lmul(vsew, vlmul);
  isa_misalign_vreg_check(reg, vlmul, needAlign);
  void *p = element_addr(reg, idx, vsew);
  switch (vsew) {
    case 0: *(uint8_t *)p = (uint8_t)src; break;
    case 1: *(uint16_t *)p = (uint16_t)src; break;
    case 2: *(uint32_t *)p = (uint32_t)src; break;
    default: *(uint64_t *)p = src; break;
  }
}

// Bit idx lives in 64-bit word idx / 64: idx 70 is bit 6 of word 1.
uint8_t get_mask(int reg, int idx) {
  check_reg_index(reg);
  return (cpu.vr[reg]._64[idx / 64] >> (idx % 64)) & 1;
}

// Any nonzero value sets the bit; the last two parameters are not used.
void set_mask(uint32_t reg, int idx, uint64_t value, uint32_t, uint32_t) {
  check_reg_index(reg);
  const uint64_t bit = 1ull << (idx % 64);
  if (value)
    cpu.vr[reg]._64[idx / 64] |= bit;
  else
    cpu.vr[reg]._64[idx / 64] &= ~bit;
}

void set_vreg_tail(uint64_t reg) {
  check_reg_index((int64_t)reg);
  cpu.vr[reg]._64[0] = cpu.vr[reg]._64[1] = ~0ull;
}

/* ---- temporary registers ------------------------------------------------- */

static void *tmp_element_addr(uint64_t reg, int idx, uint32_t vsew) {
  // reg is the offset within a group (below 8), and idx must be a position within one register.
  vorel_assert(reg < 8);
  vorel_assert(vsew <= 3 && idx >= 0 && idx < (VLEN >> (3 + (int)vsew)));
  switch (vsew) {
    case 0: return &tmp_vreg[reg]._8[idx];
    case 1: return &tmp_vreg[reg]._16[idx];
    case 2: return &tmp_vreg[reg]._32[idx];
    default: return &tmp_vreg[reg]._64[idx];
  }
}

void get_tmp_vreg(uint64_t reg, int idx, rtlreg_t *dst, uint32_t vsew) {
  void *p = tmp_element_addr(reg, idx, vsew);
  switch (vsew) {
    case 0: *dst = *(uint8_t *)p; break;
    case 1: *dst = *(uint16_t *)p; break;
    case 2: *dst = *(uint32_t *)p; break;
    default: *dst = *(uint64_t *)p; break;
  }
}

void set_tmp_vreg(uint64_t reg, int idx, rtlreg_t src, uint32_t vsew) {
  void *p = tmp_element_addr(reg, idx, vsew);
  switch (vsew) {
    case 0: *(uint8_t *)p = (uint8_t)src; break;
    case 1: *(uint16_t *)p = (uint16_t)src; break;
    case 2: *(uint32_t *)p = (uint32_t)src; break;
    default: *(uint64_t *)p = src; break;
  }
}

void vreg_to_tmp_vreg(uint64_t reg, int idx, uint32_t vsew) {
  rtlreg_t v;
  get_vreg(reg, idx, &v, vsew, 0, 0, 0);
  // The temporary register is the offset within the group, so with VLEN 128 and vsew 3, group
  // element 3 lands in tmp_vreg[1] at position 1.
  int r = get_reg((int)reg, idx, (int)vsew) - (int)reg;
  set_tmp_vreg((uint64_t)r, get_idx((int)reg, idx, (int)vsew), v, vsew);
}

/* ---- configuration ------------------------------------------------------- */

bool check_vlmul_sew_illegal(rtlreg_t vtype_req) {
  vtype_t req{.val = vtype_req};
  // LMUL in eighths: 1/8 .. 8 are 1 .. 64; the reserved code 4 reads as 16.
  static const int kLmulEighths[8] = {8, 16, 32, 64, 128, 1, 2, 4};
  // Fractional LMUL limits SEW to 64*LMUL: code 6 (1/4, two eighths) allows at most 16 bits, so
  // SEW 32 is illegal; the reserved code 4 reads as 128 and is rejected at once.
  const int lmul8 = kLmulEighths[req.vlmul];
  if (lmul8 > 64 || lmul8 < 1) return true;
  const uint64_t sew = 8ull << req.vsew;
  const uint64_t sew_limit = lmul8 >= 8 ? 64 : 64 * (uint64_t)lmul8 / 8;
  if (sew > sew_limit) return true;
  // Any bit above bit 7 of the request, vill included, makes it illegal.
  if (vtype_req >> 8) return true;
  return sew > 64;
}

// Returns -1 for an illegal request. Mode 0 gives min(AVL, VLMAX) (AVL 20 with VLMAX 8 gives 8),
// mode 1 gives VLMAX, and mode 2 keeps the current vl capped at the new VLMAX.
rtlreg_t check_vsetvl(rtlreg_t vtype_req, rtlreg_t vl_req, int mode) {
  vtype_t req{.val = vtype_req};
  const int vlmax = get_vlmax((int)req.vsew, (int)req.vlmul);
  if (vlmax < 0) return (rtlreg_t)-1;
  const rtlreg_t max = (rtlreg_t)vlmax;
  switch (mode) {
    case 1: return max;
    case 2: return vl_now() < max ? vl_now() : max;
    default:
      if (req.vsew >= 4) return (rtlreg_t)-1;
      return vl_req < max ? vl_req : max;
  }
}

int get_mode(Decode *s) {
  const uint32_t rs1 = BITS(get_instr(s), 19, 15);
  const uint32_t rd = BITS(get_instr(s), 11, 7);
  // A nonzero rs1 means an AVL from a register; otherwise rd != x0 asks for VLMAX and rd == x0
  // keeps vl.
  if (rs1 != 0) return 0;
  return rd != 0 ? 1 : 2;
}

void set_vtype_vl(Decode *s, int mode) {
  const rtlreg_t vtype_req = s->src2.val;
  rtlreg_t vl = check_vsetvl(vtype_req, s->src1.val, mode);
  rtlreg_t vtype = vtype_req;
  // An illegal request sets vl to 0 and leaves only bit 63 (vill) set in vtype.
  if (vl == (rtlreg_t)-1 || check_vlmul_sew_illegal(vtype_req)) {
    vl = 0;
    vtype = 1ull << 63;
  }
  vcsr_write(CSR_VTYPE, &vtype);
  vcsr_write(CSR_VL, &vl);
  *s->dest.preg = vl;
  vstart_reset();
  vp_set_dirty();
}

void exec_vsetvl(Decode *s) {
  require_vector(s, false);
  s->src1.val = *s->src1.preg;
  s->src2.val = *s->src2.preg;
  set_vtype_vl(s, get_mode(s));
}

void exec_vsetvli(Decode *s) {
  require_vector(s, false);
  s->src1.val = *s->src1.preg;
  // vsetvli takes an 11-bit vtype immediate from bits 30:20.
  s->src2.val = BITS(get_instr(s), 30, 20);
  set_vtype_vl(s, get_mode(s));
}

void exec_vsetivli(Decode *s) {
  require_vector(s, false);
  // The AVL is the 5-bit immediate in the rs1 field, so mode 0 always applies: 31 with VLMAX 16
  // gives vl 16.
  s->src1.val = BITS(get_instr(s), 19, 15);
  s->src2.val = BITS(get_instr(s), 29, 20);
  set_vtype_vl(s, 0);
}
