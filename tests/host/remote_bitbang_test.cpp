// Drives the JTAG bridge with a real TCP client on the loopback interface.
#include "common/remote_bitbang.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Tests the remote bitbang JTAG bridge by connecting a real loopback TCP client and stepping the
// bridge with tick, checking the pins after each command byte, TDO replies to 'R', reconnection
// after a client drops, that waiting does not burn CPU, and how the global jtag_tick wrapper
// handles the enable switch and 'Q'. Every bridge is created on port 0, and bound_port reads back
// the kernel-chosen port and address with getsockname. Pins starts each pin at 9, so a tick that
// writes no pin stays visible.
uint16_t bound_port(int fd, in_addr* addr = nullptr) {
  sockaddr_in sa = {};
  socklen_t len = sizeof(sa);
  EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len), 0);
  if (addr) *addr = sa.sin_addr;
  return ntohs(sa.sin_port);
}

// A debugger's end of the connection.
class Client {
 public:
  explicit Client(uint16_t port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa = {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)), 0);
  }
  // Closing on destruction makes leaving a scope look like a debugger that disconnected without
  // sending 'Q'.
  ~Client() { close(); }
  void send_text(const std::string& s) {
    EXPECT_EQ(::send(fd, s.data(), s.size(), 0), ssize_t(s.size()));
  }
  // The next byte from the bridge, or -1 after 5 s without one.
  int receive() {
    pollfd p = {fd, POLLIN, 0};
    // Gives -1 after a 5000 ms poll timeout, and also when recv reports end of stream or an error.
    if (poll(&p, 1, 5000) != 1) return -1;
    char c;
    return ::recv(fd, &c, 1, 0) == 1 ? c : -1;
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd = -1;
};

struct Pins {
  // 9 is neither 0 nor 1, so any pin the bridge writes is distinguishable from one it left alone.
  uint8_t tck = 9, tms = 9, tdi = 9, trstn = 9;
};

void tick(remote_bitbang_t& rb, Pins& p, uint8_t tdo = 0) {
  rb.tick(&p.tck, &p.tms, &p.tdi, &p.trstn, tdo);
}

