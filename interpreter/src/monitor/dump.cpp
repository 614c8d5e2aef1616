// Run end check, register dump file and the two-hart RAM comparison.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "cpu/cpu.h"
#include "csr.h"
#include "monitor/monitor.h"
#include "utils.h"

// Set elsewhere before the run ends; while it stays null, dump_regs prints a notice and writes
// nothing.
const char *reg_dump_file = nullptr;
const char *mem_dump_file = nullptr;

// A run counts as good only when it reached its end with halt code 0 or was quit; any other state,
// including an end with a nonzero halt code, returns 1. The log is closed here, so later Log lines
// go to stdout.
int is_exit_status_bad() {
  bool good = (vorel_state.state == VOREL_END && vorel_state.halt_ret == 0) ||
              vorel_state.state == VOREL_QUIT;
  if (good)
    Log("VOREL exit with good state: %i, halt ret: %i\n", vorel_state.state,
        (int)vorel_state.halt_ret);
  else
    Log("VOREL exit with bad state: %i, halt ret: %i\n", vorel_state.state,
        (int)vorel_state.halt_ret);
  log_close();
  return good ? 0 : 1;
}

void dump_regs() {
  if (reg_dump_file == nullptr) {
    printf("No register dump file is specified, register dump skipped.\n");
    return;
  }
  FILE *fp = fopen(reg_dump_file, "w");
  if (fp == nullptr) {
    printf("Cannot open file %s, register dump skipped.\n", reg_dump_file);
    return;
  }
  // Runs before the table below copies the cpu fields, so whatever it updates in cpu is what gets
  // written.
  csr_prepare();
  const struct {
    const char *name;
    uint64_t value;
  } words[] = {
      {"mstatus", cpu.mstatus},
      {"mcause", cpu.mcause},
      {"mepc", cpu.mepc},
      {"sstatus", cpu.sstatus},
      {"scause", cpu.scause},
      {"sepc", cpu.sepc},
      {"satp", cpu.satp},
      {"mip", cpu.mip},
      {"mie", cpu.mie},
      {"mscratch", cpu.mscratch},
      {"sscratch", cpu.sscratch},
      {"mideleg", cpu.mideleg},
      {"medeleg", cpu.medeleg},
      {"mtval", cpu.mtval},
      {"stval", cpu.stval},
      {"mtvec", cpu.mtvec},
      {"stvec", cpu.stvec},
      {"vtype", csr_array[CSR_VTYPE]},
      {"vstart", csr_array[CSR_VSTART]},
      {"vxsat", csr_array[CSR_VXSAT]},
      {"vxrm", csr_array[CSR_VXRM]},
      {"vl", csr_array[CSR_VL]},
  };
  // One "name value" line per entry, value in hex without a 0x prefix, followed by 32 "gpr i
  // value" lines and 32 "fpr i value" lines of the raw 64-bit register contents.
  for (const auto &w : words) fprintf(fp, "%s %lx\n", w.name, (unsigned long)w.value);
  for (int i = 0; i < 32; i++) fprintf(fp, "gpr %d %lx\n", i, (unsigned long)cpu.gpr[i]._64);
  for (int i = 0; i < 32; i++) fprintf(fp, "fpr %d %lx\n", i, (unsigned long)cpu.fpr[i]._64);
  fclose(fp);
}

namespace {

// True when every page of [addr, addr + len) is mapped in this process.
bool range_mapped(uintptr_t addr, uint64_t len) {
  // mincore fails when any page of the range is unmapped, and it writes one byte per page into
  // vec. With 4096 entries, each call covers at most 4096 pages: with 4 KiB host pages, a 16 MiB
  // chunk per call.
  const uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
  const uint64_t chunk = page * 4096;
  std::vector<unsigned char> vec(4096);
  for (uint64_t off = 0; off < len; off += chunk) {
    uint64_t n = len - off < chunk ? len - off : chunk;
    if (mincore((void *)(addr + off), n, vec.data()) != 0) return false;
  }
  return true;
}

}  // namespace

void ramcmp() {
  printf("ram cmp called\n");
  // 0x40000000 words of 8 bytes, so 8 GiB per hart; the second hart's RAM starts 0x1000000000
  // bytes above the first.
  const uint64_t words = 0x40000000;
  const uintptr_t a = PMEMBASE, b = PMEMBASE + 0x1000000000ULL;
  // Both harts' RAM must be mapped; a lone hart has nothing to compare.
  if (!range_mapped(a, words * 8) || !range_mapped(b, words * 8)) {
    printf("ram cmp skipped: the RAM of both harts is not mapped\n");
    return;
  }
  const uint64_t *x = (const uint64_t *)a, *y = (const uint64_t *)b;
  // Stops the process with status 1 at the first differing word and prints its word index i, not a
  // byte offset; equal RAM returns normally.
  for (uint64_t i = 0; i < words; i++) {
    if (x[i] != y[i]) {
      printf("Memory diff at 0x%lx\n", (unsigned long)i);
      fflush(stdout);
      exit(1);
    }
  }
}
