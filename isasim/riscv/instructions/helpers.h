// Rules several instruction bodies share: landing-pad and shadow-stack
// enables, loads and stores of the integer registers, the RV32 register
// pairs.
#pragma once

#include <cstdlib>
#include <type_traits>

#include "riscv/csrs.h"
#include "riscv/instructions/insn_ctx.h"
#include "riscv/mmu_access.h"

// Landing pads enabled for privilege prv with virtualisation virt.
inline bool lpad_enabled(processor_t* p, reg_t prv, bool virt) {
  state_t& s = *p->get_state();
  auto bit = [](const auto& csr, reg_t mask) { return csr && (csr->read() & mask); };
  switch (prv) {
    case PRV_M: return bit(s.mseccfg, MSECCFG_MLPE);
    case PRV_S: return virt ? bit(s.henvcfg, ENVCFG_LPE) : bit(s.menvcfg, ENVCFG_LPE);
    case PRV_U:
      return p->extension_enabled('S') ? bit(s.senvcfg, ENVCFG_LPE) : bit(s.menvcfg, ENVCFG_LPE);
  }
  abort();
}

// The landing-pad expectation after an indirect jump through rs1: expected
// unless the jump came through x1, x5 or x7.  True when landing pads are on
// (the handler then stores the target itself and ends the run).
inline bool indirect_jump_lpad(processor_t* p, unsigned rs1) {
  state_t& s = *p->get_state();
  if (!p->extension_enabled(EXT_ZICFILP) || !lpad_enabled(p, s.prv, s.v)) return false;
  s.elp = (rs1 == 1 || rs1 == 5 || rs1 == 7) ? elp_no_lp_expected : elp_lp_expected;
  return true;
}

// A trap return's landing-pad state for the target mode.
inline void trap_return_lpad(processor_t* p, reg_t prv, bool virt, bool expected) {
  if (p->extension_enabled(EXT_ZICFILP) && lpad_enabled(p, prv, virt))
    p->get_state()->elp = expected ? elp_lp_expected : elp_no_lp_expected;
}

// The shadow stack is enabled at the current privilege.
inline bool shadow_stack_enabled(processor_t* p) {
  state_t& s = *p->get_state();
  auto bit = [](const auto& csr, reg_t mask) { return csr && (csr->read() & mask); };
  if (s.prv == PRV_M || !p->extension_enabled('S') || !bit(s.menvcfg, ENVCFG_SSE)) return false;
  if (s.v && !bit(s.henvcfg, ENVCFG_SSE)) return false;
  if (s.prv == PRV_U && !bit(s.senvcfg, ENVCFG_SSE)) return false;
  return true;
}

// Plain load of T into rd, extended by T's signedness; a faulting load
// writes nothing.
template <typename T, class C>
void load_into(C& c, unsigned rd, reg_t addr) {
  const T v = c.mmu()->template load<T>(addr);
  c.set_x(rd, std::is_signed_v<T> ? reg_t(sreg_t(v)) : reg_t(v));
}

template <typename T, class C>
void store_from(C& c, reg_t addr, reg_t v) {
  c.mmu()->template store<T>(addr, T(v));
}

// RV32 register pair (rd, rd + 1) from one 8-byte load: low word, high word.
template <class C>
void load_pair(C& c, unsigned rd, reg_t addr) {
  const uint64_t v = c.mmu()->template load<uint64_t>(addr);
  c.set_x(rd, C::sext32(v));
  c.set_x(rd + 1, C::sext32(v >> 32));
}

// RV32 register pair (rs, rs + 1) as one 8-byte store; x0 stores zeros.
template <class C>
void store_pair(C& c, unsigned rs, reg_t addr) {
  const uint64_t v = rs == 0 ? 0 : ((c.x(rs) & 0xffffffff) | (c.x(rs + 1) << 32));
  c.mmu()->template store<uint64_t>(addr, v);
}

// Shadow-stack push and pop-and-check of a register (XLEN/8 bytes).
template <class C>
void ss_push(C& c, unsigned r) {
  const reg_t ssp = c.s.ssp->read();
  const reg_t v = c.x(r);
  const reg_t next = C::sext_xlen(ssp - C::xlen / 8);
  if constexpr (C::rv64)
    mmu_access::ss_store<uint64_t>(c.p, next, v);
  else
    mmu_access::ss_store<uint32_t>(c.p, next, uint32_t(v));
  c.s.ssp->write(next);
}

template <class C>
void ss_pop_check(C& c, unsigned r) {
  const reg_t ssp = c.s.ssp->read();
  reg_t v;
  if constexpr (C::rv64)
    v = mmu_access::ss_load<uint64_t>(c.p, ssp);
  else
    v = mmu_access::ss_load<uint32_t>(c.p, ssp);
  if (v != C::zext_xlen(c.x(r))) throw trap_software_check(false, 3);
  c.s.ssp->write(C::sext_xlen(ssp + C::xlen / 8));
}

// A shadow-stack instruction encoded in a may-be-operation: op() while the
// shadow stack is enabled, else the may-be-operation (rd := 0).
template <class C, class Op>
reg_t ss_or_mop(C& c, Op op) {
  if (shadow_stack_enabled(c.p))
    op();
  else
    c.set_x(c.rd(), 0);
  return c.next();
}
