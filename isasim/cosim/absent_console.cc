// The interactive console while the library carries none: a request for it
// (debug mode, or ctrlc_pressed set by the embedding program) says so once,
// clears the request and lets the harts run on.  Linked only while
// riscv/interactive.cc is missing from the library.
#include <cstdio>

#include "riscv/sim.h"

void sim_t::interactive() {
  fprintf(stderr, "The interactive console is not available in this build; running on\n");
  ctrlc_pressed = false;
  debug = false;
}
