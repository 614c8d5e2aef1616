// 16550A-compatible UART: transmitted bytes go to the console, console input
// becomes received bytes, the interrupt line goes to the interrupt
// controller.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "frontend/term.h"
#include "riscv/dts.h"
#include "riscv/platform.h"

namespace {

// Register indices.
enum : unsigned {
  UART_RX = 0,   // in: receive buffer (DLAB = 0)
  UART_TX = 0,   // out: transmit buffer (DLAB = 0)
  UART_DLL = 0,  // divisor latch low (DLAB = 1)
  UART_IER = 1,  // interrupt enable (DLAB = 0)
  UART_DLM = 1,  // divisor latch high (DLAB = 1)
  UART_IIR = 2,  // in: interrupt identification
  UART_FCR = 2,  // out: FIFO control
  UART_LCR = 3,
  UART_MCR = 4,
  UART_LSR = 5,
  UART_MSR = 6,
  UART_SCR = 7,
};

// Only bits 0 to 3 of a written IER value are kept (UART_IER_MASK); RDI and THRI are the two that
// update_interrupt acts on.
constexpr uint8_t UART_IER_RDI = 0x01;   // received data available
constexpr uint8_t UART_IER_THRI = 0x02;  // transmitter holding register empty
constexpr uint8_t UART_IER_MASK = 0x0f;

// iir holds NO_INT when update_interrupt finds nothing, otherwise the OR of the THRI and RDI bits;
// every IIR load also ORs in FIFO_ENABLED.
constexpr uint8_t UART_IIR_NO_INT = 0x01;
constexpr uint8_t UART_IIR_THRI = 0x02;
constexpr uint8_t UART_IIR_RDI = 0x04;
constexpr uint8_t UART_IIR_FIFO_ENABLED = 0xc0;

// The two clear bits are one-shot: the next update_interrupt acts on them and removes them from
// fcr; ENABLE_FIFO gates console polling in tick.
constexpr uint8_t UART_FCR_ENABLE_FIFO = 0x01;
constexpr uint8_t UART_FCR_CLEAR_RCVR = 0x02;
constexpr uint8_t UART_FCR_CLEAR_XMIT = 0x04;

constexpr uint8_t UART_LCR_DLAB = 0x80;
constexpr uint8_t UART_MCR_LOOP = 0x10;

// DR is set while rx_queue has bytes; while BI is set, the next rx_byte clears it and returns 0
// without popping.
constexpr uint8_t UART_LSR_DR = 0x01;
constexpr uint8_t UART_LSR_BI = 0x10;
constexpr uint8_t UART_LSR_THRE = 0x20;
constexpr uint8_t UART_LSR_TEMT = 0x40;

// Ticks after an empty console poll before the next one.
constexpr int32_t RX_BACKOFF_TICKS = 16;

}  // namespace

// The register state starts from the class's field initializers, for example lsr 0x60 = THRE |
// TEMT.
ns16550_t::ns16550_t(abstract_interrupt_controller_t* intctrl, uint32_t interrupt_id,
                     uint32_t reg_shift, uint32_t reg_io_width)
    : intctrl(intctrl), interrupt_id(interrupt_id), reg_shift(reg_shift),
      reg_io_width(reg_io_width) {}

