/*
 * Moves single bytes between the target console and the host terminal: read polls standard input
 * without waiting and takes a byte only if one is ready, while write retries until standard output
 * has taken its byte.
 */
#include "frontend/term.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int canonical_terminal_t::read() {
  struct pollfd pfd = {0, POLLIN, 0};
  if (poll(&pfd, 1, 0) != 1 || !(pfd.revents & POLLIN)) return -1;
  unsigned char ch;
  if (::read(0, &ch, 1) != 1) return -1;
  return ch;
}

void canonical_terminal_t::write(char ch) {
  for (;;) {
    ssize_t n = ::write(1, &ch, 1);
    if (n == 1) return;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking standard output that is full: wait until it drains.
      struct pollfd pfd = {1, POLLOUT, 0};
      poll(&pfd, 1, -1);
      continue;
    }
    abort();
  }
}
