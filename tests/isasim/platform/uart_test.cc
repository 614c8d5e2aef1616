// 16550 UART through the bus: register reset values, the divisor latch,
// transmit to the console, console and loopback receive, FIFO resets and
// the interrupt line.
#include <gtest/gtest.h>

#include "platform_fixture.h"
#include "riscv/devices.h"
#include "riscv/dts.h"
#include "isa_bits.h"

namespace {

using namespace isa_bits;

enum { RBR = 0, IER = 1, IIR = 2, FCR = 2, LCR = 3, MCR = 4, LSR = 5, MSR = 6, SCR = 7 };
constexpr uint32_t IRQ = 3;

struct UartTest : ::testing::Test {
  UartTest() : uart(&intc, IRQ, 0, 1) { bus.add_device(NS16550_BASE, &uart); }
  uint8_t rd(unsigned reg) {
    bool ok;
    const uint8_t v = uint8_t(load_le(bus, NS16550_BASE + reg, 1, &ok));
    EXPECT_TRUE(ok);
    return v;
  }
  void wr(unsigned reg, uint8_t v) { EXPECT_TRUE(store_le(bus, NS16550_BASE + reg, 1, v)); }

  recording_intctrl_t intc;
  ns16550_t uart;
  bus_t bus;
};

TEST_F(UartTest, ResetValues) {
  EXPECT_EQ(rd(LSR), 0x60);
  EXPECT_EQ(rd(IIR), 0xc1);
  EXPECT_EQ(rd(MSR), 0xb0);
  EXPECT_EQ(rd(MCR), 0x08);
  EXPECT_EQ(rd(IER), 0x00);
  wr(LCR, 0x80);
  EXPECT_EQ(rd(RBR), 0x0c);  // DLL
}

TEST_F(UartTest, DivisorLatchThenTransmit) {
  console_pipes_t console;
  wr(LCR, 0x83);
  wr(RBR, 0x01);
  wr(IER, 0x00);
  EXPECT_EQ(rd(RBR), 0x01);
  EXPECT_EQ(rd(IER), 0x00);  // DLM
  EXPECT_EQ(console.printed(), "");
  wr(LCR, 0x03);
  EXPECT_EQ(rd(IER), 0x00);  // IER again
  wr(RBR, 'A');
  wr(RBR, 'b');
  EXPECT_EQ(console.printed(), "Ab");
  EXPECT_EQ(rd(LSR) & 0x60, 0x60);
  wr(SCR, 0x5a);
  EXPECT_EQ(rd(SCR), 0x5a);
  wr(LSR, 0x00);  // read-only
  EXPECT_EQ(rd(LSR), 0x60);
}

TEST_F(UartTest, TransmitterEmptyInterrupt) {
  wr(IER, 0x02);
  EXPECT_EQ(intc.level(IRQ), 1);
  EXPECT_EQ(rd(IIR), 0xc2);
  EXPECT_EQ(rd(IIR), 0xc2);  // reading IIR does not clear it
  wr(IER, 0x00);
  EXPECT_EQ(intc.level(IRQ), 0);
  EXPECT_EQ(rd(IIR), 0xc1);
  wr(IER, 0xf3);
  EXPECT_EQ(rd(IER), 0x03);
}

TEST_F(UartTest, LoopbackReceive) {
  wr(MCR, 0x18);
  wr(IER, 0x01);
  EXPECT_EQ(intc.level(IRQ), 0);
  wr(RBR, 0x55);
  EXPECT_EQ(rd(LSR) & 0x01, 0x01);
  EXPECT_EQ(intc.level(IRQ), 1);
  EXPECT_EQ(rd(IIR), 0xc4);
  EXPECT_EQ(rd(RBR), 0x55);
  EXPECT_EQ(rd(LSR) & 0x01, 0x00);
  EXPECT_EQ(intc.level(IRQ), 0);
  EXPECT_EQ(rd(RBR), 0x00);  // empty queue
}

TEST_F(UartTest, LoopbackQueueHoldsSixtyFourBytes) {
  wr(MCR, 0x18);
  for (int i = 0; i < 65; i++) wr(RBR, uint8_t(i + 1));
  for (int i = 0; i < 64; i++) EXPECT_EQ(rd(RBR), i + 1);
  EXPECT_EQ(rd(LSR) & 0x01, 0x00);  // the 65th was dropped
}

TEST_F(UartTest, FifoResetEmptiesTheQueueAndKeepsTheFifoOn) {
  console_pipes_t console;
  wr(MCR, 0x18);
  wr(RBR, 1);
  wr(RBR, 2);
  wr(FCR, 0x07);
  EXPECT_EQ(rd(LSR) & 0x01, 0x00);
  EXPECT_EQ(rd(RBR), 0x00);
  // Only the enable bit is left: console input is taken.
  wr(MCR, 0x08);
  console.type("x");
  uart.tick(1);
  EXPECT_EQ(rd(LSR) & 0x01, 0x01);
  EXPECT_EQ(rd(RBR), 'x');
}

TEST_F(UartTest, ConsoleInputAndBackoff) {
  console_pipes_t console;
  uart.tick(1);  // FIFO disabled: nothing is read
  console.type("q");
  uart.tick(1);
  EXPECT_EQ(rd(LSR) & 0x01, 0x00);
  wr(FCR, 0x01);
  wr(IER, 0x01);
  uart.tick(1);
  EXPECT_EQ(intc.level(IRQ), 1);
  EXPECT_EQ(rd(IIR), 0xc4);
  EXPECT_EQ(rd(RBR), 'q');
  EXPECT_EQ(intc.level(IRQ), 0);

  uart.tick(1);  // empty poll: the next 15 ticks do not ask
  console.type("r");
  for (int i = 0; i < 15; i++) uart.tick(1);
  EXPECT_EQ(rd(LSR) & 0x01, 0x00);
  uart.tick(1);
  EXPECT_EQ(rd(LSR) & 0x01, 0x01);
  EXPECT_EQ(rd(RBR), 'r');
  // While bytes keep arriving every tick asks.
  console.type("st");
  uart.tick(1);
  uart.tick(1);
  EXPECT_EQ(rd(RBR), 's');
  EXPECT_EQ(rd(RBR), 't');
}

TEST(UartWidth, ShiftAndWidth) {
  recording_intctrl_t intc;
  ns16550_t uart(&intc, 1, 2, 4);
  uint8_t b[4] = {0xee, 0xee, 0xee, 0xee};
  EXPECT_FALSE(uart.load(0x14, 1, b));
  ASSERT_TRUE(uart.load(0x14, 4, b));  // LSR at index 5
  EXPECT_EQ(b[0], 0x60);
  EXPECT_EQ(b[1], 0);  // the bytes past the register read as zero
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 0);
  EXPECT_FALSE(uart.load(0x1000 - 2, 4, b));
  EXPECT_TRUE(uart.load(0x1000 - 4, 4, b));
  EXPECT_FALSE(uart.store(0x0, 2, b));
}

