// Helpers of the interpreter tests.
#pragma once

#include <functional>
#include <string>

// Runs `fn` with standard output (fd 1) redirected to a temporary file and
// returns what it wrote.
std::string capture_stdout(const std::function<void()> &fn);
// Same for standard error (fd 2).
std::string capture_stderr(const std::function<void()> &fn);

// The whole content of a file; empty when it cannot be read.
std::string read_file(const char *path);

// A fresh directory that the test process works in while the object lives.
// The default build's cosim_init creates its per-hart log file in the working
// directory, and test processes run side by side.
class PrivateWorkDir {
 public:
  PrivateWorkDir();
  ~PrivateWorkDir();
  PrivateWorkDir(const PrivateWorkDir &) = delete;
  PrivateWorkDir &operator=(const PrivateWorkDir &) = delete;

 private:
  std::string dir_;
};
