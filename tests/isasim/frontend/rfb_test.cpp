// The frame buffer device and its server against a small RFB viewer on the
// loopback interface. Every wait is bounded.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "fake_target.h"
#include "frontend/rfb.h"
#include "redirect.h"

namespace {

const int kWaitMs = 5000;

// A display whose port is free on the loopback interface.
int free_display() {
  for (int d = 200 + getpid() % 300; d < 1000; d++) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(5900 + d);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    if (ok) return d;
  }
  return -1;
}

std::string be(uint64_t v, int bytes) {
  std::string s;
  for (int i = bytes - 1; i >= 0; i--) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// The pixel format of the protocol's ServerInit, written out by hand:
// 32 bits per pixel, depth 24, little-endian, true colour, maxima 255,
// shifts 16, 8, 0.
const std::string kPixelFormat("\x20\x18\x00\x01\x00\xff\x00\xff\x00\xff\x10\x08\x00\x00\x00\x00", 16);

class viewer {
 public:
  ~viewer() { close(); }
  bool connect_to(int display) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(5900 + display);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
      ::close(fd);
      fd = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  bool readable(int ms) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
  }
  // Exactly n bytes, or an empty string at end of stream or time-out.
  std::string recv_exact(size_t n) {
    std::string s(n, '\0');
    size_t got = 0;
    while (got < n) {
      if (!readable(kWaitMs)) return "";
      ssize_t r = recv(fd, s.data() + got, n - got, 0);
      if (r <= 0) return "";
      got += r;
    }
    return s;
  }
  // True when the server closed the connection (remaining data is skipped).
  bool closed_by_server() {
    char buf[4096];
    while (readable(kWaitMs)) {
      ssize_t r = recv(fd, buf, sizeof buf, 0);
      if (r <= 0) return true;
    }
    return false;
  }
  void send_all(const std::string& s) { ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), ssize_t(s.size())); }
  void handshake(uint16_t w, uint16_t h) {
    ASSERT_EQ(recv_exact(12), "RFB 003.003\n");
    send_all("RFB 003.003\n");
    ASSERT_EQ(recv_exact(4), be(1, 4));
    send_all(std::string(1, '\1'));
    ASSERT_EQ(recv_exact(30), be(w, 2) + be(h, 2) + kPixelFormat + be(6, 4) + "RISC-V");
  }
  int fd = -1;
};

struct rfb_bench {
  fake_memory_t mem{8, 8};
  memif_t memif{&mem};
  std::vector<uint64_t> responses;
  void send(rfb_t& fb, uint8_t cmd, uint64_t payload) {
    fb.handle_command(command_t(memif, (uint64_t(cmd) << 48) | payload,
                                [this](uint64_t r) { responses.push_back(r); }));
  }
  static uint64_t geometry(uint64_t w, uint64_t h, uint64_t d) { return w | (h << 16) | (d << 32); }
};

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

TEST(FrameBuffer, ConfigureAndAddressAreChecked) {
  rfb_bench b;
  rfb_t fb(free_display());
  EXPECT_EQ(error_of([&] { b.send(fb, 0, b.geometry(256, 256, 24)); }), "rfb requires 32 bpp true color");
  EXPECT_EQ(error_of([&] { b.send(fb, 0, b.geometry(3, 3, 32)); }), "rfb size must be a multiple of 256");
  EXPECT_EQ(error_of([&] { b.send(fb, 0, b.geometry(8192, 4096, 32)); }), "rfb size must be at most 67108864 bytes");
  EXPECT_EQ(error_of([&] { b.send(fb, 1, 0x10080); }), "rfb address must be 256-byte aligned");
  EXPECT_TRUE(b.responses.empty());
  for (int i = 0; i < 10; i++) fb.tick();
  EXPECT_TRUE(b.mem.calls.empty()) << "a rejected configure leaves no frame to copy";

  b.send(fb, 0, b.geometry(256, 256, 32));
  EXPECT_EQ(b.responses, std::vector<uint64_t>{1});
  for (int i = 0; i < 10; i++) fb.tick();
  EXPECT_TRUE(b.mem.calls.empty()) << "no copying before an address is set";
  EXPECT_EQ(error_of([&] { b.send(fb, 0, b.geometry(256, 256, 32)); }),
            "you must only set the rfb configuration once");
  b.send(fb, 1, 0x100000);
  EXPECT_EQ(b.responses, (std::vector<uint64_t>{1, (1ull << 48) | 1}));
  // 262144 bytes: 1024 ticks of 256 bytes, then the frame starts over.
  for (int i = 0; i < 1025; i++) fb.tick();
  ASSERT_EQ(b.mem.calls.size(), 1025u * 32);
  EXPECT_EQ(b.mem.calls[32 * 1023].addr, 0x100000u + 1023 * 256);
  EXPECT_EQ(b.mem.calls[32 * 1024].addr, 0x100000u);
}

