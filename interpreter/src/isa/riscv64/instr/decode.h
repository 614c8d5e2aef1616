// Decode record, operands, instruction-word views and the handler index.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common.h"
#include "exec_list.h"

// Handler index: one entry per handler of the list, in list order.
enum {
// INSTR_ALL expands this once per handler, so the IDs run from 0 in list order and EXEC_ID_COUNT
// is the handler count. The same list generates the declarations below, which keeps the table
// order matching these IDs.
#define DEF_EXEC_ID(name) EXEC_ID_##name,
  INSTR_ALL(DEF_EXEC_ID)
#undef DEF_EXEC_ID
      EXEC_ID_COUNT
};

// Instruction classes recorded by decode.
enum { INSTR_TYPE_N = 0, INSTR_TYPE_J = 1, INSTR_TYPE_B = 2, INSTR_TYPE_I = 3 };

// OP-V operand forms.
enum { SRC_VV = 0, SRC_VI = 1, SRC_VX = 2, SRC_VF = 3, SRC_V = 4 };

#define OP_STR_SIZE 40

// Which union member holds the value depends on the handler: preg for a register operand, imm or
// simm for an immediate. The reg field carries a register number.
struct Operand {
  union {
    rtlreg_t *preg;
    word_t imm;
    sword_t simm;
  };
  rtlreg_t val;  // spare cell, never touched by decode
  uint8_t reg;
#ifdef CONFIG_DEBUG
  char str[OP_STR_SIZE];
#endif
};

// The instruction word.  A 16-bit instruction sits in the low half of `val`
// with the high half zero.
struct ISADecodeInfo {
  // Every struct is a bit-field view of the same 32-bit word. Each view relies on the compiler
  // allocating fields from the least significant bit up, which C++ leaves implementation-defined.
  union {
    struct {
      uint32_t opcode1_0 : 2, opcode6_2 : 5, rd : 5, funct3 : 3, rs1 : 5, rs2 : 5, funct7 : 7;
    } r;
    struct {
      uint32_t opcode1_0 : 2, opcode6_2 : 5, rd : 5, funct3 : 3, rs1 : 5;
      // Declared signed, so reading this field sign-extends the 12-bit immediate.
      int32_t simm11_0 : 12;
    } i;
    struct {
      uint32_t opcode1_0 : 2, opcode6_2 : 5, imm4_0 : 5, funct3 : 3, rs1 : 5, rs2 : 5;
      int32_t simm11_5 : 7;
    } s;
    struct {
      uint32_t opcode1_0 : 2, opcode6_2 : 5, imm11 : 1, imm4_1 : 4, funct3 : 3, rs1 : 5, rs2 : 5,
          imm10_5 : 6;
      int32_t simm12 : 1;
    } b;
    struct {
      uint32_t opcode1_0 : 2, opcode6_2 : 5, rd : 5;
      // Signed 20 bits; the U-type immediate is this value shifted left by 12.
      int32_t simm31_12 : 20;
    } u;
    struct {
      uint32_t opcode1_0 : 2, opcode6_2 : 5, rd : 5, imm19_12 : 8, imm11 : 1, imm10_1 : 10;
      int32_t simm20 : 1;
    } j;
    struct {
      uint32_t pad7 : 20, csr : 12;
    } csr;
    struct {
      uint32_t opcode1_0 : 2, opcode6_2 : 5, rd : 5, rm : 3, rs1 : 5, rs2 : 5, fmt : 2, funct5 : 5;
    } fp;
    struct {
      uint32_t pad0 : 7, v_vd : 5, v_funct3 : 3, v_vs1 : 5, v_vs2 : 5, v_vm : 1, v_funct6 : 6;
    } v_opv;
    struct {
      uint32_t pad0 : 15;
      // Covers the same bits 19:15 as v_imm5 in v_opimm, read as signed.
      int32_t v_simm5 : 5;
      uint32_t v_zimm : 11, v_bigbit : 1;
    } v_opsimm;
    struct {
      uint32_t pad0 : 15, v_imm5 : 5, v_vs2 : 5, v_vm : 1, v_i : 1, pad1 : 5;
    } v_opimm;
    struct {
      uint32_t pad0 : 15, v_zimm5 : 5, v_zimm : 10, v_bigbit : 2;
    } v_vseti;
    struct {
      uint32_t pad0 : 12, v_width : 3, pad1 : 5, v_lsumop : 5, pad2 : 1, v_mop : 2, v_mew : 1,
          v_nf : 3;
    } vldfp;
    struct {
      uint32_t pad0 : 7, v_vs3 : 5, pad1 : 8, v_sumop : 5;
    } vstfp;
    struct {
      uint32_t pad0 : 26, v_wd : 1, v_amoop : 5;
    } vamo;
    uint32_t val;
  } instr;
};

