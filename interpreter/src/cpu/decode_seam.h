// The decoder's record and entry points as the execution loop sees them.
// The decoder (src/isa/riscv64/instr) provides the real definitions; until
// it is present a minimal stand-in (decode_standin.cpp) decodes nothing and
// makes every instruction an illegal instruction.
#ifndef VOREL_DECODE_SEAM_H
#define VOREL_DECODE_SEAM_H

#include "common.h"

#if __has_include("isa/riscv64/instr/decode.h")
#include "isa/riscv64/instr/decode.h"
#define VOREL_HAVE_DECODER 1
#else
struct Decode;
typedef void (*EHelper_t)(Decode *s);
struct ISADecodeInfo {
  union {
    uint32_t val;
  } instr;
};
struct Decode {
  Decode *link[2];
  vaddr_t pc;
  vaddr_t snpc;
  EHelper_t EHelper;
  ISADecodeInfo isa;
  char logbuf[360];
};
extern const EHelper_t g_exec_table[];
int isa_fetch_decode(Decode *s);
extern char log_asmbuf[200];
extern char log_bytebuf[80];
#endif

#endif
