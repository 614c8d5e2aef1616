// The decoder's record and entry points as the execution loop sees them:
// `Decode`, isa_fetch_decode(), g_exec_table and the trace text buffers.
#ifndef VOREL_DECODE_SEAM_H
#define VOREL_DECODE_SEAM_H

#include "isa/riscv64/instr/decode.h"

#endif
