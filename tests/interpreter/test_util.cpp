/*
 * Captures whatever a callback writes to fd 1 or fd 2 by pointing that descriptor at an unlinked
 * temporary file and reading the file back afterwards. Reads whole files, and moves the process
 * into a fresh directory for as long as a PrivateWorkDir lives.
 */
#include "test_util.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

static std::string capture_fd(int fd, const std::function<void()> &fn) {
  FILE *stream = fd == 1 ? stdout : stderr;
  // Flushing before the redirect sends earlier buffered output to the real descriptor. The second
  // flush after fn pushes fn's buffered output into the file before the descriptor is restored.
  fflush(stream);
  char path[] = "/tmp/interp-test-XXXXXX";
  int tmp = mkstemp(path);
  if (tmp < 0) abort();
  // Once unlinked, the file is reachable only through tmp, so it disappears when tmp is closed.
  unlink(path);
  int saved = dup(fd);
  dup2(tmp, fd);
  fn();
  fflush(stream);
  dup2(saved, fd);
  close(saved);
  std::string out;
  lseek(tmp, 0, SEEK_SET);
  char buf[4096];
  ssize_t n;
  while ((n = read(tmp, buf, sizeof buf)) > 0) out.append(buf, n);
  close(tmp);
  return out;
}

std::string capture_stdout(const std::function<void()> &fn) {
  return capture_fd(1, fn);
}

std::string capture_stderr(const std::function<void()> &fn) {
  return capture_fd(2, fn);
}

std::string read_file(const char *path) {
  std::string s;
  if (FILE *fp = fopen(path, "rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
    fclose(fp);
  }
  return s;
}

PrivateWorkDir::PrivateWorkDir() {
  char tmpl[] = "work-XXXXXX";
  if (mkdtemp(tmpl) == nullptr || chdir(tmpl) != 0) {
    perror("private work directory");
    abort();
  }
  dir_ = tmpl;
}

PrivateWorkDir::~PrivateWorkDir() {
  std::error_code ec;
  // Goes back to the directory the constructor started from and removes the work tree only if that
  // chdir succeeds. Removal errors go into ec and are ignored.
  if (chdir("..") == 0) std::filesystem::remove_all(dir_, ec);
}
