// The checker's own cost per record: Cosim::check_all on records that agree
// with the REF, against a REF that executes nothing, so that what is
// measured is the replay bookkeeping, the commit history, the register-block
// read-back and the comparison.  The proxy is bound to a library that does
// nothing (bench/e2e/nullref.c); its copy and execution calls are then
// pointed at the in-process ones below, so that no library's build flags
// weigh on the figures.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "common/common.h"
#include "cosim/cosim.h"
#include "cosim/refproxy.h"

namespace {

CosimRegBlock ref_regs;

void bench_regcpy(void* dut, bool direction, bool) {
  if (direction == COSIM_TO_REF)
    memcpy(&ref_regs, dut, sizeof ref_regs);
  else
    memcpy(dut, &ref_regs, sizeof ref_regs);
}
void bench_exec(uint64_t) {}

// A record with `commits` valid commit slots whose state the REF holds.
struct Fixture {
  Cosim checker{0};
  CoSimState rec{};
  int commits;

  explicit Fixture(int n) : commits(n) {
    setenv("CHECKER_BENCH_REF_DIR", CHECKER_BENCH_REF_DIR, 1);
    bool verbose = sim_verbose;
    sim_verbose = false;
    checker.ref_proxy = new RefProxy(0, 0, "CHECKER_BENCH_REF_DIR", CHECKER_BENCH_REF_FILE);
    sim_verbose = verbose;
    checker.ref_proxy->ref_regcpy = bench_regcpy;
    checker.ref_proxy->ref_exec = bench_exec;
    for (int i = 0; i < 32; i++) rec.regs_int.gpr[i] = 0x1000 + i;
    for (int i = 0; i < 32; i++) rec.regs_fp.fpr[i] = 0x2000 + i;
    rec.csr.privilegeMode = 3;
    rec.csr.mstatus = 0xa00000000ULL;
    rec.trap.cycleCnt = 1000;
    for (int i = 0; i < commits; i++) {
      rec.commit[i].pc = 0x80000000 + 4 * i;
      rec.commit[i].instr = 0x00a00513;
      rec.commit[i].rfwen = 1;
      rec.commit[i].wpdest = 10;
      rec.commit_data[i].data = 0x1000 + 10;
    }
    checker.dut_state = &rec;
    checker.first_commit_done = true;
    checker.last_commit_cycle = rec.trap.cycleCnt;
    checker.ref_proxy->regcpy(&rec);
  }
  void arm() {
    for (int i = 0; i < commits; i++) rec.commit[i].valid = 1;
  }
};

void BM_CheckRecord(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.arm();
    int answer = f.checker.check_all();
    if (answer != 0) {
      state.SkipWithError("the record did not compare equal");
      break;
    }
    benchmark::DoNotOptimize(answer);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
  state.SetLabel("items = commits");
}
BENCHMARK(BM_CheckRecord)->Arg(1)->Arg(8)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