// FIFO clear requests are applied first, then iir and the line level are recomputed; with ier 0x03
// and lsr 0x61, interrupts = RDI | THRI = 0x06, so iir = 0x06 and the line goes to level 1.
void ns16550_t::update_interrupt() {
  if (fcr & UART_FCR_CLEAR_RCVR) {
    fcr &= ~UART_FCR_CLEAR_RCVR;
    rx_queue.clear();
    lsr &= ~UART_LSR_DR;
  }
  if (fcr & UART_FCR_CLEAR_XMIT) {
    fcr &= ~UART_FCR_CLEAR_XMIT;
    lsr |= UART_LSR_TEMT | UART_LSR_THRE;
  }

  uint8_t interrupts = 0;
  if ((ier & UART_IER_RDI) && (lsr & UART_LSR_DR)) interrupts |= UART_IIR_RDI;
  if ((ier & UART_IER_THRI) && (lsr & UART_LSR_TEMT)) interrupts |= UART_IIR_THRI;

  if (!interrupts) {
    iir = UART_IIR_NO_INT;
    intctrl->set_interrupt_level(interrupt_id, 0);
  } else {
    iir = interrupts;
    intctrl->set_interrupt_level(interrupt_id, 1);
  }

  // With THRI disabled, the transmitter is marked empty, so enabling THRI later raises the
  // interrupt on that same update.
  if (!(ier & UART_IER_THRI)) lsr |= UART_LSR_TEMT | UART_LSR_THRE;
}

// An empty queue gives 0 and clears DR, a pending break gives 0 and leaves the queue alone, and
// otherwise the front byte is popped; the interrupt is always recomputed, so RDI drops with the
// last byte.
uint8_t ns16550_t::rx_byte() {
  uint8_t ret = 0;
  if (rx_queue.empty()) {
    lsr &= ~UART_LSR_DR;
  } else if (lsr & UART_LSR_BI) {
    lsr &= ~UART_LSR_BI;
  } else {
    ret = rx_queue.front();
    rx_queue.pop_front();
    if (rx_queue.empty()) lsr &= ~UART_LSR_DR;
  }
  update_interrupt();
  return ret;
}

// There is no transmit queue: the byte goes straight to the console, so the holding register reads
// empty again at once.
void ns16550_t::tx_byte(uint8_t val) {
  lsr |= UART_LSR_TEMT | UART_LSR_THRE;
  canonical_terminal_t::write(char(val));
}

// With reg_shift 2, offset 0x14 gives (0x14 >> 2) & 7 = 5, which is LSR; offsets past the eighth
// register wrap into 0 to 7.
unsigned ns16550_t::reg_index(reg_t addr) const {
  // A shift past the offset's width leaves index 0.
  return reg_shift < 64 ? (addr >> reg_shift) & 7 : 0;
}

bool ns16550_t::load(reg_t addr, size_t len, uint8_t* bytes) {
  // addr is tested before WINDOW - addr is formed, so that subtraction cannot wrap; a rejected
  // access returns false and leaves every register untouched.
  if (addr > WINDOW || len > WINDOW - addr || len != reg_io_width || len == 0) return false;
  // Registers are one byte; the rest of a wider access reads as zero.
  memset(bytes, 0, len);
  switch (reg_index(addr)) {
    case UART_RX:
      // With DLAB set, RX reads the divisor and consumes no byte, but update_interrupt still runs
      // and applies any pending FIFO clears.
      bytes[0] = (lcr & UART_LCR_DLAB) ? dll : rx_byte();
      if (lcr & UART_LCR_DLAB) update_interrupt();
      break;
    case UART_IER: bytes[0] = (lcr & UART_LCR_DLAB) ? dlm : ier; break;
    case UART_IIR: bytes[0] = iir | UART_IIR_FIFO_ENABLED; break;
    case UART_LCR: bytes[0] = lcr; break;
    case UART_MCR: bytes[0] = mcr; break;
    case UART_LSR: bytes[0] = lsr; break;
    case UART_MSR: bytes[0] = msr; break;
    case UART_SCR: bytes[0] = scr; break;
  }
  return true;
}

