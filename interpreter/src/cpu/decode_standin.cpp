// Stand-in for the decoder while it is absent from the tree: fetches the
// instruction bits and sends every instruction to the illegal-instruction
// handler.
#include "cpu/decode_seam.h"

#ifndef VOREL_HAVE_DECODER
#include <cstdio>
#include <cstring>

#include "cpu/cpu.h"
#include "isa-def.h"
#include "intr.h"
#include "memory/vaddr.h"

// Trace text of the last decode; isa_fetch_decode writes the instruction bytes into log_bytebuf
// and the mnemonic into log_asmbuf.
char log_asmbuf[200];
char log_bytebuf[80];

// Register name tables, indexed by register number 0 to 31.
const char *const regsl[32] = {
    "$0", "ra", "sp", "gp", "tp",  "t0",  "t1", "t2", "s0", "s1", "a0",
    "a1", "a2", "a3", "a4", "a5",  "a6",  "a7", "s2", "s3", "s4", "s5",
    "s6", "s7", "s8", "s9", "s10", "s11", "t3", "t4", "t5", "t6"};
const char *const fpregsl[32] = {
    "ft0", "ft1", "ft2",  "ft3",  "ft4", "ft5", "ft6",  "ft7",
    "fs0", "fs1", "fa0",  "fa1",  "fa2", "fa3", "fa4",  "fa5",
    "fa6", "fa7", "fs2",  "fs3",  "fs4", "fs5", "fs6",  "fs7",
    "fs8", "fs9", "fs10", "fs11", "ft8", "ft9", "ft10", "ft11"};
const char *const vregsl[32] = {
    "v0 ", "v1 ", "v2 ", "v3 ", "v4 ", "v5 ", "v6 ", "v7 ",
    "v8 ", "v9 ", "v10", "v11", "v12", "v13", "v14", "v15",
    "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23",
    "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31"};

// Every instruction dispatched here raises an illegal-instruction exception.
static void exec_inv(Decode *) { longjmp_exception(EX_II); }

// The table has one entry, so the index 0 that isa_fetch_decode returns is the only valid one.
const EHelper_t g_exec_table[] = {exec_inv};

// Fetches one 16-bit parcel. Low bits 11 mark a 32-bit instruction, so a second parcel is fetched
// above it and snpc advances by 4 in all. For example, 0x0513 ends in 11 and takes two parcels,
// while 0x4501 ends in 01 and takes one.
int isa_fetch_decode(Decode *s) {
  uint32_t lo = vaddr_ifetch(s->snpc, 2);
  s->snpc += 2;
  uint32_t val = lo;
  if ((lo & 3) == 3) {
    val |= (uint32_t)vaddr_ifetch(s->snpc, 2) << 16;
    s->snpc += 2;
  }
  s->isa.instr.val = val;
  // The mnemonic is always "inv"; only the byte text reflects the bits fetched.
  strcpy(log_asmbuf, "inv");
  if ((lo & 3) == 3)
    snprintf(log_bytebuf, sizeof log_bytebuf, "%08x", val);
  else
    snprintf(log_bytebuf, sizeof log_bytebuf, "%04x", val);
  return 0;
}
#endif
