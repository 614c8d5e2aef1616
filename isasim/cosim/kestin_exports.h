// Exports of this library beyond the REF API slot table: calls the host
// does not look up, which this library accepts (the copy and sync calls do
// nothing) or answers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "cosim/cosim_api.h"

#ifdef __cplusplus
extern "C" {
#endif

COSIM_EXPORT void cosim_pmpcpy(void *dut, bool direction);
COSIM_EXPORT void cosim_pmp_cfg_cpy(void *dut, bool direction);
COSIM_EXPORT void debug_mem_sync(uint64_t addr, void *bytes, size_t len);
/* Marks mstatus.FS or VS (bits) Dirty. */
COSIM_EXPORT void cosim_dirty_fsvs(uint64_t bits);
/* The register dump of cosim_display. */
COSIM_EXPORT void isa_reg_display(void);

#ifdef __cplusplus
}
#endif
