// Configuration record of one simulator instance.
#include "riscv/cfg.h"

#include <cstdio>
#include <cstdlib>

bool mem_cfg_t::check_if_supported(reg_t base, reg_t size) {
  const reg_t page_mask = 4096 - 1;
  // The last test catches wrap-around: a base in the top page of the address space with size
  // 0x2000 gives base + size - 1 = 0xfff, which is below base, so the region is refused.
  return size != 0 && (base & page_mask) == 0 && (size & page_mask) == 0 && base + size - 1 >= base;
}

mem_cfg_t::mem_cfg_t(reg_t base, reg_t size) : base(base), size(size) {
  // A broken precondition: stop like a failed assertion, in every build.
  if (!mem_cfg_t::check_if_supported(base, size)) {
    fflush(stdout);
    fprintf(stderr, "%s:%d: %s: Assertion `%s' failed.\n", __FILE__, __LINE__, __PRETTY_FUNCTION__,
            "mem_cfg_t::check_if_supported(base, size)");
    abort();
  }
}

// The defaults are one 2 GiB region at 0x80000000, the single hart 0 (hartids_given false), 16 PMP
// regions, four triggers and no entry_pc.
cfg_t::cfg_t()
    : initrd_range(0, 0), bootargs(nullptr), isa("rv64imafdc_zicntr_zihpm"), priv("MSU"),
      misaligned(false), endianness(endianness_little), pmpregions(16),
      pmpgranularity(4), mem_layout{mem_cfg_t(0x80000000, 0x80000000)}, hartids{0},
      hartids_given(false), real_time_clint(false), num_triggers(4), always_update_vtype(false) {}
