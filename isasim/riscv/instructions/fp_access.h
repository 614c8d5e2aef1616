// Floating-point register loads and stores: the floating-point unit must be
// on for the current mode; a load NaN-boxes its value and marks the
// floating-point state dirty, a store takes the low bits as they are.
#pragma once

#include "riscv/csrs.h"
#include "riscv/instructions/insn_ctx.h"

template <class C>
void fp_permission(C& c) {
  if (!c.s.fflags) c.illegal();
  c.s.fflags->verify_permissions(c.insn, false);
}

template <typename T, class C>
void fp_load(C& c, unsigned rd, reg_t addr) {
  fp_permission(c);
  const T v = c.mmu()->template load<T>(addr);
  uint64_t low = uint64_t(v);
  if constexpr (sizeof(T) < 8) low |= ~uint64_t(0) << (8 * sizeof(T));
  c.set_f(rd, float128_t{{low, ~uint64_t(0)}});
  c.s.sstatus->dirty(MSTATUS_FS);
}

template <typename T, class C>
void fp_store(C& c, unsigned rs2, reg_t addr) {
  fp_permission(c);
  c.mmu()->template store<T>(addr, T(c.s.fpr[rs2].v[0]));
}
