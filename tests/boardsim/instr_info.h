// What a committed instruction writes, read from its encoding: the length,
// the destination register and its file, and the memory-order class the
// commit record shows.
#pragma once

#include <cstdint>

namespace boardsim {

struct InstrInfo {
  uint32_t bits = 0;     // the instruction (16-bit forms in the low half)
  bool rvc = false;      // compressed, 2 bytes
  bool int_write = false;
  bool fp_write = false;
  uint8_t rd = 0;
  bool is_load = false;
  bool is_store = false;
  bool is_sc = false;    // store-conditional
};

// `fetched` holds at least the low 16 bits of the instruction; the upper
// half is used only for a 32-bit encoding.
InstrInfo decode_instr(uint32_t fetched);

// The interpreter's trap instruction, which ends a workload with a0 as the
// trap code.
constexpr uint32_t kVorelTrap = 0x0000006b;

}  // namespace boardsim
