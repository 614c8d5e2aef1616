// Runs the decoder on its own: a fake hart, a fake instruction memory and
// fakes of the services decode calls (translation state, triggers, guest
// exceptions).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "isa-def.h"
#include "isa/riscv64/instr/decode.h"

// Thrown where the interpreter would unwind with a guest exception.
struct GuestTrap {
  int cause;
};

namespace fake {

constexpr uint64_t kPc = 0x80001000;  // where single instructions are placed

// Hart state that decode depends on.
struct HartState {
  bool fs_on = true, vs_on = true;      // mstatus.FS, mstatus.VS
  bool virt = false;                    // V
  bool vsfs_on = true, vsvs_on = true;  // vsstatus.FS, vsstatus.VS
  bool translate = false;               // data accesses translated
  unsigned vsew = 0;
};
void set_state(const HartState &st);

// Instruction memory: one mapped range, everything else faults on fetch.
void map(uint64_t base, uint64_t size);
void write16(uint64_t addr, uint16_t half);
void write32(uint64_t addr, uint32_t word);

// Calls seen by the fakes, in order: "trigger<op>@<pc>", "fetch@<addr>".
extern std::vector<std::string> events;
// Action the execute-trigger check reports (-1: none).
extern int trigger_action;

// Puts `word` at `pc` and decodes it the way the execution loop does.
int decode_at(Decode *s, uint64_t pc, uint32_t word, int len);

}  // namespace fake
