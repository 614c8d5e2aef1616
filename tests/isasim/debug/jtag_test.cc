// The JTAG transport's TAP state machine and registers, and the
// remote-bitbang server driven by a loopback client in the same thread
// (every wait is bounded by a poll timeout).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "debug_fixture.h"
#include "riscv/jtag_dtm.h"
#include "riscv/remote_bitbang.h"

namespace {

using S = jtag_dtm_t::jtag_state_t;

// One TCK cycle: low, then the rising edge.
void clock(jtag_dtm_t& tap, bool tms, bool tdi = false) {
  tap.set_pins(false, tms, tdi);
  tap.set_pins(true, tms, tdi);
}

// Each walk starts in TEST_LOGIC_RESET; every step gives TMS and the state
// the IEEE 1149.1 diagram reaches.  Together they take all 32 edges.
struct walk_step_t {
  bool tms;
  S state;
};

TEST(JtagTap, StateDiagram) {
  const std::vector<std::vector<walk_step_t>> walks = {
      {{1, S::TEST_LOGIC_RESET}, {0, S::RUN_TEST_IDLE},  {0, S::RUN_TEST_IDLE}, {1, S::SELECT_DR_SCAN},
       {0, S::CAPTURE_DR},       {1, S::EXIT1_DR},       {0, S::PAUSE_DR},      {0, S::PAUSE_DR},
       {1, S::EXIT2_DR},         {0, S::SHIFT_DR},       {0, S::SHIFT_DR},      {1, S::EXIT1_DR},
       {1, S::UPDATE_DR},        {1, S::SELECT_DR_SCAN}, {1, S::SELECT_IR_SCAN}, {0, S::CAPTURE_IR},
       {1, S::EXIT1_IR},         {0, S::PAUSE_IR},       {0, S::PAUSE_IR},      {1, S::EXIT2_IR},
       {0, S::SHIFT_IR},         {0, S::SHIFT_IR},       {1, S::EXIT1_IR},      {1, S::UPDATE_IR},
       {0, S::RUN_TEST_IDLE},    {1, S::SELECT_DR_SCAN}, {1, S::SELECT_IR_SCAN}, {1, S::TEST_LOGIC_RESET}},
      {{0, S::RUN_TEST_IDLE},  {1, S::SELECT_DR_SCAN}, {0, S::CAPTURE_DR},  {0, S::SHIFT_DR},
       {1, S::EXIT1_DR},       {0, S::PAUSE_DR},       {1, S::EXIT2_DR},    {1, S::UPDATE_DR},
       {0, S::RUN_TEST_IDLE},  {1, S::SELECT_DR_SCAN}, {1, S::SELECT_IR_SCAN}, {0, S::CAPTURE_IR},
       {0, S::SHIFT_IR},       {1, S::EXIT1_IR},       {0, S::PAUSE_IR},    {1, S::EXIT2_IR},
       {1, S::UPDATE_IR},      {1, S::SELECT_DR_SCAN}, {0, S::CAPTURE_DR},  {1, S::EXIT1_DR},
       {1, S::UPDATE_DR},      {0, S::RUN_TEST_IDLE}},
  };
  debug_hart_t h;
  debug_module_config_t c;
  h.add_debug_module(c);
  for (const auto& walk : walks) {
    jtag_dtm_t tap(h.dm.get(), 0);
    for (unsigned i = 0; i < walk.size(); i++) {
      clock(tap, walk[i].tms);
      ASSERT_EQ(tap.state(), walk[i].state) << "step " << i;
    }
  }
}

// A small debugger over the TAP's pins: IR and DR scans from
// RUN_TEST_IDLE back to RUN_TEST_IDLE, least significant bit first.
struct jtag_driver_t {
  explicit jtag_driver_t(std::function<void(bool, bool, bool)> pins, std::function<bool()> tdo)
      : pins(std::move(pins)), tdo(std::move(tdo)) {}