// UART, PLIC and CLINT as the factories build them from the generated tree,
// on one bus: a received byte reaches the hart as a machine external
// interrupt.
TEST(PlatformDevices, UartInterruptReachesTheHart) {
  platform_t p({{0}});
  const sim_t* sim = p.sim.as_sim();
  const std::string nodes = clint_factory->generate_dts(sim, {}) + plic_factory->generate_dts(sim, {}) +
                            ns16550_factory->generate_dts(sim, {});
  mem_t ram(0x1000);
  const std::string blob = dts_to_dtb(make_dts(100, 1000000000, &p.cfg, {{0x80000000, &ram}}, nodes));
  bus_t bus;
  std::vector<std::unique_ptr<abstract_device_t>> devices;
  for (const device_factory_t* f : {clint_factory, plic_factory, ns16550_factory}) {
    reg_t base;
    devices.emplace_back(f->parse_from_fdt(blob.data(), p.sim.as_sim(), &base, {}));
    ASSERT_NE(devices.back(), nullptr);
    bus.add_device(base, devices.back().get());
    if (f == plic_factory) p.sim.intctrl = static_cast<plic_t*>(devices.back().get());
  }
  ASSERT_TRUE(store_le(bus, PLIC_BASE + 4 * 1, 4, 1));
  ASSERT_TRUE(store_le(bus, PLIC_BASE + 0x2000, 4, 1u << 1));
  ASSERT_TRUE(store_le(bus, NS16550_BASE + 4, 1, 0x18));  // loopback
  ASSERT_TRUE(store_le(bus, NS16550_BASE + 1, 1, 0x01));
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);
  ASSERT_TRUE(store_le(bus, NS16550_BASE, 1, 'z'));
  EXPECT_TRUE(p.mip(0) & MIP_MEIP);
  EXPECT_EQ(load_le(bus, PLIC_BASE + 0x200004, 4), 1u);
  EXPECT_EQ(load_le(bus, NS16550_BASE, 1), uint64_t('z'));
  ASSERT_TRUE(store_le(bus, PLIC_BASE + 0x200004, 4, 1));
  EXPECT_FALSE(p.mip(0) & MIP_MEIP);  // the line dropped with the read
  // The CLINT on the same bus.
  ASSERT_TRUE(store_le(bus, CLINT_BASE, 4, 1));
  EXPECT_TRUE(p.mip(0) & MIP_MSIP);
}

}  // namespace
