// Undo log of guest RAM (builds with CONFIG_STORE_LOG): while the
// enable_store_log switch is on, every guest RAM write first saves the
// doubleword it changes; a restore writes the saved doublewords back,
// newest first.
#ifndef VOREL_STORE_LOG_H
#define VOREL_STORE_LOG_H

#include "common.h"
#include "cosim/cosim_api.h"

#ifdef CONFIG_STORE_LOG
// One record: a doubleword of guest RAM as it was before a write.
typedef struct store_log_t {
  uint64_t addr;  // guest physical address, a multiple of 8
  uint64_t data;  // the doubleword's old contents (little-endian)
} store_log_t;

// The log itself: a last-in-first-out stack without a size limit.
void store_log_stack_push(uint64_t addr, uint64_t data);
store_log_t store_log_stack_top();
void store_log_stack_pop();
bool store_log_stack_empty();
void store_log_stack_reset();

// Records the doubleword that a guest RAM write at addr is about to change.
void pmem_record_store(paddr_t addr);
// Records every doubleword that a write of len bytes at addr is about to
// change (one or two): the write path calls this for each RAM write.
void pmem_record_store_range(paddr_t addr, int len);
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
