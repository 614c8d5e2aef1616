// Runs a piece of test code in a forked child with its standard output and
// error captured, for code that ends the process.  The child is killed when
// it runs longer than the time bound.
#pragma once

#include <functional>
#include <string>

struct ChildResult {
  bool exited = false;  // ended through exit(), not a signal
  int status = -1;      // exit status when exited, else the signal number
  std::string output;   // standard output and standard error, interleaved
};

// `input` is written to the child's standard input, which is then closed.
ChildResult run_in_child(const std::function<void()>& body, const std::string& input = "",
                         unsigned timeout_seconds = 20);
