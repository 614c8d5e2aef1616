// Profiling and checkpoint state of a stand-alone run.
#include "cpu/cpu.h"
#include "monitor/monitor.h"

// Defaults of a stand-alone run: no profiling, no checkpoints, zero intervals.
int profiling_state = NoProfiling;
int checkpoint_state = NoCheckpoint;
uint64_t checkpoint_interval = 0;
uint64_t warmup_interval = 0;
uint64_t checkpoint_icount_base = 0;
bool checkpoint_taking = false;
bool recvd_manual_oneshot_cpt = false;
bool recvd_manual_uniform_cpt = false;
bool force_cpt_mmode = false;
bool donot_skip_boot = false;
bool workload_loaded = false;

// Marks the workload as loaded and takes the current absolute instruction count as
// checkpoint_icount_base.
void start_profiling() {
  workload_loaded = true;
  checkpoint_icount_base = get_abs_instr_count();
  Log("Start profiling. Setting inst count base to Current inst count %lu.\n",
      (unsigned long)checkpoint_icount_base);
}

// Both do nothing in this build.
void simpoint_profiling() {}
void init_aligncheck() {}