// Ticks until the viewer receives a frame whose pixels are want.
bool frame_arrives(rfb_t& fb, viewer& v, uint16_t w, uint16_t h, const std::string& want) {
  const std::string header = std::string("\0\0", 2) + be(1, 2) + be(0, 4) + be(w, 2) + be(h, 2) + be(0, 4);
  for (int round = 0; round < 2000; round++) {
    fb.tick();
    fb.tick();
    if (!v.readable(5)) continue;
    std::string got = v.recv_exact(16);
    if (got != header) {
      ADD_FAILURE() << "bad update header";
      return false;
    }
    if (v.recv_exact(want.size()) == want) return true;
  }
  return false;
}

// The refusal of RFB 3.3: the version, security type 0 and a reason.
void expect_refused(viewer& v) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(v.recv_exact(12), "RFB 003.003\n");
  v.send_all("RFB 003.003\n");
  ASSERT_EQ(v.recv_exact(4), be(0, 4));
  std::string len = v.recv_exact(4);
  ASSERT_EQ(len.size(), 4u);
  const size_t n = (uint8_t(len[2]) << 8) | uint8_t(len[3]);
  EXPECT_EQ(v.recv_exact(n), "another viewer is connected to this frame buffer");
  EXPECT_TRUE(v.closed_by_server());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// Connects and sends the viewer's version; answers the four bytes that
