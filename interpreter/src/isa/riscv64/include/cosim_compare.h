// DUT mode: this hart checked against a second model that implements the
// REF API. The second model's operations are reached through the ref_cosim_
// pointers, which stay null unless a DUT-mode start-up binds them.
#ifndef VOREL_COSIM_COMPARE_H
#define VOREL_COSIM_COMPARE_H

#include "isa-def.h"

extern void (*ref_cosim_memcpy)(uint64_t addr, void *buf, uint64_t n, bool direction);
extern void (*ref_cosim_regcpy)(void *regs, bool direction);
extern void (*ref_cosim_exec)(uint64_t n);
extern void (*ref_cosim_raise_intr)(uint64_t no);
extern int32_t (*ref_cosim_store_commit)(uint64_t *addr, uint64_t *data, uint8_t *mask);
extern void (*ref_cosim_dirty_fsvs)(uint64_t dirties);
extern void (*ref_cosim_flash_cpy)(uint8_t *flash_bin, uint64_t size);
extern void (*ref_cosim_pmpcpy)(void *csrs, bool direction);
extern void (*ref_cosim_pmp_cfg_cpy)(void *csrs, bool direction);

// True when ref_r's register block agrees with this hart's (x0 and mip
// aside) and every queued store matches the second model's. pc only
// appears in the messages.
bool isa_cosim_checkregs(CPU_state *ref_r, vaddr_t pc);
// Hands guest memory and the PMP state to the second model, then stops.
void isa_cosim_attach();

bool cosim_check_reg(const char *name, vaddr_t pc, uint64_t ref, uint64_t dut);
bool cosim_check_vreg(const char *name, vaddr_t pc, const uint64_t *ref, const uint64_t *dut,
                      size_t bytes);
bool cosim_check_store(vaddr_t pc);

#endif