bool ns16550_t::store(reg_t addr, size_t len, const uint8_t* bytes) {
  if (addr > WINDOW || len > WINDOW - addr || len != reg_io_width || len == 0) return false;
  // Only bytes[0] is used; the upper bytes of a wider access are ignored.
  const uint8_t val = bytes[0];
  switch (reg_index(addr)) {
    case UART_TX:
      if (lcr & UART_LCR_DLAB) {
        dll = val;
      } else if (mcr & UART_MCR_LOOP) {
        // In loopback, transmitted bytes enter the receive queue instead of the console and are
        // dropped once QUEUE_SIZE (64) bytes wait.
        if (rx_queue.size() < QUEUE_SIZE) {
          rx_queue.push_back(val);
          lsr |= UART_LSR_DR;
        }
      } else {
        tx_byte(val);
      }
      update_interrupt();
      break;
    case UART_IER:
      if (lcr & UART_LCR_DLAB)
        dlm = val;
      else
        ier = val & UART_IER_MASK;
      update_interrupt();
      break;
    case UART_FCR:
      fcr = val;
      update_interrupt();
      break;
    case UART_LCR:
      lcr = val;
      update_interrupt();
      break;
    case UART_MCR:
      mcr = val;
      update_interrupt();
      break;
    // Writes to LSR and MSR are ignored but still succeed; SCR is stored without recomputing the
    // interrupt.
    case UART_LSR:
    case UART_MSR: break;
    case UART_SCR: scr = val; break;
  }
  return true;
}

void ns16550_t::tick(reg_t) {
  if (!(fcr & UART_FCR_ENABLE_FIFO) || (mcr & UART_MCR_LOOP) || rx_queue.size() >= QUEUE_SIZE)
    return;
  // An empty poll sets the counter to 1, and it then climbs by one per tick; once it reaches 16
  // the next tick polls again, so polling resumes on the 16th tick after the empty poll.
  if (backoff_counter > 0 && backoff_counter < RX_BACKOFF_TICKS) {
    backoff_counter++;
    return;
  }
  const int ch = canonical_terminal_t::read();
  if (ch < 0) {
    backoff_counter = 1;
    return;
  }
  // A received byte resets the backoff, so the console is read every tick while it has input.
  backoff_counter = 0;
  rx_queue.push_back(uint8_t(ch));
  lsr |= UART_LSR_DR;
  update_interrupt();
}

// ---- factory ---------------------------------------------------------------------

ns16550_factory_t::ns16550_factory_t() { register_mmio_device_factory("ns16550", this); }

// A non-zero result from the parser yields no device; a UART without an interrupt controller is
// fatal.
abstract_device_t* ns16550_factory_t::parse_from_fdt(const void* fdt, const sim_t* sim, reg_t* base,
                                                     const std::vector<std::string>&) const {
  uint32_t reg_shift, reg_io_width, irq;
  if (fdt_parse_ns16550(fdt, base, &reg_shift, &reg_io_width, &irq, "ns16550a") != 0)
    return nullptr;
  abstract_interrupt_controller_t* intctrl = sim_intctrl(sim);
  if (!intctrl) {
    fprintf(stderr, "Invalid device tree: the ns16550a UART has no PLIC to take its interrupt\n");
    exit(1);
  }
  return new ns16550_t(intctrl, irq, reg_shift, reg_io_width);
}

std::string ns16550_factory_t::generate_dts(const sim_t*, const std::vector<std::string>&) const {
  std::ostringstream s;
  // Each reg value is split into high and low 32-bit cells: the base 0x10000000 prints as 0x0
  // 0x10000000 and the size as 0x0 0x100; reg-shift 0 and reg-io-width 1 match byte-wide
  // registers.
  s << std::hex << "    SERIAL0: ns16550@" << NS16550_BASE << " {\n"
    << "      compatible = \"ns16550a\";\n"
    << "      clock-frequency = <10000000>;\n"
    << "      interrupt-parent = <&PLIC>;\n"
    << "      interrupts = <1>;\n"
    << "      reg = <0x" << (NS16550_BASE >> 32) << " 0x" << (NS16550_BASE & 0xffffffff) << " 0x"
    << (NS16550_SIZE >> 32) << " 0x" << (NS16550_SIZE & 0xffffffff) << ">;\n"
    << "      reg-shift = <0x0>;\n"
    << "      reg-io-width = <0x1>;\n"
    << "    };\n";
  return s.str();
}

// Constructing the factory at load time registers it under "ns16550".
const device_factory_t* ns16550_factory = new ns16550_factory_t();
