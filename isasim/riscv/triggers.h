// The debug trigger bank of a hart: what the memory unit, the step loop,
// trap entry and the trigger-window CSRs ask of it.  The triggers
// themselves (their tdata1 forms and matching rules) live with the bank.
#pragma once

#include <optional>
#include <vector>

#include "riscv/decode.h"

class processor_t;
class trap_t;

namespace triggers {

typedef enum {
  OPERATION_EXECUTE = 0,  // instruction fetch
  OPERATION_STORE = 1,
  OPERATION_LOAD = 2,
} operation_t;

typedef enum {
  TIMING_BEFORE = 0,  // fires before the access or instruction completes
  TIMING_AFTER = 1,   // fires after it
} timing_t;

typedef enum {
  ACTION_DEBUG_EXCEPTION = 0,  // breakpoint exception
  ACTION_DEBUG_MODE = 1,       // enter debug mode
  ACTION_TRACE_START = 2,
  ACTION_TRACE_STOP = 3,
  ACTION_TRACE_EMIT = 4,
} action_t;

}  // namespace triggers

// The answer of a detection: when the trigger fires and what it does.
struct match_result_t {
  triggers::timing_t timing;
  triggers::action_t action;
};

namespace triggers {

// A trigger that fired: thrown by the memory unit and the step loop's
// instruction-count check, caught by the step loop.
class matched_t {
 public:
  matched_t(operation_t operation, reg_t address, action_t action, bool gva)
      : operation(operation), address(address), action(action), gva(gva) {}

  operation_t operation;
  reg_t address;
  action_t action;
  bool gva;
};

class trigger_t {
 public:
  virtual ~trigger_t() = default;
  virtual bool get_execute() const { return false; }
  virtual bool get_store() const { return false; }
  virtual bool get_load() const { return false; }
  virtual bool icount_check_needed() const { return false; }
};

class module_t {
 public:
  explicit module_t(unsigned count);
  ~module_t();
  module_t(const module_t&) = delete;
  module_t& operator=(const module_t&) = delete;

  unsigned count() const { return unsigned(triggers.size()); }

  reg_t tdata1_read(unsigned index) const noexcept;
  bool tdata1_write(unsigned index, reg_t val) noexcept;
  reg_t tdata2_read(unsigned index) const noexcept;
  bool tdata2_write(unsigned index, reg_t val) noexcept;
  reg_t tdata3_read(unsigned index) const noexcept;
  bool tdata3_write(unsigned index, reg_t val) noexcept;
  reg_t tinfo_read(unsigned index) const noexcept;

  // No match in debug mode; else the armed match with the highest action.
  std::optional<match_result_t> detect_memory_access_match(
      operation_t operation, reg_t address, std::optional<reg_t> data) noexcept;
  std::optional<match_result_t> detect_icount_match() noexcept;
  std::optional<match_result_t> detect_trap_match(const trap_t& t) noexcept;

  processor_t* proc = nullptr;  // set by the hart right after building the bank
  std::vector<trigger_t*> triggers;
};

}  // namespace triggers
