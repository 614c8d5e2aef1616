// Byte-wise console on the host's standard input and output.
#pragma once

class canonical_terminal_t {
 public:
  // The next byte of standard input (0 to 255) when one is waiting, else -1.
  static int read();
  // Writes one byte to standard output at once.
  static void write(char ch);
};
