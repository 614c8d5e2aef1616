// The hart state and services that decode reads.
//
// Decode depends on the data-access translation decision, the floating-point
// and vector unit states, vtype and the execute triggers.  The functions
// below are owned by the translation (mmu.cpp), floating-point and vector
// (fp_unit.cpp) and trigger code; the decode tests replace them with fakes.
#pragma once

#include "cpu/cpu.h"
#include "csr.h"
#include "decode.h"
#include "intr.h"
#include "isa-def.h"
#include "memory/vaddr.h"

// Data-access translation decision, as cached by the translation code
// (MMU_DIRECT / MMU_TRANSLATE, memory/vaddr.h).
int get_data_mmu_state();

// True when mstatus.FS (and vsstatus.FS while V = 1) is not Off.
bool fp_enable();
// True when mstatus.VS (and vsstatus.VS while V = 1) is not Off.
bool vp_enable();

// Execute triggers (check_triggers_mcontrol6, trigger_handler).
#include "trigger.h"

// Current vtype CSR value.
static inline word_t decode_vtype() { return csr_array[CSR_VTYPE]; }

// Register cells of the hart.
static inline rtlreg_t *gpr_cell(uint32_t i) { return &cpu.gpr[i]._64; }
static inline rtlreg_t *fpr_cell(uint32_t i) { return &cpu.fpr[i]._64; }
static inline TriggerModule *decode_trigger_module() { return cpu.TM; }
