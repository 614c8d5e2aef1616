// Architectural exceptions of the ISA simulator.
//
// Handlers, CSR objects and the memory unit throw an object of the trap_t
// family wherever they find the event; the hart's step loop catches it by
// reference and enters the trap.  Instruction traps (insn_trap_t) carry the
// instruction bits or a check code but report a trap value of 0; memory
// traps (mem_trap_t) report what they carry.
#pragma once

#include <string>

#include "riscv/decode.h"

class trap_t {
 public:
  explicit trap_t(reg_t cause) : cause(cause) {}
  virtual bool has_gva() const { return false; }
  virtual bool has_tval() const { return false; }
  virtual reg_t get_tval() const { return 0; }
  virtual bool has_tval2() const { return false; }
  virtual reg_t get_tval2() const { return 0; }
  virtual bool has_tinst() const { return false; }
  virtual reg_t get_tinst() const { return 0; }
  // "trap #N" for an exception, "interrupt #N" for an interrupt (the cause
  // with its interrupt bit set); N is the low 8 bits of the cause.
  virtual std::string name() const {
    return (cause > 0xff ? "interrupt #" : "trap #") + std::to_string(cause & 0xff);
  }
  virtual ~trap_t() = default;

  reg_t get_cause() const { return cause; }

  reg_t cause;
};

// Illegal instruction, virtual instruction, software check.
class insn_trap_t : public trap_t {
 public:
  insn_trap_t(reg_t cause, bool gva, reg_t tval) : trap_t(cause), gva(gva), tval(tval) {}
  bool has_gva() const override { return gva; }
  bool has_tval() const override { return true; }
  // The carried value (instruction bits, check code) is not reported.
  reg_t get_tval() const override { return 0; }

  bool gva;
  reg_t tval;
};

class breakpoint_trap_t : public insn_trap_t {
 public:
  using insn_trap_t::insn_trap_t;
  reg_t get_tval() const override { return tval; }
};

class mem_trap_t : public trap_t {
 public:
  mem_trap_t(reg_t cause, bool gva, reg_t tval, reg_t tval2, reg_t tinst)
      : trap_t(cause), gva(gva), tval(tval), tval2(tval2), tinst(tinst) {}
  bool has_gva() const override { return gva; }
  bool has_tval() const override { return true; }
  reg_t get_tval() const override { return tval; }
  bool has_tval2() const override { return true; }
  reg_t get_tval2() const override { return tval2; }
  bool has_tinst() const override { return true; }
  reg_t get_tinst() const override { return tinst; }

  bool gva;
  reg_t tval, tval2, tinst;
};

// The concrete traps: X(name, cause, kind); kind is insn (gva, tval),
// breakpoint (gva, tval), mem (gva, tval, tval2, tinst) or plain ().
#define TRAP_LIST(X) \
  X(instruction_address_misaligned, 0, mem) \
  X(instruction_access_fault, 1, mem) \
  X(illegal_instruction, 2, insn) \
  X(breakpoint, 3, breakpoint) \
  X(load_address_misaligned, 4, mem) \
  X(load_access_fault, 5, mem) \
  X(store_address_misaligned, 6, mem) \
  X(store_access_fault, 7, mem) \
  X(user_ecall, 8, plain) \
  X(supervisor_ecall, 9, plain) \
  X(virtual_supervisor_ecall, 10, plain) \
  X(machine_ecall, 11, plain) \
  X(instruction_page_fault, 12, mem) \
  X(load_page_fault, 13, mem) \
  X(store_page_fault, 15, mem) \
  X(software_check, 18, insn) \
  X(instruction_guest_page_fault, 20, mem) \
  X(load_guest_page_fault, 21, mem) \
  X(virtual_instruction, 22, insn) \
  X(store_guest_page_fault, 23, mem)

#define TRAP_CLASS_insn(id, code) \
  class trap_##id : public insn_trap_t { \
   public: \
    static constexpr reg_t CAUSE = code; \
    trap_##id(bool gva, reg_t tval) : insn_trap_t(code, gva, tval) {} \
    std::string name() const override { return "trap_" #id; } \
  };
#define TRAP_CLASS_breakpoint(id, code) \
  class trap_##id : public breakpoint_trap_t { \
   public: \
    static constexpr reg_t CAUSE = code; \
    trap_##id(bool gva, reg_t tval) : breakpoint_trap_t(code, gva, tval) {} \
    std::string name() const override { return "trap_" #id; } \
  };
#define TRAP_CLASS_mem(id, code) \
  class trap_##id : public mem_trap_t { \
   public: \
    static constexpr reg_t CAUSE = code; \
    trap_##id(bool gva, reg_t tval, reg_t tval2, reg_t tinst) \
        : mem_trap_t(code, gva, tval, tval2, tinst) {} \
    std::string name() const override { return "trap_" #id; } \
  };
#define TRAP_CLASS_plain(id, code) \
  class trap_##id : public trap_t { \
   public: \
    static constexpr reg_t CAUSE = code; \
    trap_##id() : trap_t(code) {} \
    std::string name() const override { return "trap_" #id; } \
  };
#define TRAP_CLASS(id, code, kind) TRAP_CLASS_##kind(id, code)
TRAP_LIST(TRAP_CLASS)
#undef TRAP_CLASS
#undef TRAP_CLASS_insn
#undef TRAP_CLASS_breakpoint
#undef TRAP_CLASS_mem
#undef TRAP_CLASS_plain

// Not traps, but caught by the step loop as well.

// An ebreak that dcsr sends to debug mode.
class trap_debug_mode {};

// WFI, thrown after the handler advanced pc.
class wait_for_interrupt_t {};
