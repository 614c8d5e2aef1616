#include "test_sim.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kTracePrefix[] = "[Kestin] ";

// Standard error redirected into an unlinked temporary file opened for
// appending, so the file can be emptied after each read; the real standard
// error stays open as real_fd.
struct stderr_capture_t {
  int file_fd = -1;
  int real_fd = -1;
  std::string partial;  // an unfinished last line

  stderr_capture_t() {
    char name[] = "/tmp/isasim_trace_XXXXXX";
    const int fd = mkstemp(name);
    file_fd = fd < 0 ? -1 : open(name, O_RDWR | O_APPEND);
    if (fd >= 0) {
      close(fd);
      unlink(name);
    }
    if (file_fd < 0) {
      perror("trace capture: temporary file");
      abort();
    }
    fflush(stderr);
    real_fd = dup(STDERR_FILENO);
    if (real_fd < 0 || dup2(file_fd, STDERR_FILENO) < 0) {
      perror("trace capture: dup");
      abort();
    }
  }

  // Appends the trace lines written since the last call to lines.
  void take(std::vector<std::string>& lines) {
    fflush(stderr);
    std::string text = partial;
    char buf[1 << 16];
    off_t at = 0;
    for (ssize_t n; (n = pread(file_fd, buf, sizeof buf, at)) > 0; at += n)
      text.append(buf, size_t(n));
    if (ftruncate(file_fd, 0) != 0) perror("trace capture: ftruncate");
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = text.substr(start, end - start);
      if (line.compare(0, sizeof kTracePrefix - 1, kTracePrefix) == 0) {
        lines.push_back(line.substr(sizeof kTracePrefix - 1));
      } else {
        const std::string out = line + "\n";
        [[maybe_unused]] const ssize_t written = write(real_fd, out.data(), out.size());
      }
    }
    partial = text.substr(start);
  }
};

}  // namespace

std::vector<std::string>& captured_trace_lines() {
  static stderr_capture_t capture;
  static std::vector<std::string> lines;
  capture.take(lines);
  return lines;
}
