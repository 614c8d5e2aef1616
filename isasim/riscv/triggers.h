// The debug trigger bank of a hart: what the memory unit, the step loop,
// trap entry and the trigger-window CSRs ask of it, and the triggers
// themselves (their tdata1 forms and matching rules).
#pragma once

#include <cstdint>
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
  ACTION_MAXVAL = 4,
} action_t;

// The two hit bits of an mcontrol6 trigger as one number (hit1 * 2 + hit0).
typedef enum {
  HIT_FALSE = 0,
  HIT_BEFORE = 1,
  HIT_IMMEDIATELY_AFTER = 3,
} hit_t;

// tdata1 type field values.
enum : unsigned {
  TYPE_MCONTROL = 2,
  TYPE_ICOUNT = 3,
  TYPE_ITRIGGER = 4,
  TYPE_ETRIGGER = 5,
  TYPE_MCONTROL6 = 6,
  TYPE_DISABLED = 15,
};

// Match kinds of mcontrol and mcontrol6.
enum : unsigned {
  MATCH_EQUAL = 0,
  MATCH_NAPOT = 1,
  MATCH_GE = 2,
  MATCH_LT = 3,
  MATCH_MASK_LOW = 4,
  MATCH_MASK_HIGH = 5,
};

// tinfo of every trigger: version 1, types 2, 3, 4, 5, 6 and 15.
constexpr reg_t TINFO_VALUE = 0x0100807c;
constexpr unsigned SSELECT_MAXVAL = 2;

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

// What a legal mhselect compares against.
struct mhselect_interpretation {
  enum compare_t : uint32_t { IGNORE = 0, MCONTEXT = 1, VMID = 2 };
  uint32_t mhselect;
  compare_t compare;
  std::optional<bool> shift_mhvalue;
};

class trigger_t {
 public:
  virtual ~trigger_t() = default;

  virtual reg_t tdata1_read(const processor_t* proc) const noexcept = 0;
  virtual void tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept = 0;
  virtual bool get_dmode() const = 0;
  virtual bool get_chain() const { return false; }
  virtual bool get_execute() const { return false; }
  virtual bool get_store() const { return false; }
  virtual bool get_load() const { return false; }
  virtual action_t get_action() const { return ACTION_DEBUG_EXCEPTION; }
  virtual bool icount_check_needed() const { return false; }
  virtual void stash_read_values() {}

  virtual std::optional<match_result_t> detect_memory_access_match(processor_t*, operation_t, reg_t,
                                                                   std::optional<reg_t>) noexcept {
    return std::nullopt;
  }
  virtual std::optional<match_result_t> detect_icount_fire(processor_t*) noexcept {
    return std::nullopt;
  }
  virtual void detect_icount_decrement(processor_t*) noexcept {}
  virtual std::optional<match_result_t> detect_trap_match(processor_t*, const trap_t&) noexcept {
    return std::nullopt;
  }

  reg_t tdata2_read() const noexcept { return tdata2; }
  void tdata2_write(reg_t val) noexcept { tdata2 = val; }
  reg_t tdata3_read(const processor_t* proc) const noexcept;
  void tdata3_write(const processor_t* proc, reg_t val) noexcept;

 protected:
  // Privilege, context and (for breakpoint exceptions) interrupt-enable gate.
  bool common_match(processor_t* proc, bool use_prior = false) const noexcept;
  bool mode_match(reg_t prv, bool v) const noexcept;
  bool textra_match(processor_t* proc) const noexcept;
  static action_t legalize_action(reg_t val, reg_t action_mask, reg_t dmode_mask) noexcept;
  mhselect_interpretation interpret_mhselect(bool h_enabled) const noexcept;
  // Stores s and u only where the hart has the mode.
  void write_mode_bits(const processor_t* proc, bool new_m, bool new_s, bool new_u) noexcept;

 public:
  reg_t tdata2 = 0;
  bool vs = false;
  bool vu = false;
  bool m = false;
  bool s = false;
  bool u = false;
  uint32_t sselect = 0;
  uint32_t svalue = 0;
  uint32_t sbytemask = 0;
  uint32_t mhselect = 0;  // as written, 0..7
  uint32_t mhvalue = 0;
};

