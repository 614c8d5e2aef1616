// The vector unit: build constants, vtype and vcsr views, the operation
// codes shared by the vector engines, the element and mask accessors, the
// configuration helpers, the legality checks and the engine entry points.
//
// VLEN is 128 bits and ELEN 64 bits.  Elements are packed from the low byte
// of a register up; an element index of a register group selects register
// reg + idx / (VLEN/SEW) at slot idx % (VLEN/SEW).  The vector CSRs of record
// are the slots of csr_array; the same-named words of the hart record are the
// register-block copy and are never used here.
#pragma once

#include <cstdint>

#include "../decode_internal.h"
#include "../rtl.h"
#include "csr.h"
#include "csr_ops.h"

/* ---- build constants ---------------------------------------------------- */
#define MAXELEN 64
#define VENUM8 (VLEN / 8)
#define VENUM16 (VLEN / 16)
#define VENUM32 (VLEN / 32)
#define VENUM64 (VLEN / 64)
#define VLMAX_8 (VENUM8 * 8)
#define RVV_AGNOSTIC 1
#define VLENLG 8
#define SLEN 256

static_assert(VLEN == 128, "the vector unit is built for VLEN 128");

typedef VectorReg rtlvreg_t;

// Eight scratch registers of the unordered floating-point reduction.
extern rtlvreg_t tmp_vreg[8];

union vtype_t {
  struct {
    uint64_t vlmul : 3, vsew : 3, vta : 1, vma : 1, reserved : 55, vill : 1;
  };
  uint64_t val;
};
static_assert(sizeof(vtype_t) == 8, "vtype layout");

union vcsr_t {
  struct {
    uint64_t vxsat : 1, vxrm : 2, reserved : 61;
  };
  uint64_t val;
};
static_assert(sizeof(vcsr_t) == 8, "vcsr layout");

enum { UNSIGNED = 0, SIGNED = 1 };
enum { RNU = 0, RNE = 1, RDN = 2, ROD = 3 };

// Operation codes of every vector engine; the numbering is fixed (some codes
// are never passed to an engine but keep their places).
// clang-format off
#define VECTOR_OPS(f)                                                          \
  f(ADD) f(SUB) f(RSUB) f(MINU) f(MIN) f(MAXU) f(MAX) f(AND) f(OR) f(XOR)      \
  f(RGATHER) f(RGATHEREI16) f(SLIDEUP) f(SLIDEDOWN) f(ADC) f(MADC) f(SBC)      \
  f(MSBC) f(MERGE) f(MSEQ) f(MSNE) f(MSLTU) f(MSLT) f(MSLEU) f(MSLE) f(MSGTU)  \
  f(MSGT) f(SADDU) f(SADD) f(SSUBU) f(SSUB) f(AADD) f(SLL) f(ASUB) f(SMUL)     \
  f(SRL) f(SRA) f(SSRL) f(SSRA) f(NSRL) f(NSRA) f(NCLIPU) f(NCLIP) f(WREDSUMU) \
  f(WREDSUM) f(DOTU) f(DOT) f(WSMACCU) f(WSMACC) f(WSMAXXSU) f(WSMACCUS)       \
  f(REDSUM) f(REDAND) f(REDOR) f(REDXOR) f(REDMINU) f(REDMIN) f(REDMAXU)       \
  f(REDMAX) f(EXT_X_V) f(MV_S_X) f(SLIDE1UP) f(SLIDE1DOWN) f(POPC) f(FIRST)    \
  f(MUNARYO) f(COMPRESS) f(MANDNOT) f(MAND) f(MOR) f(MXOR) f(MORNOT) f(MNAND)  \
  f(MNOR) f(MXNOR) f(DIVU) f(DIV) f(REMU) f(REM) f(MULHU) f(MUL) f(MULHSU)     \
  f(MULH) f(MULSU) f(MADD) f(NMSUB) f(MACC) f(NMSAC) f(MACCSU) f(MACCUS)       \
  f(WADDU) f(WADD) f(WSUBU) f(WSUB) f(WADDU_W) f(WADD_W) f(WSUBU_W) f(WSUB_W)  \
  f(WMULU) f(WMULSU) f(WMUL) f(WMACCU) f(WNMACC) f(WMACCSU) f(WMACCUS) f(VEXT) \
  f(FADD) f(FREDUSUM) f(FSUB) f(FREDOSUM) f(FMIN) f(FREDMIN) f(FMAX)           \
  f(FREDMAX) f(FSGNJ) f(FSGNJN) f(FSGNJX) f(FSLIDE1UP) f(FSLIDE1DOWN)          \
  f(FMV_F_S) f(FMV_S_F) f(FCVT_XUF) f(FCVT_XF) f(FCVT_FXU) f(FCVT_FX)          \
  f(FCVT_RTZ_XUF) f(FCVT_RTZ_XF) f(FWCVT_XUF) f(FWCVT_XF) f(FWCVT_FXU)         \
  f(FWCVT_FX) f(FWCVT_FF) f(FWCVT_RTZ_XUF) f(FWCVT_RTZ_XF) f(FNCVT_XUF)        \
  f(FNCVT_XF) f(FNCVT_FXU) f(FNCVT_FX) f(FNCVT_FF) f(FNCVT_ROD_FF)             \
  f(FNCVT_RTZ_XUF) f(FNCVT_RTZ_XF) f(FSQRT) f(FRSQRT7) f(FREC7) f(FCLASS)      \
  f(FMERGE) f(MFEQ) f(MFLE) f(MFLT) f(MFNE) f(MFGT) f(MFGE) f(FDIV) f(FRDIV)   \
  f(FMUL) f(FRSUB) f(FMADD) f(FNMADD) f(FMSUB) f(FNMSUB) f(FMACC) f(FNMACC)    \
  f(FMSAC) f(FNMSAC) f(FWREDUSUM) f(FWREDOSUM) f(FWADD_W) f(FWSUB_W) f(FWMUL)  \
  f(FWMACC) f(FWNMACC) f(FWMSAC) f(FWNMSAC) f(ANDN) f(BREV_V) f(BREV8_V)       \
  f(REV8_V) f(CLZ_V) f(CTZ_V) f(CPOP_V) f(ROL) f(ROR)
