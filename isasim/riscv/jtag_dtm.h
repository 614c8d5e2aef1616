// The JTAG debug transport: a TAP controller with a 5-bit instruction
// register and the IDCODE, DTMCONTROL, DMI and BYPASS data registers, in
// front of the debug module.
#pragma once

#include <cstdint>

class debug_module_t;

class jtag_dtm_t {
 public:
  enum jtag_state_t {
    TEST_LOGIC_RESET = 0,
    RUN_TEST_IDLE,
    SELECT_DR_SCAN,
    CAPTURE_DR,
    SHIFT_DR,
    EXIT1_DR,
    PAUSE_DR,
    EXIT2_DR,
    UPDATE_DR,
    SELECT_IR_SCAN,
    CAPTURE_IR,
    SHIFT_IR,
    EXIT1_IR,
    PAUSE_IR,
    EXIT2_IR,
    UPDATE_IR,
  };

  // Instructions.
  static constexpr uint32_t IR_IDCODE = 0x01;
  static constexpr uint32_t IR_DTMCONTROL = 0x10;
  static constexpr uint32_t IR_DMI = 0x11;
  static constexpr uint32_t IR_BYPASS = 0x1f;
  static constexpr uint32_t IDCODE = 0xdeadbeef;

  // DMI operations and results (the op field, bits 1..0).
  static constexpr uint64_t DMI_OP_NOP = 0, DMI_OP_READ = 1, DMI_OP_WRITE = 2;
  static constexpr uint64_t DMI_OP_STATUS_SUCCESS = 0, DMI_OP_STATUS_FAILED = 2,
                            DMI_OP_STATUS_BUSY = 3;

  jtag_dtm_t(debug_module_t* dm, unsigned required_rti_cycles);

  void reset();
  void set_pins(bool tck, bool tms, bool tdi);

  bool tdo() const { return _tdo; }
  jtag_state_t state() const { return _state; }
  uint32_t get_ir() const { return ir; }

 private:
  void capture_dr();
  void update_dr();

  debug_module_t* dm;
  unsigned required_rti_cycles;
  bool tck = false;
  bool tms = false;
  bool tdi = false;
  bool _tdo = false;
  uint32_t ir;
  const unsigned ir_length = 5;
  uint64_t dr = 0;
  unsigned dr_length = 0;
  const unsigned abits = 6;
  uint32_t dtmcontrol;
  uint64_t dmi = 0;
  uint32_t bypass = 0;
  unsigned rti_remaining = 0;
  bool busy_stuck = false;
  jtag_state_t _state = TEST_LOGIC_RESET;
};
