// Undo log of guest RAM (builds with CONFIG_STORE_LOG): while the
// enable_store_log switch is on, every guest RAM write first saves the
// doubleword it changes; a restore writes the saved doublewords back,
// newest first.
#ifndef VOREL_STORE_LOG_H
#define VOREL_STORE_LOG_H

#include "common.h"
#include "cosim/cosim_api.h"

#ifdef CONFIG_STORE_LOG
// Records the doubleword that a guest RAM write at addr is about to change.
void pmem_record_store(paddr_t addr);
// Empties the log without touching memory.
void pmem_record_reset();
// Writes every logged doubleword back, newest first, and empties the log.
void pmem_record_restore();

extern "C" {
COSIM_EXPORT void cosim_store_log_reset(void);
COSIM_EXPORT void cosim_store_log_restore(void);
}
#endif

#endif
