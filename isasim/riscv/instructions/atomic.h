// The AMO handler pattern and the load-reserved access.
#pragma once

#include <type_traits>

#include "riscv/instructions/insn_ctx.h"
#include "riscv/mmu_access.h"

// rd (and rs1) are checked first; rs2 is read, and in the E builds checked,
// only once the old value is loaded.  rd = the old value, sign-extended from
// the access width.
template <typename T, class C, typename Op>
reg_t amo(C& c, Op op) {
  c.uses(USE_RD | USE_RS1);
  const T old =
      mmu_access::amo_rmw<T>(c.p, c.x(c.rs1()), [&](T v) { return T(op(v, T(c.x(c.rs2())))); });
  c.set_x(c.rd(), reg_t(sreg_t(std::make_signed_t<T>(old))));
  return c.next();
}

// Load-reserved of T: always the slow path with the reservation flag; never
// fills the TLB.
template <typename T>
T load_reserved(processor_t* p, reg_t addr) {
  T v;
  xlate_flags_t flags;
  flags.lr = true;
  p->get_mmu()->load_slow_path(addr, sizeof(T), reinterpret_cast<uint8_t*>(&v), flags);
  if (p->get_log_commits_enabled()) p->get_state()->mem_read_log.push_back({addr, 0, sizeof(T)});
  return v;
}
