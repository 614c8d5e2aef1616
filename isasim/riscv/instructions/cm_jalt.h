// cm.jt and cm.jalt: jump through entry index of the jvt table (index 32 and above
// link ra); the entry is read through fetch translation
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/zc.h"

template <class C>
reg_t insn_cm_jalt(C& c) {
  c.s.jvt->verify_permissions(c.insn, false);
  const reg_t jvt = c.s.jvt->read();
  if (jvt & 63) c.illegal();
  const unsigned index = c.insn.rvc_index();
  const reg_t entry =
      zcmt_entry(c, C::sext_xlen((jvt & ~reg_t(63)) + reg_t(index) * (C::xlen / 8)));
  if (index >= 32) c.set_x(1, c.next(2));
  return c.jump_target(entry & ~reg_t(1));
}
