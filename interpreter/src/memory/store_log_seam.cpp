// Stand-in for the store log until the log itself is in place: nothing is
// recorded, so the log is always empty and a restore changes nothing.
#include "memory/store_log.h"

#ifdef CONFIG_STORE_LOG
#define WEAK __attribute__((weak))
WEAK void pmem_record_store(paddr_t) {}
WEAK void pmem_record_reset() {}
WEAK void pmem_record_restore() {}
#endif