TEST(RemoteBitbangTest, ListensOnLoopbackOnly) {
  remote_bitbang_t rb(0);
  in_addr addr;
  EXPECT_NE(bound_port(rb.socket_fd, &addr), 0);
  EXPECT_EQ(addr.s_addr, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(rb.tck & rb.tms & rb.tdi & rb.trstn, 1);
  EXPECT_FALSE(rb.quit);
}

TEST(RemoteBitbangTest, CommandsSetPinsAndReadTdo) {
  remote_bitbang_t rb(0);
  Client client(bound_port(rb.socket_fd));
  Pins p;
  tick(rb, p);  // accepts the client
  ASSERT_GT(rb.client_fd, 0);
  // A sum of 4 shows that the accepting tick replaced all four 9s with 1.
  EXPECT_EQ(p.tck + p.tms + p.tdi + p.trstn, 4);

  // command -> tck, tms, tdi (trstn stays 1)
  struct Case {
    char command;
    uint8_t tck, tms, tdi;
  } cases[] = {{'0', 0, 0, 0}, {'1', 0, 0, 1}, {'2', 0, 1, 0}, {'3', 0, 1, 1},
               {'4', 1, 0, 0}, {'5', 1, 0, 1}, {'6', 1, 1, 0}, {'7', 1, 1, 1},
               {'B', 1, 1, 1}, {'b', 1, 1, 1}, {'r', 1, 1, 1}, {'x', 1, 1, 1},
               {'5', 1, 0, 1}};
  for (const Case& c : cases) {
    client.send_text(std::string(1, c.command));
    tick(rb, p);
    EXPECT_EQ(p.tck, c.tck) << c.command;
    EXPECT_EQ(p.tms, c.tms) << c.command;
    EXPECT_EQ(p.tdi, c.tdi) << c.command;
    EXPECT_EQ(p.trstn, 1) << c.command;
  }

  // Each tick handles one 'R' and reports its tdo argument, so the replies arrive as '1' and then
  // '0'.
  client.send_text("RR");
  tick(rb, p, 1);
  EXPECT_EQ(client.receive(), '1');
  tick(rb, p, 0);
  EXPECT_EQ(client.receive(), '0');
  EXPECT_FALSE(rb.quit);
}

TEST(RemoteBitbangTest, CloseWithoutQuitWaitsForNextClient) {
  remote_bitbang_t rb(0);
  uint16_t port = bound_port(rb.socket_fd);
  Pins p;
  {
    Client first(port);
    tick(rb, p);
    first.send_text("3");
    tick(rb, p);
    EXPECT_EQ(p.tdi, 1);
  }  // gone without 'Q'
  // This tick sees the closed connection, resets client_fd to 0 and keeps running without
  // quitting.
  tick(rb, p);
  EXPECT_EQ(rb.client_fd, 0);
  EXPECT_FALSE(rb.quit);

  Client second(port);
  tick(rb, p);
  ASSERT_GT(rb.client_fd, 0);
  // The two commands need two ticks: the first applies '4', and the second answers 'R' with tdo 1.
  second.send_text("4R");
  tick(rb, p);
  tick(rb, p, 1);
  EXPECT_EQ(p.tck, 1);
  EXPECT_EQ(p.tdi, 0);
  EXPECT_EQ(second.receive(), '1');
}

TEST(RemoteBitbangTest, WaitingForClientDoesNotSpin) {
  remote_bitbang_t rb(0);
  uint16_t port = bound_port(rb.socket_fd);
  double cpu_ms = -1;
  // The thread measures only its own CPU time across two blocking ticks, while the main thread
  // sleeps 300 ms before connecting and again before sending.
  std::thread server([&] {
    timespec a, b;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    Pins p;
    tick(rb, p);  // blocks until the client connects
    tick(rb, p);  // blocks until the client sends a command
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    cpu_ms = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
  });
  usleep(300 * 1000);
  Client client(port);
  usleep(300 * 1000);
  client.send_text("1");
  server.join();
  // A spinning wait burns the whole 600 ms; a sleeping one almost nothing.
  EXPECT_LT(cpu_ms, 100.0);
}

// The bridge's globals are the process's: each case leaves them as it found
// them, with no bridge.
class JtagTickTest : public ::testing::Test {
 protected:
  // Deletes any bridge that jtag_init created and restores both globals captured when the fixture
  // was constructed.
  void TearDown() override {
    delete jtag;
    jtag = nullptr;
    enable_simjtag = saved_enable;
    remote_jtag_port = saved_port;
  }
  const bool saved_enable = enable_simjtag;
  const uint16_t saved_port = remote_jtag_port;
};

TEST_F(JtagTickTest, DisabledBridgeLeavesPinsAlone) {
  enable_simjtag = false;
  Pins p;
  // A disabled bridge returns 0, writes no pin (the sum stays 4 × 9 = 36) and creates no bridge.
  EXPECT_EQ(jtag_tick(&p.tck, &p.tms, &p.tdi, &p.trstn, 1), 0);
  EXPECT_EQ(p.tck + p.tms + p.tdi + p.trstn, 36);
  EXPECT_EQ(jtag, nullptr);
}

TEST_F(JtagTickTest, QuitIsReportedFromThenOn) {
  // The default port is checked first; 0 then lets the kernel pick a free one.
  EXPECT_EQ(remote_jtag_port, 23334);
  remote_jtag_port = 0;  // any free port
  enable_simjtag = true;
  jtag_init();
  ASSERT_NE(jtag, nullptr);
  uint16_t port = bound_port(jtag->socket_fd);
  Pins p;
  {
    Client client(port);
    EXPECT_EQ(jtag_tick(&p.tck, &p.tms, &p.tdi, &p.trstn, 0), 0);  // accept
    client.send_text("6Q");
    EXPECT_EQ(jtag_tick(&p.tck, &p.tms, &p.tdi, &p.trstn, 0), 0);
    EXPECT_EQ(p.tms, 1);
    // The tick that reads 'Q' returns 1 and drops the client, and every later call keeps returning
    // 1, even while accepting a new client.
    EXPECT_EQ(jtag_tick(&p.tck, &p.tms, &p.tdi, &p.trstn, 0), 1);
    EXPECT_EQ(jtag->client_fd, 0);  // disconnected
  }
  Client again(port);
  EXPECT_EQ(jtag_tick(&p.tck, &p.tms, &p.tdi, &p.trstn, 0), 1);
  EXPECT_GT(jtag->client_fd, 0);
}

}  // namespace
