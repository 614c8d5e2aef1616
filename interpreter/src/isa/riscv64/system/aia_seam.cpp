// Minimal AIA state: no priorities, top-interrupt registers left as stored.
#include "csr.h"

#define WEAK __attribute__((weak))

WEAK void init_iprio() { cpu.external_interrupt_select = false; }
WEAK void isa_update_mtopi() {}
WEAK void isa_update_stopi() {}
WEAK void isa_update_vstopi() {}
