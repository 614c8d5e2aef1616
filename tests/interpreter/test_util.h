// Helpers of the interpreter tests.
#pragma once

#include <functional>
#include <string>

// Runs `fn` with standard output (fd 1) redirected to a temporary file and
// returns what it wrote.
std::string capture_stdout(const std::function<void()> &fn);
// Same for standard error (fd 2).
std::string capture_stderr(const std::function<void()> &fn);
