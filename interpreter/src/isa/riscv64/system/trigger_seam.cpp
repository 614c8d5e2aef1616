// Minimal trigger module: four disabled mcontrol6 triggers.
#include "csr.h"

static TriggerModule trigger_module;

__attribute__((weak)) void init_trigger() {
  cpu.TM = &trigger_module;
  for (int i = 0; i < CONFIG_TRIGGER_NUM; i++)
    trigger_module.triggers[i].tdata1 = 0xf000000000000000ULL;
  csr_array[CSR_TSELECT] = 0;
  csr_array[CSR_TINFO] = 0x40;
}
