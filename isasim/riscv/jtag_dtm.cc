// The JTAG debug transport's TAP controller and data registers.
#include "riscv/jtag_dtm.h"

#include "riscv/debug_module.h"

namespace {

// Next state for TMS 0 and TMS 1, in state order.
constexpr jtag_dtm_t::jtag_state_t next_state[16][2] = {
    {jtag_dtm_t::RUN_TEST_IDLE, jtag_dtm_t::TEST_LOGIC_RESET},  // TEST_LOGIC_RESET
    {jtag_dtm_t::RUN_TEST_IDLE, jtag_dtm_t::SELECT_DR_SCAN},    // RUN_TEST_IDLE
    {jtag_dtm_t::CAPTURE_DR, jtag_dtm_t::SELECT_IR_SCAN},       // SELECT_DR_SCAN
    {jtag_dtm_t::SHIFT_DR, jtag_dtm_t::EXIT1_DR},               // CAPTURE_DR
    {jtag_dtm_t::SHIFT_DR, jtag_dtm_t::EXIT1_DR},               // SHIFT_DR
    {jtag_dtm_t::PAUSE_DR, jtag_dtm_t::UPDATE_DR},              // EXIT1_DR
    {jtag_dtm_t::PAUSE_DR, jtag_dtm_t::EXIT2_DR},               // PAUSE_DR
    {jtag_dtm_t::SHIFT_DR, jtag_dtm_t::UPDATE_DR},              // EXIT2_DR
    {jtag_dtm_t::RUN_TEST_IDLE, jtag_dtm_t::SELECT_DR_SCAN},    // UPDATE_DR
    {jtag_dtm_t::CAPTURE_IR, jtag_dtm_t::TEST_LOGIC_RESET},     // SELECT_IR_SCAN
    {jtag_dtm_t::SHIFT_IR, jtag_dtm_t::EXIT1_IR},               // CAPTURE_IR
    {jtag_dtm_t::SHIFT_IR, jtag_dtm_t::EXIT1_IR},               // SHIFT_IR
    {jtag_dtm_t::PAUSE_IR, jtag_dtm_t::UPDATE_IR},              // EXIT1_IR
    {jtag_dtm_t::PAUSE_IR, jtag_dtm_t::EXIT2_IR},               // PAUSE_IR
    {jtag_dtm_t::SHIFT_IR, jtag_dtm_t::UPDATE_IR},              // EXIT2_IR
    {jtag_dtm_t::RUN_TEST_IDLE, jtag_dtm_t::SELECT_DR_SCAN},    // UPDATE_IR
};

// dtmcontrol: version 1 (0.13), abits, idle 0, dmistat 0.
constexpr uint32_t dtmcontrol_value(unsigned abits) { return 1 | (abits << 4); }

}  // namespace

// Because abits is declared before dtmcontrol, dtmcontrol_value receives 6 and dtmcontrol reads 1
// | 6 << 4 = 0x61. ir starts as IR_IDCODE, so a DR scan right after construction reads IDCODE.
jtag_dtm_t::jtag_dtm_t(debug_module_t* dm, unsigned required_rti_cycles)
    : dm(dm), required_rti_cycles(required_rti_cycles), ir(IR_IDCODE),
      dtmcontrol(dtmcontrol_value(abits)) {}

// Puts the TAP in Test-Logic-Reset and clears the sticky busy flag, the pending Run-Test/Idle
// count and the last DMI result. The next set_pins call that is not a rising edge then reloads ir
// with IR_IDCODE. update_dr also calls this when a dtmcontrol write sets bit 17.
void jtag_dtm_t::reset() {
  _state = TEST_LOGIC_RESET;
  busy_stuck = false;
  rti_remaining = 0;
  dmi = 0;
}

