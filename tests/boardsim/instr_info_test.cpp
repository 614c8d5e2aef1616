// What boardsim's commit records say an instruction writes, for encodings
// taken from the assembler's listing.
#include <gtest/gtest.h>

#include "instr_info.h"

namespace {

using boardsim::decode_instr;

// Which register file a case expects written; kNone also makes the test skip the rd check.
enum Write { kNone, kInt, kFp };

struct Case {
  const char* text;
  uint32_t bits;
  bool rvc;
  Write write;
  int rd;
  bool load, store, sc;
};

// Each row gives the assembler text, used only as the trace label, then the encoding, the
// compressed flag, the expected write and rd, and the load, store and store-conditional flags.
// Compressed encodings are given as 16-bit values.
const Case kCases[] = {
    {"addi a0,a0,1", 0x00150513, false, kInt, 10, false, false, false},
    {"lw a1,0(a0)", 0x00052583, false, kInt, 11, true, false, false},
    {"c.addi a0,1", 0x0505, true, kInt, 10, false, false, false},
    {"c.lw a1,0(a0)", 0x410c, true, kInt, 11, true, false, false},
    {"c.sd a1,8(a0)", 0xe50c, true, kNone, 0, false, true, false},
    {"c.li a0,5", 0x4515, true, kInt, 10, false, false, false},
    {"c.add a0,a1", 0x952e, true, kInt, 10, false, false, false},
    {"c.jalr a0", 0x9502, true, kInt, 1, false, false, false},
    {"c.jr ra", 0x8082, true, kNone, 0, false, false, false},
    {"fadd.d fa0,fa1,fa2", 0x02c5f553, false, kFp, 10, false, false, false},
    {"feq.d a0,fa0,fa1", 0xa2b52553, false, kInt, 10, false, false, false},
    {"fcvt.w.d a1,fa0", 0xc20575d3, false, kInt, 11, false, false, false},
    {"fmv.d.x fa1,a2", 0xf20605d3, false, kFp, 11, false, false, false},
    {"sc.w a4,a2,(a0)", 0x18c5272f, false, kInt, 14, false, true, true},
    {"lr.w a3,(a0)", 0x100526af, false, kInt, 13, true, false, false},
    {"amoadd.d a5,a1,(a0)", 0x00b537af, false, kInt, 15, true, true, false},
    {"csrr t0,mcause", 0x342022f3, false, kInt, 5, false, false, false},
    {"ecall", 0x00000073, false, kNone, 0, false, false, false},
    {"c.fld fa0,0(a0)", 0x2108, true, kFp, 10, true, false, false},
    {"c.fldsp fa0,0(sp)", 0x2502, true, kFp, 10, true, false, false},
    {"c.lw a2,4(a3)", 0x42d0, true, kInt, 12, true, false, false},
    {"c.sw a2,4(a3)", 0xc2d0, true, kNone, 0, false, true, false},
    {"c.addi4spn a3,sp,16", 0x0814, true, kInt, 13, false, false, false},
    {"c.srli a4,1", 0x8305, true, kInt, 14, false, false, false},
    {"beq a0,a1,.", 0x00b50063, false, kNone, 0, false, false, false},
    {"fmadd.s fa0,fa1,fa2,fa3", 0x68c5f543, false, kFp, 10, false, false, false},
    {"vsetvli t0,a0,e32,m1,ta,ma", 0x0d0572d7, false, kInt, 5, false, false, false},
};

// Every row is decoded, and every InstrInfo field the decoder sets is compared. SCOPED_TRACE names
// the failing row.
TEST(BoardsimDecode, WhatEachInstructionWrites) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    // A compressed instruction arrives with the next halfword above it.
    const uint32_t fetched = c.rvc ? (0xdead0000u | c.bits) : c.bits;
    // A compressed row such as 0x0505 is fed as 0xdead0505, so the decoder must choose the 16-bit
    // path from the low bits alone.
    const boardsim::InstrInfo in = decode_instr(fetched);
    EXPECT_EQ(in.rvc, c.rvc);
    // For compressed rows this holds only if the decoder masks off the 0xdead upper half.
    EXPECT_EQ(in.bits, c.bits);
    EXPECT_EQ(in.int_write, c.write == kInt);
    EXPECT_EQ(in.fp_write, c.write == kFp);
    // Rows that write nothing list rd 0, but their rd is not compared.
    if (c.write != kNone) {
      EXPECT_EQ(in.rd, c.rd);
    }
    EXPECT_EQ(in.is_load, c.load);
    EXPECT_EQ(in.is_store, c.store);
    EXPECT_EQ(in.is_sc, c.sc);
  }
}

}  // namespace
