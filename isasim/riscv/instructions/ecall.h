// ecall: the environment call of the current mode; no trap value
#pragma once

#include "riscv/instructions/helpers.h"
#include "riscv/instructions/system.h"

template <class C>
reg_t insn_ecall(C& c) {
  switch (c.s.prv) {
    case PRV_U: throw trap_user_ecall();
    case PRV_S:
      if (c.s.v) throw trap_virtual_supervisor_ecall();
      throw trap_supervisor_ecall();
  }
  throw trap_machine_ecall();
}