// clang-format on

enum op_t {
#define DEF_OP(name) name,
  VECTOR_OPS(DEF_OP)
#undef DEF_OP
      OP_COUNT
};
static_assert(OP_COUNT == 183, "operation codes");
static_assert(SUB == 1 && ADC == 14 && MSLTU == 21 && MSGT == 26 && DIVU == 75 && MULH == 82 &&
                  VEXT == 105 && ANDN == 174 && ROR == 182,
              "operation code values");

// Widening kinds of the floating-point engine.
enum fp_wop_t {
  noWidening = 0,
  vsdWidening = 1,
  vsWidening = 2,
  vdWidening = 3,
  vdNarrow = 4,
  noCheck = 5
};

/* ---- vector CSRs -------------------------------------------------------- */
static inline vtype_t vtype_now() { return vtype_t{.val = csr_array[CSR_VTYPE]}; }
static inline word_t vl_now() { return csr_array[CSR_VL]; }
static inline word_t vstart_now() { return csr_array[CSR_VSTART]; }
static inline void vstart_reset() {
  rtlreg_t zero = 0;
  vcsr_write(CSR_VSTART, &zero);
}

/* ---- group arithmetic and accessors -------------------------------------- */
int get_vlmax(int vsew, int vlmul);
int get_vlen_max(int vsew, int vlmul, int widening);
double compute_vflmul();
int get_reg(int reg, int idx, int vsew);
int get_idx(int reg, int idx, int vsew);

void get_vreg(uint64_t reg, int idx, rtlreg_t *dst, uint32_t vsew, int vlmul, int is_signed,
              int needAlign);
void set_vreg(uint64_t reg, int idx, rtlreg_t src, uint32_t vsew, int vlmul, int needAlign);
void *get_vreg_with_addr(uint64_t reg, int idx, rtlreg_t *dst, uint32_t vsew, int vlmul,
                         int is_signed, int needAlign);
uint8_t get_mask(int reg, int idx);
void set_mask(uint32_t reg, int idx, uint64_t value, uint32_t vsew, uint32_t vlmul);
void set_vreg_tail(uint64_t reg);

void get_tmp_vreg(uint64_t reg, int idx, rtlreg_t *dst, uint32_t vsew);
void set_tmp_vreg(uint64_t reg, int idx, rtlreg_t src, uint32_t vsew);
void vreg_to_tmp_vreg(uint64_t reg, int idx, uint32_t vsew);

/* ---- configuration ------------------------------------------------------ */
bool check_vlmul_sew_illegal(rtlreg_t vtype_req);
rtlreg_t check_vsetvl(rtlreg_t vtype_req, rtlreg_t vl_req, int mode);
int get_mode(Decode *s);
void set_vtype_vl(Decode *s, int mode);

/* ---- legality checks (each returns or raises illegal instruction) -------- */
[[noreturn]] void vector_illegal(Decode *s);
void require_vector(Decode *s, bool is_require_vtype);
void require_float(Decode *s);
void require_vm(Decode *s);
void require_aligned(Decode *s, int val, int pos);
void require_noover(Decode *s, int astart, int asize, int bstart, int bsize);
void require_noover_widen(Decode *s, int astart, int asize, int bstart, int bsize);
void isa_misalign_vreg_check(uint64_t reg, int vlmul, int needAlign);
void check_vstart_exception(Decode *s);
bool check_vstart_ignore(Decode *s);

void vector_vvv_check(Decode *s, bool is_vs1);
void vector_mvv_check(Decode *s, bool is_vs1);
void vector_wide_check(Decode *s);
void vector_wvv_check(Decode *s, bool is_vs1);
void vector_wwv_check(Decode *s, bool is_vs1);
void vector_narrow_check(Decode *s);
void vector_vwv_check(Decode *s, bool is_vs1);
void vector_reduction_check(Decode *s, bool is_wide);
void vector_slide_check(Decode *s, bool is_over);

// Load and store shapes.  `v_width` (element width in bytes) and `v_nf`
// (fields minus one) of the decode record come from the load/store
// pre-decode.
enum { MODE_UNIT = 0, MODE_STRIDED = 1, MODE_INDEXED = 2, MODE_MASK = 3 };
void vstore_check(int mode, Decode *s);
void index_vstore_check(Decode *s);
void index_vload_check(Decode *s);
void vwhole_check(Decode *s);

// Element-width gate of the floating-point engine (half precision at SEW 16,
// conversions to and from 8-bit integers at SEW 8).
void vf_width_check(Decode *s, int opcode);

// Register-group size in whole registers (fractional LMUL gives 0).
static inline int lmul_regs() { return (int)compute_vflmul(); }
static inline bool is_vs1_form(const Decode *s) { return s->src_vmode == SRC_VV; }

/* ---- engines ------------------------------------------------------------ */
void arithmetic_instr(int opcode, int is_signed, int widening, int narrow, int dest_mask,
                      Decode *s);
void permutaion_instr(int opcode, Decode *s);
void mask_instr(int opcode, Decode *s);

// Register fields of an OP-V word.
static inline int vd_of(const Decode *s) { return s->dest.reg; }
static inline int vs1_of(const Decode *s) { return s->src1.reg; }
static inline int vs2_of(const Decode *s) { return s->src2.reg; }
