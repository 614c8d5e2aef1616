/*
 * Serves a target frame buffer to one remote viewer over protocol version 3.3 with raw pixels. The
 * target sends command 0 with the geometry, which starts the server thread, and command 1 with the
 * address. On the simulation side, tick copies FB_ALIGN bytes per call from target memory into
 * back_buf and, after a whole frame, swaps it into front_buf when a viewer is connected and no
 * frame is pending or being sent. The server thread handshakes with one viewer at a time, sends
 * each pending frame and reads the viewer's messages, turning other viewers away. The eventfd
 * wakes it for frames and for stopping; connected, sending and frame_pending change only under
 * lock.
 */
#include "frontend/rfb.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

using namespace std::placeholders;

namespace {

// How often a blocked server step looks at the stop request.
constexpr int kPollMs = 100;

// Appends the low bytes of v, most significant first: put_be(s, 0x0102, 2) appends 0x01 then 0x02;
// higher bytes of v are dropped.
void put_be(std::string& s, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; i--) s.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

// A failed eventfd leaves wake_fd at -1, which wake and the destructor test. The server thread
// does not start until the target configures the geometry.
rfb_t::rfb_t(int display, const std::string& bind_address)
    : display(display), bind_address(bind_address) {
  wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  register_command(0, std::bind(&rfb_t::handle_configure, this, _1), "configure");
  register_command(1, std::bind(&rfb_t::handle_set_address, this, _1), "set_address");
}

// memif is cleared and stopping set under lock, then the server is woken so it notices at once
// instead of after a poll timeout; the join comes before closing wake_fd so the thread never polls
// a closed descriptor.
rfb_t::~rfb_t() {
  {
    std::lock_guard<std::mutex> lk(lock);
    memif = nullptr;
    stopping = true;
  }
  wake();
  if (thread.joinable()) thread.join();
  if (wake_fd >= 0) close(wake_fd);
}

// 8+8+8 gives 24 bits, rounded up to the power of two 32: 32 bits per pixel, depth 24, each colour
// at most 255, red at shift 16, green at 8, blue at 0, then three padding bytes, 16 bytes in all.
std::string rfb_t::pixel_format() {
  int red_bits = 8, green_bits = 8, blue_bits = 8;
  int bpp = red_bits + green_bits + blue_bits;
  while (bpp & (bpp - 1)) bpp++;

  std::string fmt;
  fmt.push_back(static_cast<char>(bpp));
  fmt.push_back(static_cast<char>(red_bits + green_bits + blue_bits));
  fmt.push_back(0);  // little-endian pixels
  fmt.push_back(1);  // true colour
  put_be(fmt, (1 << red_bits) - 1, 2);
  put_be(fmt, (1 << green_bits) - 1, 2);
  put_be(fmt, (1 << blue_bits) - 1, 2);
  fmt.push_back(static_cast<char>(green_bits + blue_bits));  // red shift
  fmt.push_back(static_cast<char>(blue_bits));               // green shift
  fmt.push_back(0);                                          // blue shift
  fmt.append(3, '\0');
  return fmt;
}

// The payload holds the width in bits 0 to 15, the height in 16 to 31 and the depth in 32 to 47.
// Example: 640 by 480 at 32 bits gives 1228800 bytes.
void rfb_t::handle_configure(command_t cmd) {
  if (configured) throw std::runtime_error("you must only set the rfb configuration once");
  uint16_t w = static_cast<uint16_t>(cmd.payload());
  uint16_t h = static_cast<uint16_t>(cmd.payload() >> 16);
  uint16_t d = static_cast<uint16_t>(cmd.payload() >> 32);
  if (d != 32) throw std::runtime_error("rfb requires 32 bpp true color");
  uint64_t bytes = uint64_t(w) * h * d / 8;
  if (bytes % FB_ALIGN != 0)
    throw std::runtime_error("rfb size must be a multiple of " + std::to_string(FB_ALIGN));
  if (bytes > MAX_FRAME_BYTES)
    throw std::runtime_error("rfb size must be at most " + std::to_string(MAX_FRAME_BYTES) +
                             " bytes");

  // The geometry is stored only once every check has passed.
  back_buf.assign(bytes, 0);
  front_buf.assign(bytes, 0);
  width = w;
  height = h;
  depth = d;
  // If the thread cannot start, the geometry is undone and configured stays false, so the target
  // may try again.
  try {
    thread = std::thread(&rfb_t::thread_main, this);
  } catch (const std::system_error&) {
    width = height = depth = 0;
    back_buf.clear();
    front_buf.clear();
    throw std::runtime_error("could not create thread");
  }
  fb_bytes = bytes;
  configured = true;
  cmd.respond(1);
}

// memif is taken from the command under lock because the destructor clears it; tick reads only
// once this and the geometry are both set.
void rfb_t::handle_set_address(command_t cmd) {
  if (cmd.payload() % FB_ALIGN != 0)
    throw std::runtime_error("rfb address must be " + std::to_string(FB_ALIGN) + "-byte aligned");
  vidaddr = cmd.payload();
  {
    std::lock_guard<std::mutex> lk(lock);
    memif = &cmd.memif();
  }
  cmd.respond(1);
}

// read_pos walks the frame in FB_ALIGN steps, wrapping at fb_bytes: a frame of four steps
// completes on every fourth call. A frame not handed over stays in back_buf and is overwritten on
// the next pass.
void rfb_t::tick() {
  memif_t* m = memif;
  if (fb_bytes == 0 || m == nullptr) return;
  m->read(vidaddr + read_pos, FB_ALIGN, back_buf.data() + read_pos);
  read_pos = (read_pos + FB_ALIGN) % fb_bytes;
  if (read_pos != 0) return;

  // A whole frame: hand it to the server unless it is busy or no viewer is
  // connected; the simulation never waits for the network.
  std::unique_lock<std::mutex> lk(lock, std::try_to_lock);
  if (lk.owns_lock() && connected && !sending && !frame_pending) {
    std::swap(back_buf, front_buf);
    frame_pending = true;
    wake();
  }
}

// Adds 1 to the eventfd count; errors are ignored, as a missed wake only delays the server until
// the poll timeout.
void rfb_t::wake() {
  uint64_t one = 1;
  if (wake_fd >= 0) (void)!::write(wake_fd, &one, sizeof one);
}

// Returns kFdReady, kWoken or both, or 0 on timeout or an interrupted poll. Reading the eventfd
// resets its count so the next poll does not return at once.
int rfb_t::poll_viewer(int fd, short events) {
  // While a viewer is served, the listening socket is watched too, so that
  // another viewer is turned away at once instead of waiting unanswered.
  const bool watch_listener = fd != sockfd && sockfd >= 0;
  struct pollfd pfd[3] = {{fd, events, 0}, {wake_fd, POLLIN, 0}, {sockfd, POLLIN, 0}};
  int n = poll(pfd, watch_listener ? 3 : 2, kPollMs);
  if (n < 0 && errno != EINTR) throw std::runtime_error("could not poll");
  if (n <= 0) return 0;
  if (watch_listener && (pfd[2].revents & POLLIN)) refuse_viewer();
  int ready = 0;
  if (pfd[1].revents & POLLIN) {
    uint64_t v;
    (void)!::read(wake_fd, &v, sizeof v);
    ready |= kWoken;
  }
  if (pfd[0].revents) ready |= kFdReady;
  return ready;
}

// A wake that is not a stop returns true even if fd is not ready; read_exact and write_all then
// meet EAGAIN and wait again.
bool rfb_t::wait_for(int fd, short events) {
  while (!stopping) {
    int ready = poll_viewer(fd, events);
    if (ready & kWoken) return !stopping;  // a frame to send, or a stop request
    if (ready & kFdReady) return true;
  }
  return false;
}

// The message is the version, a 4-byte 0 for failed security, the reason's length without its NUL,
// then the reason.
void rfb_t::refuse_viewer() {
  int fd = accept4(sockfd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  // The protocol's own refusal: the version, security type 0 (failed) and
  // the reason.  It fits any socket buffer, so the send does not wait.
  static const char reason[] = "another viewer is connected to this frame buffer";
  std::string msg = "RFB 003.003\n";
  put_be(msg, 0, 4);
  put_be(msg, sizeof reason - 1, 4);
  msg += reason;
  (void)!send(fd, msg.data(), msg.size(), MSG_NOSIGNAL);
  shutdown(fd, SHUT_WR);
  // Take the viewer's version, if it comes soon, so that closing does not
  // reset the connection before the viewer has read the reason.
  struct pollfd pfd = {fd, POLLIN, 0};
  char buf[64];
  if (poll(&pfd, 1, kPollMs) > 0) (void)!recv(fd, buf, sizeof buf, 0);
  close(fd);
}

// Returns false at end of stream, on a reset connection or when stopping; other errors throw. The
// socket is non-blocking, so EAGAIN means waiting for input.
bool rfb_t::read_exact(int fd, void* buf, size_t len) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = recv(fd, static_cast<char*>(buf) + got, len - got, 0);
    if (n == 0) return false;
    if (n > 0) {
      got += n;
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == ECONNRESET) return false;  // the viewer went away
    if (errno != EAGAIN && errno != EWOULDBLOCK) throw std::runtime_error("could not read");
    if (!wait_for(fd, POLLIN)) return false;
  }
  return true;
}

