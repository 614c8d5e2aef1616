// Puts one end of a pipe in place of a standard descriptor for the life of
// the object: standard input reads what the test writes to ends[1];
// standard output and error write what the test reads from ends[0].
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class redirect {
 public:
  explicit redirect(int fd) : fd(fd) {
    fflush(nullptr);
    saved = dup(fd);
    EXPECT_EQ(pipe(ends), 0);
    dup2(fd == 0 ? ends[0] : ends[1], fd);
  }
  ~redirect() {
    fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    close(ends[0]);
    close(ends[1]);
  }
  // Everything written so far, without waiting for more.
  std::string drain() {
    fflush(nullptr);
    std::string out;
    int flags = fcntl(ends[0], F_GETFL);
    fcntl(ends[0], F_SETFL, flags | O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = read(ends[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    fcntl(ends[0], F_SETFL, flags);
    return out;
  }
  int fd, saved, ends[2];
};