struct Decode;
typedef void (*EHelper_t)(Decode *s);

struct Decode {
  // The two pointer pairs share the first 16 bytes, which is why pc sits at offset 16.
  union {
    struct {
      Decode *tnext, *ntnext;
    };
    struct {
      Decode *list_next, *bb_src;
    };
  };
  vaddr_t pc;
  vaddr_t snpc;  // static next pc
  EHelper_t EHelper;
  Operand dest, src1, src2;
  vaddr_t jnpc;
  uint16_t idx_in_bb;
  uint8_t type;
  ISADecodeInfo isa;
#ifdef CONFIG_DEBUG
  char logbuf[360];
#endif
  int32_t v_width;
  int32_t v_nf;
  int32_t v_lsumop;
  uint32_t vm;
  uint32_t src_vmode;
  rtlreg_t tmp_reg[4];
  uint8_t *last_access_host_addr;
};

static_assert(sizeof(ISADecodeInfo) == 4);
#ifdef CONFIG_DEBUG
// Operand is 8 + 8 + 1 + 40 = 57 bytes, padded to 64.
static_assert(sizeof(Operand) == 64);
static_assert(offsetof(Operand, val) == 8 && offsetof(Operand, reg) == 16 &&
              offsetof(Operand, str) == 17);
// dest at 40 follows 16 bytes of links plus pc, snpc and EHelper. Each Operand then adds 64, so
// src1 sits at 104 and src2 at 168.
static_assert(offsetof(Decode, dest) == 40 && offsetof(Decode, src1) == 104 &&
              offsetof(Decode, src2) == 168 && offsetof(Decode, jnpc) == 232 &&
              offsetof(Decode, idx_in_bb) == 240 && offsetof(Decode, type) == 242 &&
              offsetof(Decode, isa) == 244 && offsetof(Decode, logbuf) == 248 &&
              offsetof(Decode, v_width) == 608 && offsetof(Decode, v_nf) == 612 &&
              offsetof(Decode, v_lsumop) == 616 && offsetof(Decode, vm) == 620 &&
              offsetof(Decode, src_vmode) == 624 && offsetof(Decode, tmp_reg) == 632 &&
              offsetof(Decode, last_access_host_addr) == 664);
static_assert(sizeof(Decode) == 672);
#else
// 8 + 8 + 1 = 17 bytes, padded to 24 when the debug text is absent.
static_assert(sizeof(Operand) == 24);
static_assert(offsetof(Operand, val) == 8 && offsetof(Operand, reg) == 16);
// With 24-byte operands, src1 sits at 64 and src2 at 88. isa is 4-aligned at 124, right after type
// at 122.
static_assert(offsetof(Decode, dest) == 40 && offsetof(Decode, src1) == 64 &&
              offsetof(Decode, src2) == 88 && offsetof(Decode, jnpc) == 112 &&
              offsetof(Decode, idx_in_bb) == 120 && offsetof(Decode, type) == 122 &&
              offsetof(Decode, isa) == 124 && offsetof(Decode, v_width) == 128 &&
              offsetof(Decode, v_nf) == 132 && offsetof(Decode, v_lsumop) == 136 &&
              offsetof(Decode, vm) == 140 && offsetof(Decode, src_vmode) == 144 &&
              offsetof(Decode, tmp_reg) == 152 && offsetof(Decode, last_access_host_addr) == 184);
static_assert(sizeof(Decode) == 192);
#endif
static_assert(offsetof(Decode, pc) == 16 && offsetof(Decode, snpc) == 24 &&
              offsetof(Decode, EHelper) == 32);

// Returns the whole word; for a 16-bit instruction the upper half is zero.
static inline uint32_t get_instr(const Decode *s) { return s->isa.instr.val; }

// Handlers, generated from the list.
#define DECL_EXEC(name) void exec_##name(Decode *s);
// Declares one exec_ function per list entry, in the same order as the EXEC_ID values.
INSTR_ALL(DECL_EXEC)
#undef DECL_EXEC

extern const EHelper_t g_exec_table[EXEC_ID_COUNT];
// Indexed by EXEC_ID like g_exec_table, one name per handler.
extern const char *const g_exec_name[EXEC_ID_COUNT];

// Fetch and decode the instruction at s->pc.  Returns its handler index.
int isa_fetch_decode(Decode *s);

// Decode-owned globals.
#ifdef CONFIG_DEBUG
// The trace text of the last decoded instruction.
extern char log_asmbuf[200];
extern char log_bytebuf[80];
#endif
extern rtlreg_t zero_null;
extern const char *const regsl[32];
extern const char *const fpregsl[32];
extern const char *const vregsl[32];
