/*
 * Serves a JTAG remote-bitbang client over a loopback TCP socket and drives the simulated JTAG
 * pins from its one-byte commands. The simulation calls jtag_tick each cycle. Once enabled, it
 * lazily builds the single remote_bitbang_t, which blocks in accept until a client connects. After
 * that it reads one command per tick, stores the new pin levels and answers reads with the TDO
 * sampled that tick. A client that closes or resets is dropped and the next tick waits for
 * another; other socket errors abort.
 */
#include "common/remote_bitbang.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/perfcnt.h"

remote_bitbang_t* jtag = nullptr;
bool enable_simjtag = false;
uint16_t remote_jtag_port = 23334;

namespace {

// Formats the message with the text and number of the errno saved on entry, before fprintf can
// change it, then aborts.
[[noreturn]] void fail(const char* format) {
  int e = errno;
  fprintf(stderr, format, strerror(e), e);
  abort();
}

// Sleeps until fd has something for `events` (or was closed or reset).
void wait_for(int fd, short events) {
  // With no timeout, only a signal ends the wait early, and the wait is then restarted.
  pollfd p = {fd, events, 0};
  while (poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

// These errors mean the client is gone rather than the host failing, so callers drop the
// connection instead of aborting.
bool is_disconnect(int e) {
  return e == ECONNRESET || e == EPIPE || e == ENOTCONN || e == ETIMEDOUT;
}

}  // namespace

remote_bitbang_t::remote_bitbang_t(uint16_t port) {
  socket_fd = socket(AF_INET, SOCK_STREAM, 0);
  if (socket_fd < 0) fail("remote_bitbang failed to make socket: %s (%d)\n");
  // Non-blocking, so accept and read return EAGAIN and the code sleeps in poll instead.
  fcntl(socket_fd, F_SETFL, fcntl(socket_fd, F_GETFL) | O_NONBLOCK);
  fcntl(socket_fd, F_SETFD, FD_CLOEXEC);

  int reuseaddr = 1;
  if (setsockopt(socket_fd, SOL_SOCKET, SO_REUSEADDR, &reuseaddr, sizeof(reuseaddr)) < 0) {
    fail("remote_bitbang failed setsockopt: %s (%d)\n");
  }

  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  // Binds to loopback only; port 0 lets the kernel choose, and getsockname then reports the chosen
  // port.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (bind(socket_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) < 0) {
    fail("remote_bitbang failed to bind socket: %s (%d)\n");
  }
  if (listen(socket_fd, 1) < 0) {
    fail("remote_bitbang failed to listen on socket: %s (%d)\n");
  }
  socklen_t addrlen = sizeof(addr);
  if (getsockname(socket_fd, reinterpret_cast<sockaddr*>(&addr), &addrlen) < 0) {
    fail("remote_bitbang getsockname failed: %s (%d)\n");
  }

  // Pins idle high; trstn is set only here.
  tck = tms = tdi = trstn = 1;
  quit = false;

  fprintf(stderr,
          "This emulator compiled with JTAG Remote Bitbang client. To enable, "
          "use +jtag_rbb_enable=1.\n");
  fprintf(stderr, "Listening on port %d\n", ntohs(addr.sin_port));
}

remote_bitbang_t::~remote_bitbang_t() {
  if (client_fd > 0) close(client_fd);
  if (socket_fd >= 0) close(socket_fd);
}

void remote_bitbang_t::accept() {
  fprintf(stderr, "Attempting to accept client socket\n");
  for (;;) {
    int fd = ::accept4(socket_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      client_fd = fd;
      break;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) {
      wait_for(socket_fd, POLLIN);
      continue;
    }
    fail("failed to accept on socket: %s (%d)\n");
  }
  fprintf(stderr, "Accepted successfully.");
}

void remote_bitbang_t::reset() {}

void remote_bitbang_t::set_pins(uint8_t tck_, uint8_t tms_, uint8_t tdi_) {
  tck = tck_;
  tms = tms_;
  tdi = tdi_;
}

void remote_bitbang_t::disconnect() {
  fprintf(stderr, "Remote end disconnected\n");
  close(client_fd);
  client_fd = 0;
}

void remote_bitbang_t::execute_command() {
  char command;
  for (;;) {
    ssize_t n = read(client_fd, &command, 1);
    if (n == 1) break;
    if (n == 0) {
      // The client closed without 'Q': it is gone; wait for the next one.
      fprintf(stderr, "No Command Received.\n");
      disconnect();
      return;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_for(client_fd, POLLIN);
    } else if (errno == EINTR) {
      continue;
    } else if (is_disconnect(errno)) {
      disconnect();
      return;
    } else {
      fail("remote_bitbang failed to read on socket: %s (%d)\n");
    }
  }

  switch (command) {
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': {
      int v = command - '0';
      // Digits encode TCK, TMS and TDI as bits 2, 1 and 0: '5' is 101, giving TCK 1, TMS 0, TDI 1.
      set_pins((v >> 2) & 1, (v >> 1) & 1, v & 1);
      break;
    }
    case 'R': {
      // Answers with the TDO that tick stored just before this command.
      char answer = tdo ? '1' : '0';
      for (;;) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE, so it is handled as a
        // disconnect.
        ssize_t n = send(client_fd, &answer, 1, MSG_NOSIGNAL);
        if (n == 1) break;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          wait_for(client_fd, POLLOUT);
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else if (n < 0 && is_disconnect(errno)) {
          disconnect();
          return;
        } else {
          fail("failed to write to socket: %s (%d)\n");
        }
      }
      break;
    }
    case 'Q': quit = true; break;
    case 'B':
    case 'b':
    case 'r': break;
    default: fprintf(stderr, "remote_bitbang got unsupported command '%c'\n", command); break;
  }

  // After 'Q' the connection is closed and quit stays set, so every later jtag_tick reports the
  // exit code.
  if (quit) disconnect();
}

void remote_bitbang_t::tick(uint8_t* jtag_tck, uint8_t* jtag_tms, uint8_t* jtag_tdi,
                            uint8_t* jtag_trstn, uint8_t jtag_tdo) {
  // A client_fd of 0, as disconnect leaves it, marks no client, so the tick accepts instead.
  if (client_fd > 0) {
    tdo = jtag_tdo;
    execute_command();
  } else {
    accept();
  }
  *jtag_tck = tck;
  *jtag_tms = tms;
  *jtag_tdi = tdi;
  *jtag_trstn = trstn;
}

extern "C" void jtag_init() {
  if (!jtag) jtag = new remote_bitbang_t(remote_jtag_port);
}

extern "C" int jtag_tick(uint8_t* jtag_tck, uint8_t* jtag_tms, uint8_t* jtag_tdi,
                         uint8_t* jtag_trstn, uint8_t jtag_tdo) {
  cosim_perf_count(perf_jtag_tick);
  if (!enable_simjtag) return 0;
  jtag_init();
  jtag->tick(jtag_tck, jtag_tms, jtag_tdi, jtag_trstn, jtag_tdo);
  // Bit 0 of the result flags quit, with err in the bits above it.
  return jtag->quit ? (jtag->err << 1) | 1 : 0;
}