// follow ("" when the server closes instead).  A viewer that arrives before
// the server has seen the previous one leave is refused: it tries again.
std::string first_answer(viewer& v, int display, const std::string& version) {
  for (int attempt = 0; attempt < 100; attempt++) {
    if (!v.connect_to(display) || v.recv_exact(12) != "RFB 003.003\n") return "no server";
    v.send_all(version);
    std::string answer = v.recv_exact(4);
    if (answer != be(0, 4)) return answer;
    v.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "refused every time";
}

TEST(FrameBuffer, ServesViewersOneAfterAnother) {
  int display = free_display();
  ASSERT_GE(display, 0);
  rfb_bench b;
  redirect err(2);
  {
    rfb_t fb(display);
    b.send(fb, 0, b.geometry(8, 16, 32));  // 512 bytes: two ticks a frame
    std::string pixels(512, '\0');
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<char>(i * 3);
    b.mem.put(0x200000, pixels.data(), pixels.size());

    // With no viewer, frames are dropped quietly.
    b.send(fb, 1, 0x200000);
    for (int i = 0; i < 200; i++) fb.tick();

    viewer v;
    ASSERT_TRUE(v.connect_to(display));
    v.handshake(8, 16);
    ASSERT_TRUE(frame_arrives(fb, v, 8, 16, pixels));

    // SetEncodings in two pieces, the offered pixel format, an update
    // request: consumed whole, the connection goes on.
    v.send_all(std::string("\x02\x00\x00\x03\x00\x00\x00\x00", 8));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    v.send_all(std::string("\x00\x00\x00\x01\xff\xff\xff\x21", 8));
    v.send_all(std::string(4, '\0') + kPixelFormat);
    v.send_all(std::string("\x03\x00\x00\x00\x00\x00\x00\x08\x00\x10", 10));
    for (char& c : pixels) c = static_cast<char>(c ^ 0x55);
    b.mem.put(0x200000, pixels.data(), pixels.size());
    ASSERT_TRUE(frame_arrives(fb, v, 8, 16, pixels));

    // Any other pixel format ends the connection.
    std::string other = kPixelFormat;
    other[0] = 16;
    v.send_all(std::string(4, '\0') + other);
    EXPECT_TRUE(v.closed_by_server());

    // The server listens again on the same port.
    viewer v2;
    ASSERT_TRUE(v2.connect_to(display));
    v2.handshake(8, 16);
    ASSERT_TRUE(frame_arrives(fb, v2, 8, 16, pixels));
    v2.close();

    // A viewer of another protocol version gets no ServerInit.
    viewer v3;
    EXPECT_EQ(first_answer(v3, display, "RFB 003.008\n"), "");

    // While one viewer is served, idle or not yet past its handshake,
    // another is refused at once with the protocol's failure message, and
    // the served one goes on.
    viewer v4, v5, v6;
    ASSERT_TRUE(v4.connect_to(display));
    ASSERT_EQ(v4.recv_exact(12), "RFB 003.003\n");  // v4 stays silent here
    ASSERT_TRUE(v5.connect_to(display));
    expect_refused(v5);
    v4.send_all("RFB 003.003\n");
    ASSERT_EQ(v4.recv_exact(4), be(1, 4));
    v4.send_all(std::string(1, '\1'));
    ASSERT_EQ(v4.recv_exact(30).substr(0, 4), be(8, 2) + be(16, 2));
    ASSERT_TRUE(v6.connect_to(display));
    expect_refused(v6);
    ASSERT_TRUE(frame_arrives(fb, v4, 8, 16, pixels));
    // Once it leaves, the next viewer is served (one that comes before the
    // server has seen it leave is still refused, and tries again).
    v4.close();
    viewer v7;
    ASSERT_EQ(first_answer(v7, display, "RFB 003.003\n"), be(1, 4));
    v7.send_all(std::string(1, '\1'));
    ASSERT_EQ(v7.recv_exact(30).substr(0, 4), be(8, 2) + be(16, 2));
    ASSERT_TRUE(frame_arrives(fb, v7, 8, 16, pixels));
    // A viewer that stays silent does not keep the device from going away.
  }
  std::string log = err.drain();
  EXPECT_NE(log.find("rfb: bad pixel format"), std::string::npos) << log;
  EXPECT_NE(log.find("rfb: bad client version"), std::string::npos) << log;
}

TEST(FrameBuffer, ListensOnLoopbackOnly) {
  int display = free_display();
  rfb_bench b;
  rfb_t fb(display);
  b.send(fb, 0, b.geometry(8, 8, 32));
  viewer v;
  ASSERT_TRUE(v.connect_to(display));  // the server is listening
  char port[8];
  snprintf(port, sizeof port, ":%04X", 5900 + display);
  std::ifstream tcp("/proc/net/tcp");
  std::string line, listening;
  while (std::getline(tcp, line))
    if (line.find(port) != std::string::npos && line.find(" 0A ") != std::string::npos) listening = line;
  EXPECT_NE(listening.find(std::string("0100007F") + port), std::string::npos) << listening;
}

TEST(FrameBuffer, RfbOptionAddsDeviceTwo) {
  int display = free_display();
  fake_htif_t htif;
  htif.parse({"+rfb=" + std::to_string(display), std::string(FIXTURE_DIR) + "/rv64-exec.elf"});
  htif.target = [](fake_htif_t& t, int pass) {
    if (pass == 1) t.put64(0x80001000, (2ull << 56) | (255ull << 48) | (0x80003000ull << 8) | 255);
    if (pass == 2) t.put64(0x80001000, 1);
  };
  EXPECT_EQ(htif.run(), 0);
  EXPECT_EQ(htif.get_string(0x80003000, 4), std::string("rfb\0", 4));
}

}  // namespace
