// The remote-bitbang server.
#include "riscv/remote_bitbang.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "riscv/jtag_dtm.h"

namespace {

// Reads errno before the first fprintf so the printed text and number describe the failed call;
// format takes the error text first and the errno number second.
[[noreturn]] void fail(const char* format) {
  const int err = errno;
  fprintf(stderr, format, strerror(err), err);
  abort();
}

void make_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// The peer went away or stopped taking data: not a reason to stop the
// simulator.
bool client_gone(int err) {
  // The client socket is non-blocking, so a full send buffer (EAGAIN/EWOULDBLOCK) also counts
  // here, and send_answers drops that client instead of waiting.
  return err == EPIPE || err == ECONNRESET || err == ECONNABORTED || err == EAGAIN ||
         err == EWOULDBLOCK || err == ETIMEDOUT || err == ENOTCONN;
}

}  // namespace

// A requested port of 0 lets the system pick one; getsockname below reads back the port actually
// bound so port and the printed line show the real number.
remote_bitbang_t::remote_bitbang_t(uint16_t requested_port, jtag_dtm_t* tap, const char* address)
    : tap(tap) {
  socket_fd = socket(AF_INET, SOCK_STREAM, 0);
  if (socket_fd == -1) fail("remote_bitbang failed to make socket: %s (%d)\n");
  // Non-blocking listening socket: accept() returns at once when nobody is connecting, so tick
  // never stalls the simulator.
  make_nonblocking(socket_fd);

  int reuse = 1;
  if (setsockopt(socket_fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) == -1)
    fail("remote_bitbang failed setsockopt: %s (%d)\n");

  sockaddr_in addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(requested_port);
  if (inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
    fprintf(stderr, "remote_bitbang: \"%s\" is not an IPv4 address\n", address);
    abort();
  }
  if (bind(socket_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == -1)
    fail("remote_bitbang failed to bind socket: %s (%d)\n");
  // A backlog of 1 fits the one-client-at-a-time model.
  if (listen(socket_fd, 1) == -1) fail("remote_bitbang failed to listen on socket: %s (%d)\n");

  socklen_t len = sizeof(addr);
  if (getsockname(socket_fd, reinterpret_cast<sockaddr*>(&addr), &len) == -1)
    fail("remote_bitbang getsockname failed: %s (%d)\n");
  port = ntohs(addr.sin_port);
  printf("Listening for remote bitbang connection on port %d.\n", port);
  fflush(stdout);
}

remote_bitbang_t::~remote_bitbang_t() {
  if (client_fd >= 0) close(client_fd);
  if (socket_fd >= 0) close(socket_fd);
}

void remote_bitbang_t::accept() {
  const int fd = ::accept(socket_fd, nullptr, nullptr);
  if (fd == -1) {
    // No connection waiting, or one that went away before it was taken.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR ||
        errno == EPROTO)
      return;
    fail("failed to accept on socket: %s (%d)\n");
  }
  // From now on tick runs this client's commands instead of accepting.
  client_fd = fd;
  make_nonblocking(client_fd);
  // Clears leftover bytes from a previous client, and re-arms the once-per-connection report of
  // unsupported commands.
  recv_start = recv_end = 0;
  reported_unsupported = false;
}

void remote_bitbang_t::tick() {
  if (client_fd >= 0)
    execute_commands();
  else
    accept();
}

void remote_bitbang_t::drop_client() {
  close(client_fd);
  client_fd = -1;
  recv_start = recv_end = 0;
}

bool remote_bitbang_t::send_answers(size_t count) {
  size_t sent = 0;
  while (sent < count) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error here instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = send(client_fd, send_buf + sent, count - sent, MSG_NOSIGNAL);
    if (n >= 0) {
      sent += size_t(n);
    } else if (errno == EINTR) {
      continue;
    } else if (client_gone(errno)) {
      // A client that resets, closes or stops reading is dropped.
      fprintf(stderr, "remote_bitbang dropped its client: %s (%d)\n", strerror(errno), errno);
      drop_client();
      return false;
    } else {
      fail("failed to write to socket: %s (%d)\n");
    }
  }
  return true;
}

void remote_bitbang_t::execute_commands() {
  unsigned total_processed = 0;
  bool quit = false;
  // If the TAP already sits in Run-Test/Idle, the first byte is run without the stop check below,
  // so a tick does not end at once on a state it started in.
  bool in_rti = tap->state() == jtag_dtm_t::RUN_TEST_IDLE;
  bool entered_rti = false;

  while (true) {
    size_t send_count = 0;
    // Bytes left over from an earlier tick are run before any new read.
    while (recv_start < recv_end) {
      const char command = recv_buf[recv_start];
      switch (command) {
        case 'B':
        case 'b': break;
        case 'r': tap->reset(); break;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
          const int v = command - '0';
          // Bit 2 goes to the first set_pins argument, bit 1 to the second, bit 0 to the third;
          // for example '5' (binary 101) gives (1, 0, 1).
          tap->set_pins((v >> 2) & 1, (v >> 1) & 1, v & 1);
          break;
        }
        case 'R':
          // send_buf holds at most one answer per received byte.
          send_buf[send_count++] = tap->tdo() ? '1' : '0';
          break;
        case 'Q': quit = true; break;
        default:
          // Said once per connection: a client sending garbage would
          // otherwise write a line for every byte.
          if (!reported_unsupported) {
            const unsigned char c = static_cast<unsigned char>(command);
            if (isprint(c))
              fprintf(stderr, "remote_bitbang got unsupported command '%c'", c);
            else
              fprintf(stderr, "remote_bitbang got unsupported command 0x%02x", c);
            fprintf(stderr, "; further ones from this client are ignored without a word\n");
            reported_unsupported = true;
          }
      }
      recv_start++;
      total_processed++;
      // Stops after any byte that brings the TAP into Run-Test/Idle, leaving later bytes in
      // recv_buf for the next tick so the harts get to run in between.
      if (in_rti) {
        in_rti = false;
      } else if (tap->state() == jtag_dtm_t::RUN_TEST_IDLE) {
        entered_rti = true;
        break;
      }
    }

    // Answers go out before the next read, so a debugger waiting on TDO values is not held up.
    if (send_count > 0 && !send_answers(send_count)) return;

    // More than BUF_SIZE bytes handled in one call also ends the tick, bounding how long one
    // client holds the simulator.
    if (total_processed > BUF_SIZE || quit || entered_rti) return;

    // Reached only when recv_buf is used up, so it is refilled from offset 0.
    const ssize_t n = read(client_fd, recv_buf, BUF_SIZE);
    if (n == -1) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return;  // nothing yet
      if (client_gone(errno)) {
        fprintf(stderr, "remote_bitbang dropped its client: %s (%d)\n", strerror(errno), errno);
        drop_client();
        return;
      }
      fail("remote_bitbang failed to read on socket: %s (%d)\n");
    }
    if (n == 0) {
      fprintf(stderr, "Received nothing. Quitting.\n");
      drop_client();
      return;
    }
    recv_start = 0;
    recv_end = n;
  }
}
