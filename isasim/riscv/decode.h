// Instruction bits, instruction handlers and the rows of a hart's opcode
// table.
//
// A row pairs a bit pattern with eight compiled builds of one handler: XLEN
// 32 or 64, 32 or 16 integer registers (E), without or with commit logging.
// The builds are listed once, in INSN_BUILDS, in their field order; the row,
// the handler names and the choice of a build all follow from that list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "riscv/reg.h"

typedef int64_t sreg_t;
typedef reg_t addr_t;

class processor_t;

// The instruction bits zero-extended to 64 bits: the 16-bit parcel of a
// compressed instruction (low two bits not both 1) or the 32-bit instruction
// (low two bits 11) assembled from two parcels.
class insn_t {
 public:
  insn_t() = default;
  insn_t(reg_t bits) : b(bits) {}
  reg_t bits() const { return b; }
  // Length in bytes: 4 when the low two bits are both 1, else 2.
  int length() const { return (b & 3) == 3 ? 4 : 2; }

 private:
  reg_t b = 0;
};

// A handler takes the hart, the instruction and its pc, and answers the next
// pc (always even) or one of the two serialisation codes below.
typedef reg_t (*insn_func_t)(processor_t*, insn_t, reg_t);

// Nothing was done: leave the batch, then run the instruction again with
// state_t::replay_serialized set.
constexpr reg_t NPC_SERIALIZE_FIRST = 3;
// Done, and the next pc is already in state_t::pc: leave the batch.
constexpr reg_t NPC_SERIALIZE_DONE = 5;

// The eight handler builds in field order:
// X(build, logged, rve, rv64, extra...), `extra` passed through from the use.
#define INSN_BUILDS(X, ...)                             \
  X(fast_rv32i, false, false, false, __VA_ARGS__)       \
  X(fast_rv64i, false, false, true, __VA_ARGS__)        \
  X(fast_rv32e, false, true, false, __VA_ARGS__)        \
  X(fast_rv64e, false, true, true, __VA_ARGS__)         \
  X(logged_rv32i, true, false, false, __VA_ARGS__)      \
  X(logged_rv64i, true, false, true, __VA_ARGS__)       \
  X(logged_rv32e, true, true, false, __VA_ARGS__)       \
  X(logged_rv64e, true, true, true, __VA_ARGS__)

// One row of the opcode table.
struct insn_desc_t {
  reg_t match;  // the row matches bits b when (b & mask) == match
  reg_t mask;
#define INSN_BUILD_FIELD(build, logged, rve, rv64, ...) insn_func_t build;
  INSN_BUILDS(INSN_BUILD_FIELD)
#undef INSN_BUILD_FIELD

  bool matches(insn_t insn) const { return (insn.bits() & mask) == match; }

  // Field index of a build among the eight, counting fast_rv32i as 0.
  static constexpr int build_index(bool logged, bool rve, bool rv64) {
    return (logged ? 4 : 0) + (rve ? 2 : 0) + (rv64 ? 1 : 0);
  }

  // The build for the hart's commit-logging switch, misa.E and XLEN.
  insn_func_t func(bool logged, bool rve, bool rv64) const {
    return this->*builds[build_index(logged, rve, rv64)];
  }

  bool all_builds_set() const {
    for (auto field : builds)
      if (!(this->*field)) return false;
    return true;
  }

  static constexpr insn_func_t insn_desc_t::*builds[8] = {
#define INSN_BUILD_MEMBER(build, logged, rve, rv64, ...) &insn_desc_t::build,
      INSN_BUILDS(INSN_BUILD_MEMBER)
#undef INSN_BUILD_MEMBER
  };

  // The catch-all row: match 0, mask 0, illegal_instruction in every build.
  static const insn_desc_t illegal_instruction;
};

static_assert(insn_desc_t::build_index(false, false, false) == 0 &&
              insn_desc_t::build_index(true, true, true) == 7);

// Handler of the catch-all row: throws trap_illegal_instruction carrying the
// low 32 bits of the instruction; never returns.
[[noreturn]] reg_t illegal_instruction(processor_t* p, insn_t insn, reg_t pc);

// The eight builds of the handler of row `name` (fast_rv32i_name ...
// logged_rv64e_name): declared, and named in row order for a row initialiser.
#define INSN_DECLARE_BUILD(build, logged, rve, rv64, name) \
  reg_t build##_##name(processor_t*, insn_t, reg_t);
#define INSN_DECLARE_HANDLERS(name) INSN_BUILDS(INSN_DECLARE_BUILD, name)
#define INSN_BUILD_NAME(build, logged, rve, rv64, name) build##_##name,
// insn_desc_t{match, mask, the eight builds of row `name`}
#define INSN_DESC(name, match, mask) \
  insn_desc_t{(match), (mask), INSN_BUILDS(INSN_BUILD_NAME, name)}