  void cycle(bool tms, bool tdi = false) {
    pins(false, tms, tdi);
    pins(true, tms, tdi);
  }
  uint64_t shift(uint64_t value, unsigned length) {
    uint64_t out = 0;
    for (unsigned i = 0; i < length; i++) {
      const bool last = i + 1 == length;
      pins(false, false, false);  // shift state acts on the low phase: TDO
      out |= uint64_t(tdo()) << i;
      pins(true, last, (value >> i) & 1);
    }
    return out;
  }
  void reset() {
    for (int i = 0; i < 6; i++) cycle(true);
    cycle(false);
  }
  void ir(uint32_t value) {
    cycle(true);   // SELECT_DR_SCAN
    cycle(true);   // SELECT_IR_SCAN
    cycle(false);  // CAPTURE_IR
    cycle(false);  // SHIFT_IR
    shift(value, 5);
    cycle(true);   // UPDATE_IR
    cycle(false);  // RUN_TEST_IDLE
  }
  uint64_t dr(uint64_t value, unsigned length) {
    cycle(true);   // SELECT_DR_SCAN
    cycle(false);  // CAPTURE_DR
    pins(false, false, false);  // capture acts on the low phase
    pins(true, false, false);   // SHIFT_DR
    const uint64_t out = shift(value, length);
    cycle(true);   // UPDATE_DR
    pins(false, false, false);  // update acts on the low phase
    pins(true, false, false);   // RUN_TEST_IDLE
    return out;
  }
  void idle(int n) {
    for (int i = 0; i < n; i++) cycle(false);
  }
  // One DMI operation and its result (captured by the following scan).
  uint64_t dmi(uint64_t op, unsigned address, uint32_t data) {
    dr((uint64_t(address) << 34) | (uint64_t(data) << 2) | op, 40);
    idle(2);
    return dr(0, 40);
  }

  std::function<void(bool, bool, bool)> pins;
  std::function<bool()> tdo;
};

struct tap_t {
  explicit tap_t(unsigned rti = 0) : tap(with_module(h), rti) {}
  static debug_module_t* with_module(debug_hart_t& h) {
    h.add_debug_module(debug_module_config_t{});
    return h.dm.get();
  }
  jtag_driver_t driver() {
    return jtag_driver_t([this](bool c, bool m, bool d) { tap.set_pins(c, m, d); }, [this] { return tap.tdo(); });
  }
  debug_hart_t h;
  jtag_dtm_t tap;
};

TEST(JtagTap, IdcodeDtmcontrolAndDmi) {
  tap_t t;
  jtag_driver_t d = t.driver();
  d.reset();
  EXPECT_EQ(t.tap.get_ir(), jtag_dtm_t::IR_IDCODE);
  EXPECT_EQ(d.dr(0, 32), 0xdeadbeefu);
  d.ir(0x10);
  EXPECT_EQ(d.dr(0, 32), 0x61u);
  d.ir(0x11);
  // Write dmcontrol.dmactive, read it back.
  EXPECT_EQ(d.dmi(2, 0x10, 1) & 3, 0u);
  const uint64_t r = d.dmi(1, 0x10, 0);
  EXPECT_EQ(r & 3, 0u);
  EXPECT_EQ((r >> 2) & 0xffffffff, 1u);
  EXPECT_EQ(r >> 34, 0x10u);
  // An unimplemented register: failed, address and data as written.
  const uint64_t bad = d.dmi(1, 0x13, 0xabc);
  EXPECT_EQ(bad & 3, 2u);
  EXPECT_EQ(bad >> 2, (uint64_t(0x13) << 32) | 0xabc);
}

TEST(JtagTap, BusyStaysUntilDmireset) {
  tap_t t(5);
  jtag_driver_t d = t.driver();
  d.reset();
  d.ir(0x11);
  d.dr((uint64_t(0x10) << 34) | (1 << 2) | 2, 40);  // write dmcontrol: 5 cycles busy
  EXPECT_EQ(d.dr(0, 40) & 3, 3u);                  // captured too early
  d.idle(10);
  EXPECT_EQ(d.dr((uint64_t(0x04) << 34) | (7 << 2) | 2, 40) & 3, 3u);  // stuck, write ignored
  d.idle(10);
  uint32_t data0 = 1;
  ASSERT_TRUE(t.h.dm->dmi_read(0x04, &data0));
  EXPECT_EQ(data0, 0u);
  d.ir(0x10);
  d.dr(1u << 16, 32);  // dmireset
  d.ir(0x11);
  d.idle(10);
  EXPECT_NE(d.dr(0, 40) & 3, 3u);
}

TEST(JtagTap, UnknownInstructionActsAsBypass) {
  tap_t t;
  jtag_driver_t d = t.driver();
  d.reset();
  d.ir(0x02);
  // One-bit register: what goes in comes out one scan later.
  d.dr(1, 1);
  EXPECT_EQ(d.dr(0, 1), 1u);
  EXPECT_EQ(d.dr(0, 1), 0u);
}

TEST(JtagTap, ShiftOnRisingEdgeTdoOnLowPhase) {
  tap_t t;
  jtag_driver_t d = t.driver();
  d.reset();
  d.cycle(true);
  d.cycle(false);
  t.tap.set_pins(false, false, false);  // capture IDCODE
  t.tap.set_pins(true, false, false);   // SHIFT_DR
  t.tap.set_pins(false, false, false);  // '0': TDO from bit 0
  EXPECT_TRUE(t.tap.tdo());             // 0xdeadbeef bit 0
  t.tap.set_pins(true, false, false);   // '4': shift
  t.tap.set_pins(false, false, false);
  EXPECT_TRUE(t.tap.tdo());  // bit 1
  t.tap.set_pins(true, false, false);
  t.tap.set_pins(false, false, false);
  EXPECT_TRUE(t.tap.tdo());  // bit 2
  t.tap.set_pins(true, false, false);
  t.tap.set_pins(false, false, false);
  EXPECT_TRUE(t.tap.tdo());  // bit 3
  t.tap.set_pins(true, false, false);
  t.tap.set_pins(false, false, false);
  EXPECT_FALSE(t.tap.tdo());  // bit 4 of 0xef
}

// ---- remote bitbang over loopback ----------------------------------------------------

int connect_client(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  return fd;
}

// Drives the server from the client side: each pin change is a byte; a
// TDO read is 'R', answered by the server at its next tick.
struct bitbang_session_t {
  bitbang_session_t(remote_bitbang_t& server, int fd, std::function<void()> between = {})
      : server(server), fd(fd), between(std::move(between)) {}

