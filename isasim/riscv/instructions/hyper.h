// The hypervisor virtual-machine loads and stores: the privilege checks and
// the forced-virtual access, always through the slow paths.
#pragma once

#include <type_traits>

#include "riscv/instructions/insn_ctx.h"

// Not virtualised, and at least S (U with hstatus.HU).
template <class C>
void hyper_access_check(C& c) {
  if (c.s.v) c.virtual_insn();
  if (c.s.prv == PRV_U && !(c.s.hstatus->read() & HSTATUS_HU)) c.illegal();
}

// rd = the T at rs1, translated as a virtual-machine access (execute
// permission in place of read for hlvx).
template <typename T, class C>
reg_t hyper_load(C& c, bool hlvx) {
  hyper_access_check(c);
  c.uses(USE_RD | USE_RS1);
  const reg_t addr = c.x(c.rs1());
  xlate_flags_t flags;
  flags.forced_virt = true;
  flags.hlvx = hlvx;
  T v;
  c.mmu()->load_slow_path(addr, sizeof(T), reinterpret_cast<uint8_t*>(&v), flags);
  if (c.p->get_log_commits_enabled()) c.s.mem_read_log.push_back({addr, 0, sizeof(T)});
  c.set_x(c.rd(), std::is_signed_v<T> ? reg_t(sreg_t(v)) : reg_t(v));
  return c.next();
}

// The low T of rs2 to the address in rs1, as a virtual-machine access.
template <typename T, class C>
reg_t hyper_store(C& c) {
  hyper_access_check(c);
  c.uses(USE_RS1 | USE_RS2);
  const reg_t addr = c.x(c.rs1());
  const T v = T(c.x(c.rs2()));
  xlate_flags_t flags;
  flags.forced_virt = true;
  c.mmu()->store_slow_path(addr, sizeof(T), reinterpret_cast<const uint8_t*>(&v), flags, true,
                           false);
  if (c.p->get_log_commits_enabled()) c.s.mem_write_log.push_back({addr, uint64_t(v), sizeof(T)});
  return c.next();
}

// hfence.vvma / hinval.vvma (gvma false) and hfence.gvma / hinval.gvma:
// empty the translation caches.
template <class C>
reg_t hyper_fence(C& c, bool gvma) {
  if (c.s.v) c.virtual_insn();
  if (gvma ? c.s.prv < ((c.s.mstatus->read() & MSTATUS_TVM) ? PRV_M : PRV_S) : c.s.prv == PRV_U)
    c.illegal();
  c.mmu()->flush_tlb();
  return c.next();
}
