// Stand-ins for the parts of the host that start-up, shut-down and the run
// control call but that may not be linked into the program yet.  Each is a
// weak definition: the real function, defined anywhere in the host library,
// replaces it at link time.  Remove a stand-in once its part is in place.
//
// Without the checker, records are taken from the ring and the end test of
// a trap is applied, but nothing is compared with a reference model.

#include <cstdio>

#include "common/perfcnt.h"
#include "cosim/diffstate.h"
#include "fpga/fpga.h"

#define STANDIN __attribute__((weak))

namespace {
const CoSimState* standin_current = nullptr;
}

STANDIN void init_vorelproxy(uint64_t) {}

STANDIN void cosim_init() {
  cosim_perfcnt_init();
  diffstate_buffer_init();
  standin_current = diffstate_buffer[0]->get(0, 0);
}

STANDIN void cosim_finish() {
  cosim_perfcnt_finish(standin_current ? standin_current->trap.cycleCnt : 0);
  diffstate_buffer_free();
  standin_current = nullptr;
}

STANDIN int cosim_nstep(int n, bool) {
  cosim_perf_count(perf_cosim_nstep);
  if (n <= 0 || diffstate_buffer == nullptr) return -1;
  for (int i = 0; i < n; i++) {
    CoSimState* s = diffstate_buffer[0]->next();
    standin_current = s;
    if (s->trap.hasTrap) {
      const int64_t code = static_cast<int64_t>(s->trap.code);
      if (code == -1) continue;
      return (code >= 0 && code <= 7) ? static_cast<int>(code) : 1;
    }
  }
  return -1;
}

STANDIN const CoSimState* cosim_dut_state() { return standin_current; }
STANDIN void cosim_warmup_snapshot() {}
STANDIN void cosim_display_stats() {}
STANDIN void cosim_warmup_display_stats() {}
