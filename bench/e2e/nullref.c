/* A REF library that does nothing: it keeps the register block it was
   given and executes no instruction, so the host's own path (reading,
   filing, unpacking and comparing) is all that a run measures. */
#include <string.h>

#include "cosim/cosim_api.h"

static CosimRegBlock state;

void cosim_init(void) { memset(&state, 0, sizeof state); }
void cosim_regcpy(void *dut, bool direction, bool on_demand) {
  (void)on_demand;
  if (direction == COSIM_TO_REF)
    memcpy(&state, dut, sizeof state);
  else
    memcpy(dut, &state, sizeof state);
}
void cosim_csrcpy(void *dut, bool direction) { (void)dut; (void)direction; }
void cosim_memcpy(uint64_t addr, void *buf, uint64_t n, bool direction) {
  (void)addr; (void)buf; (void)n; (void)direction;
}
void cosim_exec(uint64_t n) { (void)n; }
void cosim_display(void) {}
void update_dynamic_config(DynamicConfig *config) { (void)config; }
void cosim_uarchstatus_sync(SyncState *sync) { (void)sync; }
int32_t cosim_store_commit(uint64_t *saddr, uint64_t *sdata, uint8_t *smask) {
  (void)saddr; (void)sdata; (void)smask;
  return 0;
}
void cosim_raise_intr(uint64_t no) { (void)no; }
void cosim_load_flash_v2(const void *bytes, uint64_t size) { (void)bytes; (void)size; }
void cosim_set_ramsize(uint64_t size) { (void)size; }
