// The trap classes: cause, name and the trap values each kind reports.
#include <gtest/gtest.h>

#include <memory>

#include "riscv/trap.h"

namespace {

// One expected row per trap class; each field after name is compared with the accessor of the same
// name, and the leading bool passed to each constructor shows up as gva.
struct trap_case {
  std::shared_ptr<trap_t> trap;
  reg_t cause;
  const char* name;
  bool has_tval;
  reg_t tval, tval2, tinst;
  bool gva;
};

// Rows are built fresh on every call, and shared_ptr lets objects of different trap classes sit in
// one vector. For memory traps the three numbers after the bool are tval, tval2 and tinst: the
// instruction guest page fault built from (true, 0x18, 0x6, 0x3000) must report tval 0x18, tval2
// 0x6, tinst 0x3000 and gva true. Software check, virtual instruction and illegal instruction
// report tval 0, while breakpoint reports 0x2000.
std::vector<trap_case> cases() {
  return {
      {std::make_shared<trap_instruction_address_misaligned>(true, 0x1002, 0, 0), 0,
       "trap_instruction_address_misaligned", true, 0x1002, 0, 0, true},
      {std::make_shared<trap_instruction_access_fault>(false, 0x80, 0, 0), 1,
       "trap_instruction_access_fault", true, 0x80, 0, 0, false},
      // Instruction traps carry the bits but report 0.
      {std::make_shared<trap_illegal_instruction>(false, 0xffffffff), 2, "trap_illegal_instruction",
       true, 0, 0, 0, false},
      {std::make_shared<trap_breakpoint>(true, 0x2000), 3, "trap_breakpoint", true, 0x2000, 0, 0, true},
      {std::make_shared<trap_load_address_misaligned>(false, 0x11, 0, 0), 4,
       "trap_load_address_misaligned", true, 0x11, 0, 0, false},
      {std::make_shared<trap_load_access_fault>(false, 0x12, 0, 0), 5, "trap_load_access_fault", true,
       0x12, 0, 0, false},
      {std::make_shared<trap_store_address_misaligned>(false, 0x13, 0, 0), 6,
       "trap_store_address_misaligned", true, 0x13, 0, 0, false},
      {std::make_shared<trap_store_access_fault>(false, 0x14, 0, 0), 7, "trap_store_access_fault", true,
       0x14, 0, 0, false},
      {std::make_shared<trap_user_ecall>(), 8, "trap_user_ecall", false, 0, 0, 0, false},
      {std::make_shared<trap_supervisor_ecall>(), 9, "trap_supervisor_ecall", false, 0, 0, 0, false},
      {std::make_shared<trap_virtual_supervisor_ecall>(), 10, "trap_virtual_supervisor_ecall", false, 0,
       0, 0, false},
      {std::make_shared<trap_machine_ecall>(), 11, "trap_machine_ecall", false, 0, 0, 0, false},
      {std::make_shared<trap_instruction_page_fault>(false, 0x15, 0, 0), 12,
       "trap_instruction_page_fault", true, 0x15, 0, 0, false},
      {std::make_shared<trap_load_page_fault>(false, 0x16, 0, 0), 13, "trap_load_page_fault", true, 0x16,
       0, 0, false},
      {std::make_shared<trap_store_page_fault>(false, 0x17, 0, 0), 15, "trap_store_page_fault", true,
       0x17, 0, 0, false},
      {std::make_shared<trap_software_check>(false, 2), 18, "trap_software_check", true, 0, 0, 0, false},
      {std::make_shared<trap_instruction_guest_page_fault>(true, 0x18, 0x6, 0x3000), 20,
       "trap_instruction_guest_page_fault", true, 0x18, 0x6, 0x3000, true},
      {std::make_shared<trap_load_guest_page_fault>(true, 0x19, 0x7, 0x3001), 21,
       "trap_load_guest_page_fault", true, 0x19, 0x7, 0x3001, true},
      {std::make_shared<trap_virtual_instruction>(false, 0x30200073), 22, "trap_virtual_instruction", true,
       0, 0, 0, false},
      {std::make_shared<trap_store_guest_page_fault>(true, 0x1a, 0x8, 0x3002), 23,
       "trap_store_guest_page_fault", true, 0x1a, 0x8, 0x3002, true},
  };
}

// SCOPED_TRACE tags any failure inside the loop with the class name, so a single failing row can
// be told apart from the other twenty.
TEST(TrapClasses, CauseNameAndValues) {
  for (const auto& c : cases()) {
    const trap_t& t = *c.trap;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.cause, c.cause);
    EXPECT_EQ(t.name(), c.name);
    EXPECT_EQ(t.has_tval(), c.has_tval);
    EXPECT_EQ(t.get_tval(), c.tval);
    EXPECT_EQ(t.get_tval2(), c.tval2);
    EXPECT_EQ(t.get_tinst(), c.tinst);
    EXPECT_EQ(t.has_gva(), c.gva);
    // Family membership decides the two flags. Classes deriving from mem_trap_t (the faults and
    // misaligned cases) must claim tval2 and tinst, and all the others must not.
    const bool mem = dynamic_cast<const mem_trap_t*>(&t) != nullptr;
    EXPECT_EQ(t.has_tval2(), mem);
    EXPECT_EQ(t.has_tinst(), mem);
  }
}

// The value still sits in the public tval field even though get_tval answers 0 for these two
// classes.
TEST(TrapClasses, InstructionTrapsKeepWhatTheyCarry) {
  trap_illegal_instruction t(false, 0x12345678);
  EXPECT_EQ(t.tval, 0x12345678u);
  trap_software_check s(false, 3);
  EXPECT_EQ(s.tval, 3u);
}

// Bit 63 or bit 31 marks an interrupt, and a value above 255 also names an interrupt. 272 = 256 +
// 16 prints "interrupt #16", while 2 and 255 stay plain traps.
TEST(TrapClasses, PlainTrapsAreNamedByNumber) {
  EXPECT_EQ(trap_t((reg_t(1) << 63) | 7).name(), "interrupt #7");
  EXPECT_EQ(trap_t((reg_t(1) << 31) | 11).name(), "interrupt #11");
  EXPECT_EQ(trap_t(2).name(), "trap #2");
  EXPECT_EQ(trap_t(255).name(), "trap #255");
  EXPECT_EQ(trap_t(256 + 16).name(), "interrupt #16");
}

// Each throw is by value and the catch is through the family base. If the inheritance were wrong,
// the exception would escape and gtest would fail the test.
TEST(TrapClasses, MemoryTrapsAreCaughtAsTheirFamily) {
  try {
    throw trap_load_guest_page_fault(true, 1, 2, 3);
  } catch (mem_trap_t& t) {
    EXPECT_EQ(t.cause, 21u);
  }
  try {
    throw trap_breakpoint(false, 4);
  } catch (insn_trap_t& t) {
    EXPECT_EQ(t.get_tval(), 4u);  // the breakpoint reports its value
  }
}

}  // namespace