class disabled_trigger_t : public trigger_t {
 public:
  reg_t tdata1_read(const processor_t* proc) const noexcept override;
  void tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept override;
  bool get_dmode() const override { return dmode; }

 private:
  bool dmode = false;
};

class mcontrol_common_t : public trigger_t {
 public:
  bool get_dmode() const override { return dmode; }
  bool get_chain() const override { return chain; }
  bool get_execute() const override { return execute; }
  bool get_store() const override { return store; }
  bool get_load() const override { return load; }
  action_t get_action() const override { return action; }

  std::optional<match_result_t> detect_memory_access_match(
      processor_t* proc, operation_t operation, reg_t address,
      std::optional<reg_t> data) noexcept override;
  virtual void set_hit(hit_t hit) = 0;

  static unsigned legalize_match(unsigned match, reg_t maskmax) noexcept;
  bool simple_match(unsigned xlen, reg_t value) const noexcept;

 protected:
  bool dmode = false;
  action_t action = ACTION_DEBUG_EXCEPTION;
  bool select = false;
  bool timing = false;  // true: fires after
  bool chain = false;
  unsigned match = MATCH_EQUAL;
  bool execute = false;
  bool store = false;
  bool load = false;
};

class mcontrol_t : public mcontrol_common_t {
 public:
  reg_t tdata1_read(const processor_t* proc) const noexcept override;
  void tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept override;
  void set_hit(hit_t h) override { hit = h != HIT_FALSE; }

 private:
  bool hit = false;
  reg_t maskmax = 0;
};

class mcontrol6_t : public mcontrol_common_t {
 public:
  reg_t tdata1_read(const processor_t* proc) const noexcept override;
  void tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept override;
  void set_hit(hit_t h) override { hit = h; }

 private:
  hit_t hit = HIT_FALSE;
};

class icount_t : public trigger_t {
 public:
  reg_t tdata1_read(const processor_t* proc) const noexcept override;
  void tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept override;
  bool get_dmode() const override { return dmode; }
  action_t get_action() const override { return action; }
  bool icount_check_needed() const override { return count > 0 || pending; }
  void stash_read_values() override;
  std::optional<match_result_t> detect_icount_fire(processor_t* proc) noexcept override;
  void detect_icount_decrement(processor_t* proc) noexcept override;

 private:
  bool dmode = false;
  bool hit = false;
  unsigned count = 1;
  unsigned count_read_value = 1;
  bool pending = false;
  bool pending_read_value = false;
  action_t action = ACTION_DEBUG_EXCEPTION;
};

class trap_common_t : public trigger_t {
 public:
  bool get_dmode() const override { return dmode; }
  action_t get_action() const override { return action; }
  std::optional<match_result_t> detect_trap_match(processor_t* proc,
                                                  const trap_t& t) noexcept override;

 protected:
  virtual bool simple_match(bool interrupt, reg_t code) const = 0;
  // The fields both kinds share, from a written tdata1.
  void write_common(processor_t* proc, reg_t val) noexcept;
  reg_t read_common(const processor_t* proc, unsigned type) const noexcept;

  bool dmode = false;
  bool hit = false;
  action_t action = ACTION_DEBUG_EXCEPTION;
};

class itrigger_t : public trap_common_t {
 public:
  reg_t tdata1_read(const processor_t* proc) const noexcept override;
  void tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept override;

 private:
  bool simple_match(bool interrupt, reg_t code) const override;
  bool nmi = false;
};

class etrigger_t : public trap_common_t {
 public:
  reg_t tdata1_read(const processor_t* proc) const noexcept override;
  void tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept override;

 private:
  bool simple_match(bool interrupt, reg_t code) const override;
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

  // No match in debug mode; else the armed match with the highest action
  // (the lower index on equal actions).
  std::optional<match_result_t> detect_memory_access_match(operation_t operation, reg_t address,
                                                           std::optional<reg_t> data) noexcept;
  std::optional<match_result_t> detect_icount_match() noexcept;
  std::optional<match_result_t> detect_trap_match(const trap_t& t) noexcept;

  processor_t* proc = nullptr;  // set by the hart right after building the bank
  std::vector<trigger_t*> triggers;
};

}  // namespace triggers
