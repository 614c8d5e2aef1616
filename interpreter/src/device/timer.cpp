// The core-local timer (CLINT) at 0x38000000. Time does not advance by
// itself in this build: mtime changes only when the guest stores to it.
#include <cstring>

#include "csr.h"
#include "device/map.h"

static uint8_t *clint_base = nullptr;
static uint64_t *mtime = nullptr;
static uint64_t *mtimecmp = nullptr;

void timer_wait_for_interrupt() {}
int get_riscv_timer_interrupt() { return 0; }

static void clint_io_handler(uint32_t, int, bool) { update_riscv_timer(); }

void init_mtimer_regs(void *mt, void *mtc) {
  mtime = (uint64_t *)mt;
  mtimecmp = (uint64_t *)mtc;
}

void init_clint() {
  clint_base = new_space(0x10000);
  init_mtimer_regs(clint_base + CLINT_MTIME, clint_base + CLINT_MTIMECMP);
  add_mmio_map("clint", CONFIG_CLINT_MMIO, clint_base, 0x10000, clint_io_handler);
}

void init_riscv_timer() {
  // The device is created and registered on the first reset only; a later
  // reset clears its registers instead of adding another map.
  if (clint_base == nullptr) {
    init_clint();
    Assert(mtime != ((void *)0), "timer registers missing");
    Assert(mtimecmp != ((void *)0), "timer registers missing");
    add_alarm_handle(update_riscv_timer);
  } else {
    memset(clint_base, 0, 0x10000);
  }
}

uint64_t get_mtime() { return *mtime; }
uint64_t get_htime() { return *mtime + csr_array[CSR_HTIMEDELTA]; }

void set_mtime(uint64_t value) {
  update_riscv_timer();
  *mtime = value;
}