  void pins(bool c, bool m, bool d) { pending += char('0' + (c << 2) + (m << 1) + d); }
  bool tdo() {
    pending += 'R';
    flush();
    return answer();
  }
  // Sends the queued bytes and ticks the server until it has taken them.
  void flush() {
    if (pending.empty()) return;
    ASSERT_EQ(write(fd, pending.data(), pending.size()), ssize_t(pending.size()));
    pending.clear();
    for (int i = 0; i < 64; i++) {
      server.tick();
      if (between) between();
    }
  }
  bool answer() {
    pollfd p = {fd, POLLIN, 0};
    for (int i = 0; i < 200; i++) {
      if (poll(&p, 1, 10) == 1) {
        char c;
        EXPECT_EQ(read(fd, &c, 1), 1);
        return c == '1';
      }
      server.tick();
    }
    ADD_FAILURE() << "no answer from the server";
    return false;
  }
  jtag_driver_t driver() {
    return jtag_driver_t([this](bool c, bool m, bool d) { pins(c, m, d); }, [this] { return tdo(); });
  }

  remote_bitbang_t& server;
  int fd;
  std::function<void()> between;
  std::string pending;
};

TEST(RemoteBitbang, SessionHaltsReadsAndResumesAHart) {
  const auto start = std::chrono::steady_clock::now();
  debug_hart_t h;
  debug_module_config_t c;
  c.support_impebreak = false;
  h.add_debug_module(c);
  h.load_program("triggers");  // _start: j _start
  h.x(1) = 0x0badc0de12345678;
  jtag_dtm_t tap(h.dm.get(), 0);
  remote_bitbang_t server(0, &tap);
  ASSERT_NE(server.get_port(), 0);
  const int fd = connect_client(server.get_port());
  for (int i = 0; i < 100 && !server.has_client(); i++) server.tick();
  ASSERT_TRUE(server.has_client());

  // The hart runs between the server's ticks, as in the simulator's idle loop.
  bitbang_session_t s(server, fd, [&] { h.hart->step(1); });
  jtag_driver_t d = s.driver();
  d.reset();
  d.ir(0x11);
  auto dmi_read = [&](unsigned a) { return uint32_t(d.dmi(1, a, 0) >> 2); };
  d.dmi(2, 0x10, 1);                     // dmactive
  d.dmi(2, 0x10, 1 | (1u << 31));        // haltreq
  for (int i = 0; i < 20 && !(dmi_read(0x11) & (1u << 9)); i++) s.flush();
  ASSERT_TRUE(dmi_read(0x11) & (1u << 9)) << "allhalted";
  d.dmi(2, 0x10, 1);
  d.dmi(2, 0x17, (3u << 20) | (1u << 17) | 0x1001);  // read x1, 64 bits
  for (int i = 0; i < 20 && (dmi_read(0x16) & (1u << 12)); i++) d.idle(8);
  EXPECT_EQ(dmi_read(0x16), 0x02000002u);
  EXPECT_EQ(dmi_read(0x04), 0x12345678u);
  EXPECT_EQ(dmi_read(0x05), 0x0badc0deu);
  d.dmi(2, 0x10, 1 | (1u << 30));  // resumereq
  for (int i = 0; i < 20 && !(dmi_read(0x11) & (1u << 17)); i++) s.flush();
  EXPECT_TRUE(dmi_read(0x11) & (1u << 17)) << "allresumeack";
  EXPECT_FALSE(h.st().debug_mode);
  close(fd);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// The local address the kernel lists for a listening TCP port, as
// /proc/net/tcp writes it (hex, network order), or "" when none listens.
std::string listening_address(uint16_t port) {
  FILE* f = fopen("/proc/net/tcp", "r");
  if (!f) return "";
  char line[512];
  std::string found;
  while (fgets(line, sizeof line, f)) {
    char local[64];
    unsigned state = 0;
    if (sscanf(line, " %*d: %63s %*s %x", local, &state) != 2) continue;
    const std::string l(local);
    const size_t colon = l.find(':');
    if (colon == std::string::npos || state != 0x0a) continue;  // 0x0a: listening
    if (std::stoul(l.substr(colon + 1), nullptr, 16) == port) found = l.substr(0, colon);
  }
  fclose(f);
  return found;
}

TEST(RemoteBitbang, ListensOnLoopbackByDefault) {
  debug_hart_t h;
  h.add_debug_module(debug_module_config_t{});
  jtag_dtm_t tap(h.dm.get(), 0);
  remote_bitbang_t server(0, &tap);
  EXPECT_EQ(listening_address(server.get_port()), "0100007F");  // 127.0.0.1
}

TEST(RemoteBitbang, ClientThatStopsReadingIsDropped) {
  debug_hart_t h;
  h.add_debug_module(debug_module_config_t{});
  jtag_dtm_t tap(h.dm.get(), 0);
  remote_bitbang_t server(0, &tap);
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  int small = 4096;
  ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)), 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(server.get_port());
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  for (int i = 0; i < 100 && !server.has_client(); i++) server.tick();
  ASSERT_TRUE(server.has_client());
  // Ask for answers without ever reading them: once the answers can no
  // longer be sent, the server lets the client go instead of waiting.
  const std::string reads(64 * 1024, 'R');
  for (int i = 0; i < 400 && server.has_client(); i++) {
    if (write(fd, reads.data(), reads.size()) < 0) {
      EXPECT_TRUE(errno == EAGAIN || errno == EPIPE || errno == ECONNRESET);
    }
    server.tick();
  }
  EXPECT_FALSE(server.has_client());
  close(fd);
}