void rfb_t::write_all(int fd, const void* buf, size_t len) {
  size_t put = 0;
  while (put < len) {
    // MSG_NOSIGNAL turns a vanished viewer into an error that throws here instead of a signal.
    ssize_t n = send(fd, static_cast<const char*>(buf) + put, len - put, MSG_NOSIGNAL);
    if (n > 0) {
      put += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      throw std::runtime_error("could not write");
    // wait_for fails only when stopping, so a frame half sent is abandoned on shutdown.
    if (!wait_for(fd, POLLOUT) && stopping) throw std::runtime_error("stopped");
  }
}

void rfb_t::set_pixel_format(const std::string& s) {
  // The viewer must ask for exactly the server's format: 20 bytes whose bytes 4 to 19 match
  // pixel_format().
  if (s.size() != 20 || s.substr(4, 16) != pixel_format())
    throw std::runtime_error("bad pixel format");
}

// A 4-byte header and one 12-byte rectangle covering the whole frame, then fb_bytes of pixels from
// front_buf, which tick leaves alone while sending is set.
void rfb_t::fb_update(int fd) {
  std::string msg;
  msg.push_back(0);  // FramebufferUpdate
  msg.push_back(0);
  put_be(msg, 1, 2);  // one rectangle
  put_be(msg, 0, 2);
  put_be(msg, 0, 2);
  put_be(msg, width, 2);
  put_be(msg, height, 2);
  put_be(msg, 0, 4);  // raw encoding
  write_all(fd, msg.data(), msg.size());
  write_all(fd, front_buf.data(), fb_bytes);
}

// One client message, read by its length; false at end of stream.
bool rfb_t::handle_message(int fd) {
  uint8_t type;
  if (!read_exact(fd, &type, 1)) return false;
  char rest[20];
  // After the type byte: SetPixelFormat has 19 more bytes, SetEncodings 3 then 4 per encoding,
  // FramebufferUpdateRequest 9, KeyEvent 7, PointerEvent 5 and ClientCutText 7 then its text. An
  // unknown type throws, since the stream's framing is lost.
  switch (type) {
    case 0: {  // SetPixelFormat
      if (!read_exact(fd, rest, 19)) return false;
      // Rebuilt as the whole 20-byte message with its type byte 0, the layout set_pixel_format
      // checks.
      set_pixel_format(std::string(1, '\0') + std::string(rest, 19));
      return true;
    }
    case 2: {  // SetEncodings: the list is read and dropped
      if (!read_exact(fd, rest, 3)) return false;
      // The encoding count is big-endian in bytes 1 and 2; byte 0 is padding.
      size_t count = (uint8_t(rest[1]) << 8) | uint8_t(rest[2]);
      for (size_t i = 0; i < count; i++)
        if (!read_exact(fd, rest, 4)) return false;
      return true;
    }
    case 3:  // FramebufferUpdateRequest: every frame is pushed anyway
      return read_exact(fd, rest, 9);
    case 4:  // KeyEvent
      return read_exact(fd, rest, 7);
    case 5:  // PointerEvent
      return read_exact(fd, rest, 5);
    case 6: {  // ClientCutText
      if (!read_exact(fd, rest, 7)) return false;
      // The text length is big-endian in bytes 3 to 6; the text is read and dropped in 20-byte
      // pieces, so any length needs no larger buffer.
      uint32_t len = (uint32_t(uint8_t(rest[3])) << 24) | (uint32_t(uint8_t(rest[4])) << 16) |
                     (uint32_t(uint8_t(rest[5])) << 8) | uint8_t(rest[6]);
      while (len > 0) {
        size_t n = std::min<uint32_t>(len, sizeof rest);
        if (!read_exact(fd, rest, n)) return false;
        len -= n;
      }
      return true;
    }
    default: throw std::runtime_error("unknown message type " + std::to_string(type));
  }
}

// Version exchange (the viewer must answer 3.3 exactly), security type 1 as a 4-byte word, the
// viewer's one-byte init, then width, height, format and the 6-byte name. connected is set only
// afterwards, so tick hands frames only to a viewer past the handshake.
void rfb_t::serve(int fd) {
  static const char version[] = "RFB 003.003\n";
  write_all(fd, version, 12);
  char reply[12];
  if (!read_exact(fd, reply, 12)) return;
  if (memcmp(reply, version, 12) != 0) throw std::runtime_error("bad client version");

  std::string security;
  put_be(security, 1, 4);  // no authentication
  write_all(fd, security.data(), security.size());
  char client_init;
  if (!read_exact(fd, &client_init, 1)) return;

  std::string server_init;
  put_be(server_init, width, 2);
  put_be(server_init, height, 2);
  server_init += pixel_format();
  put_be(server_init, 6, 4);
  server_init += "RISC-V";
  write_all(fd, server_init.data(), server_init.size());

  {
    std::lock_guard<std::mutex> lk(lock);
    afd = fd;
    connected = true;
  }

  // Frames come once the target has set the address; until then the
  // viewer's messages are still read and other viewers still turned away.
  while (!stopping) {
    // A pending frame goes before reading messages; sending stays set during the send, and is
    // cleared even on failure, so tick cannot swap front_buf mid-frame.
    bool send_now = false;
    {
      std::lock_guard<std::mutex> lk(lock);
      if (frame_pending) {
        frame_pending = false;
        sending = true;
        send_now = true;
      }
    }
    if (send_now) {
      try {
        fb_update(fd);
      } catch (...) {
        std::lock_guard<std::mutex> lk(lock);
        sending = false;
        throw;
      }
      std::lock_guard<std::mutex> lk(lock);
      sending = false;
      continue;
    }
    // A wake alone loops back to look for a pending frame; a message that ends the stream ends the
    // session.
    if ((poll_viewer(fd, POLLIN) & kFdReady) && !handle_message(fd)) break;
  }
}

// Listens on port 5900 plus the display with a backlog of 1. A setup failure prints and returns,
// leaving the device with no server while tick still reads frames.
void rfb_t::thread_main() {
  int port = 5900 + display;
  try {
    sockfd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sockfd < 0) throw std::runtime_error("could not acquire tcp socket");
    int one = 1;
    setsockopt(sockfd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, bind_address.c_str(), &addr.sin_addr) != 1 ||
        bind(sockfd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr) < 0)
      throw std::runtime_error("could not bind to port " + std::to_string(port));
    if (listen(sockfd, 1) < 0)
      throw std::runtime_error("could not listen on port " + std::to_string(port));
  } catch (const std::exception& e) {
    fprintf(stderr, "rfb: %s; the frame buffer has no server\n", e.what());
    if (sockfd >= 0) close(sockfd);
    sockfd = -1;
    return;
  }

  while (!stopping) {
    int fd = -1;
    try {
      // wait_for fails only when stopping, so this continue ends the loop.
      if (!wait_for(sockfd, POLLIN)) continue;
      fd = accept4(sockfd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        // Interrupted, spurious or aborted accepts are retried without a message.
        if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
        throw std::runtime_error("could not accept connection");
      }
      serve(fd);
    } catch (const std::exception& e) {
      if (!stopping) fprintf(stderr, "rfb: %s; viewer dropped\n", e.what());
      // A failing accept must not turn into a busy loop.
      if (fd < 0 && !stopping) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    } catch (...) {
      if (!stopping) fprintf(stderr, "rfb: unexpected error; viewer dropped\n");
    }
    // Every session ends here, however serve returned: the viewer is marked gone and any pending
    // frame dropped under lock before the socket closes.
    if (fd >= 0) {
      std::lock_guard<std::mutex> lk(lock);
      connected = false;
      frame_pending = false;
      afd = -1;
      close(fd);
    }
  }
  // The listening socket closes only after the last session, so viewers are refused until then.
  close(sockfd);
  sockfd = -1;
}
