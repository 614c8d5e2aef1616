// Floating-point and vector unit state, and the command word of the
// floating-point engines.
//
// Handlers never call the floating-point library: they pack an operation
// code and an operand width into a command word with FPCALL_CMD and pass it
// with their operand cells through rtl_hostcall (HOSTCALL_FP for scalar
// instructions, HOSTCALL_VFP for vector elements).
#ifndef VOREL_FPU_H
#define VOREL_FPU_H

#include "common.h"

struct Decode;

/* ---- command word ------------------------------------------------------ */

#define FPCALL_CMD(op, w) ((uint32_t)(((uint32_t)(op) << 16) | (uint32_t)(w)))
#define FPCALL_OP(cmd) ((uint32_t)(cmd) >> 16)
#define FPCALL_W(cmd) ((uint32_t)(cmd)&0xF)

// Operand widths.
enum {
  FPCALL_W8 = 0,  // 8-bit integer source (vector only)
  FPCALL_W16 = 1,
  FPCALL_W32 = 2,
  FPCALL_W64 = 3,
  FPCALL_W128 = 4,             // no operation uses it
  FPCALL_W80 = 5,              // no operation uses it
  FPCALL_W16_to_32 = 6,        // vector: both binary16, widened
  FPCALL_W32_to_64 = 7,        // vector: both binary32, widened
  FPCALL_SRC1_W16_to_32 = 8,   // vector: first binary16 widened, second binary32
  FPCALL_SRC2_W16_to_32 = 9,   // vector: first binary32, second binary16 widened
  FPCALL_SRC1_W32_to_64 = 10,  // vector: first binary32 widened, second binary64
  FPCALL_SRC2_W32_to_64 = 11,  // vector: first binary64, second binary32 widened
};

// Operation codes. a, b: first and second source; d: the destination cell's
// value on entry.
enum {
  FPCALL_ADD = 0,
  FPCALL_SUB = 1,
  FPCALL_MUL = 2,
  FPCALL_DIV = 3,
  FPCALL_SQRT = 4,
  FPCALL_RSQRT7 = 5,
  FPCALL_REC7 = 6,
  FPCALL_CLASS = 7,
  FPCALL_MADD = 8,    // scalar: a*b + d; vector: d*a + b
  FPCALL_NMADD = 9,   // -(d*a) - b
  FPCALL_MSUB = 10,   // d*a - b
  FPCALL_NMSUB = 11,  // -(d*a) + b
  FPCALL_MACC = 12,   // a*b + d
  FPCALL_NMACC = 13,  // -(a*b) - d
  FPCALL_MSAC = 14,   // a*b - d
  FPCALL_NMSAC = 15,  // -(a*b) + d
  FPCALL_I32ToF = 16,
  FPCALL_U32ToF = 17,
  FPCALL_I64ToF = 18,
  FPCALL_U64ToF = 19,
  FPCALL_FToI32 = 20,
  FPCALL_FToU32 = 21,
  FPCALL_FToI64 = 22,
  FPCALL_FToU64 = 23,
  FPCALL_F32ToF64 = 24,
  FPCALL_F64ToF32 = 25,
  FPCALL_F16ToF32 = 26,
  FPCALL_F32ToF16 = 27,
  FPCALL_F16ToF64 = 28,
  FPCALL_F64ToF16 = 29,
  FPCALL_FROUND = 30,
  FPCALL_FROUNDNX = 31,
  FPCALL_NEED_RM = 32,  // scalar codes below this one round
  FPCALL_UADD = 33,
  FPCALL_MAX = 34,
  FPCALL_MIN = 35,
  FPCALL_LE = 36,
  FPCALL_EQ = 37,
  FPCALL_LT = 38,
  FPCALL_GE = 39,
  FPCALL_NE = 40,
  FPCALL_GT = 41,
  FPCALL_FLI = 42,
  FPCALL_MAXM = 43,
  FPCALL_MINM = 44,
  FPCALL_FCVTMOD = 45,
  FPCALL_FLEQ = 46,
  FPCALL_FLTQ = 47,
  FPCALL_SGNJ = 48,
  FPCALL_SGNJN = 49,
  FPCALL_SGNJX = 50,
  FPCALL_FToU = 51,
  FPCALL_FToS = 52,
  FPCALL_FToUT = 53,
  FPCALL_FToST = 54,
  FPCALL_UToF = 55,
  FPCALL_SToF = 56,
  FPCALL_FToDU = 57,
  FPCALL_FToDS = 58,
  FPCALL_FToDUT = 59,
  FPCALL_FToDST = 60,
  FPCALL_UToDF = 61,
  FPCALL_SToDF = 62,
  FPCALL_FToDF = 63,
  FPCALL_DFToU = 64,
  FPCALL_DFToS = 65,
  FPCALL_DFToUT = 66,
  FPCALL_DFToST = 67,
  FPCALL_DUToF = 68,
  FPCALL_DSToF = 69,
  FPCALL_DFToF = 70,
  FPCALL_DFToF_ODD = 71,
  FPCALL_VP_NEED_RM = 72,
  FPCALL_GenNegZero = 73,
};

// Rounding modes (the library's numbering).
enum {
  FPCALL_RM_RNE = 0,
  FPCALL_RM_RTZ = 1,
  FPCALL_RM_RDN = 2,
  FPCALL_RM_RUP = 3,
  FPCALL_RM_RMM = 4,
};

// Exception flags (the library's bits, which are also the fflags bits).
enum {
  FPCALL_EX_NX = 1,
  FPCALL_EX_UF = 2,
  FPCALL_EX_OF = 4,
  FPCALL_EX_DZ = 8,
  FPCALL_EX_NV = 16,
};

// NaN-boxing masks of narrow values in fpr cells.
#define FBOX_MASK 0xFFFFFFFF00000000ULL
#define HFBOX_MASK 0xFFFFFFFFFFFF0000ULL
#define BOX_MASK_FP32 FBOX_MASK
#define BOX_MASK_FP16 HFBOX_MASK

/* ---- engines (src/engine/interpreter) ----------------------------------- */

// One scalar operation: operands NaN-boxed in their cells, the result
// written raw (the handler boxes or extends it).
void rtl_fpcall(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2, word_t cmd);
// One vector element operation on raw element values.
void rtl_vfpcall(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2, word_t cmd);
// Class mask of the unboxed source; width 1, 2 or 3 (binary16/32/64).
void rtl_fclass(Decode *s, rtlreg_t *fdest, const rtlreg_t *src, int width);

/* ---- unit state (src/isa/riscv64/instr/fp_unit.cpp) -------------------- */

// Cached copy of frm, refreshed by every write of fflags, frm or fcsr.
extern uint32_t vorel_rm_cache;

// mstatus.FS (and vsstatus.FS while V = 1) is not Off.
bool fp_enable();
// mstatus.FS := Dirty, and vsstatus.FS while V = 1.
void fp_set_dirty();
// The same for the vector unit with the VS fields.
bool vp_enable();
void vp_set_dirty();
// Illegal-instruction exception unless fp_enable().
void isa_fp_csr_check();
// The instruction's rm field; 7 selects the current frm.
uint32_t isa_fp_get_rm(Decode *s);
// Illegal-instruction exception for rm above 4.
void isa_fp_rm_check(uint32_t rm);
// frm as it stands in fcsr.
uint32_t isa_fp_get_frm();
// ORs ex into fflags (fcsr and the fflags slot), then marks the unit dirty.
void isa_fp_set_ex(uint32_t ex);
void fp_update_rm_cache(uint32_t rm);

#endif