TEST(RemoteBitbang, AbruptDisconnectThenASecondClient) {
  debug_hart_t h;
  debug_module_config_t c;
  h.add_debug_module(c);
  jtag_dtm_t tap(h.dm.get(), 0);
  remote_bitbang_t server(0, &tap);
  EXPECT_FALSE(server.has_client());

  // The first client resets the connection with unread answers queued.
  int fd = connect_client(server.get_port());
  for (int i = 0; i < 100 && !server.has_client(); i++) server.tick();
  ASSERT_TRUE(server.has_client());
  linger hard = {1, 0};
  ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard)), 0);
  ASSERT_EQ(write(fd, "RRRR", 4), 4);
  close(fd);
  for (int i = 0; i < 100 && server.has_client(); i++) server.tick();
  EXPECT_FALSE(server.has_client());

  // A second client is served.
  fd = connect_client(server.get_port());
  for (int i = 0; i < 100 && !server.has_client(); i++) server.tick();
  ASSERT_TRUE(server.has_client());
  bitbang_session_t s(server, fd);
  s.pins(false, true, false);  // TEST_LOGIC_RESET: tdo stays 0
  EXPECT_FALSE(s.tdo());
  // Closing cleanly makes the server wait for the next client.
  close(fd);
  for (int i = 0; i < 100 && server.has_client(); i++) server.tick();
  EXPECT_FALSE(server.has_client());
}

// Garbage is reported once per connection, not once per byte.
TEST(RemoteBitbang, UnsupportedBytesReportedOncePerClient) {
  debug_hart_t h;
  h.add_debug_module(debug_module_config_t{});
  jtag_dtm_t tap(h.dm.get(), 0);
  remote_bitbang_t server(0, &tap);
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
  };
  for (int client = 0; client < 2; client++) {
    const int fd = connect_client(server.get_port());
    for (int i = 0; i < 100 && !server.has_client(); i++) server.tick();
    ASSERT_TRUE(server.has_client());
    testing::internal::CaptureStderr();
    bitbang_session_t s(server, fd);
    s.pending = std::string(500, 'x') + "\x1b[2J" + std::string(500, 'z');
    s.pins(false, true, false);  // TEST_LOGIC_RESET: tdo stays 0
    const bool tdo = s.tdo();    // the server still answers after the garbage
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(tdo);
    EXPECT_EQ(count(err, "unsupported command"), 1u) << err;
    EXPECT_EQ(count(err, "'x'"), 1u) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << "control bytes are not echoed";
    close(fd);
    for (int i = 0; i < 100 && server.has_client(); i++) server.tick();
    ASSERT_FALSE(server.has_client());
  }
}

}  // namespace