// A rising TCK edge shifts and then moves the state. Any other call, whether a falling edge or a
// repeated level, runs the current state's action. So two calls at the same level repeat a
// capture, an update or a Run-Test/Idle count.
void jtag_dtm_t::set_pins(bool new_tck, bool new_tms, bool new_tdi) {
  // The shift uses the state before the move, so the bit clocked in on the edge that leaves Shift
  // with TMS 1 still enters. ir takes TDI at bit 4: ir 0b00001 with TDI 1 becomes 0b10000.
  if (!tck && new_tck) {
    // Rising edge: shift, then move.
    if (_state == SHIFT_IR)
      ir = (uint32_t(new_tdi) << (ir_length - 1)) | (ir >> 1);
    else if (_state == SHIFT_DR && dr_length > 0)  // nothing captured yet: nothing to shift
      dr = (uint64_t(new_tdi) << (dr_length - 1)) | (dr >> 1);
    _state = next_state[_state][new_tms];
  } else {
    switch (_state) {
      case TEST_LOGIC_RESET: ir = IR_IDCODE; break;
      case RUN_TEST_IDLE:
        // Each call in this state counts down the wait that a DMI update imposes before the next
        // DMI capture succeeds, and gives the debug module a step.
        if (rti_remaining > 0) rti_remaining--;
        dm->run_test_idle();
        break;
      case CAPTURE_DR: capture_dr(); break;
      // TDO shows bit 0 before the rising edge that shifts it out.
      case SHIFT_DR: _tdo = dr & 1; break;
      case UPDATE_DR: update_dr(); break;
      case SHIFT_IR: _tdo = ir & 1; break;
      default: break;
    }
  }
  // Stored last, so the next call compares against these levels to detect a rising edge.
  tck = new_tck;
  tms = new_tms;
  tdi = new_tdi;
}

// Loads the data register that ir selects and sets the width that the Shift-DR step uses.
void jtag_dtm_t::capture_dr() {
  switch (ir) {
    case IR_IDCODE:
      dr = IDCODE;
      dr_length = 32;
      break;
    case IR_DTMCONTROL:
      dr = dtmcontrol;
      dr_length = 32;
      break;
    case IR_DMI:
      // A DMI capture taken before required_rti_cycles Run-Test/Idle calls have passed since the
      // last DMI update reads busy. It also latches busy_stuck, so later captures read busy until
      // a dtmcontrol write with bit 16 clears it.
      if (rti_remaining > 0 || busy_stuck) {
        dr = DMI_OP_STATUS_BUSY;
        busy_stuck = true;
      } else {
        dr = dmi;
      }
      // With abits 6 the DMI register is 40 bits wide: op in bits 1..0, data in bits 33..2 and the
      // address from bit 34 up.
      dr_length = abits + 34;
      break;
    case IR_BYPASS:
    default:  // any other instruction acts as BYPASS
      dr = bypass;
      dr_length = 1;
      break;
  }
}

void jtag_dtm_t::update_dr() {
  switch (ir) {
    case IR_DTMCONTROL:
      // Bit 16 only clears sticky busy. Bit 17 resets the whole transport, busy included.
      if (dr & (1u << 16)) busy_stuck = false;
      if (dr & (1u << 17)) reset();
      break;
    case IR_DMI: {
      // While busy is stuck the request is dropped and dmi keeps the previous result.
      if (busy_stuck) break;
      const uint64_t op = dr & 3;
      // Example: a write of 1 to address 0x10 arrives as (0x10 << 34) | (1 << 2) | 2.
      const unsigned address = unsigned((dr >> 34) & ((uint64_t(1) << abits) - 1));
      const uint32_t data = uint32_t(dr >> 2);
      dmi = dr;
      if (op == DMI_OP_READ) {
        uint32_t value;
        // A successful read returns the address, the value and status 0. A failed read keeps the
        // request's address and data and sets status 2.
        if (dm->dmi_read(address, &value))
          dmi = (uint64_t(address) << 34) | (uint64_t(value) << 2) | DMI_OP_STATUS_SUCCESS;
        else
          dmi = (dmi & ~uint64_t(3)) | DMI_OP_STATUS_FAILED;
      } else if (op == DMI_OP_WRITE) {
        dmi = (dmi & ~uint64_t(3)) |
              (dm->dmi_write(address, data) ? DMI_OP_STATUS_SUCCESS : DMI_OP_STATUS_FAILED);
      } else {
        // A no-op keeps the request's fields and reports the success status 0.
        dmi &= ~uint64_t(3);
      }
      // Every DMI update that is not dropped restarts the Run-Test/Idle wait, whatever its op.
      rti_remaining = required_rti_cycles;
      break;
    }
    case IR_BYPASS:
    default:  // any other instruction acts as BYPASS
      // The value shifted through BYPASS or through an unknown instruction is kept and returned by
      // the next capture.
      bypass = uint32_t(dr);
      break;
  }
}
