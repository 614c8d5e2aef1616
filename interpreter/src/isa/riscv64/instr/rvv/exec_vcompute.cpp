// Handlers of the vector integer, permutation and mask-logical instructions.
// Each chooses an operation code and the engine flags; the operand form is
// already in the decode record.
#include "vector.h"

// The flags after the sign are widening, narrow and dest_mask. arithmetic_instr uses them to pick
// the legality check and the widths at which vs2 and vd are read. The macros name s, so they work
// only inside a handler.
#define ARITH(op, sg) arithmetic_instr(op, sg, 0, 0, 0, s)
#define ARITH_WIDE(op, sg) arithmetic_instr(op, sg, 1, 0, 0, s)
// Both flags set selects the .w forms: vs2 is read at 2*SEW like the destination, and vs1 at SEW.
#define ARITH_WIDE_W(op, sg) arithmetic_instr(op, sg, 1, 1, 0, s)
#define ARITH_MASK(op, sg) arithmetic_instr(op, sg, 0, 0, 1, s)
// nw is added to vsew to give the width of vs2. It is 1 for the narrowing shifts and clips, and
// negative for the extensions, whose source is narrower.
#define ARITH_NARROW(op, sg, nw) arithmetic_instr(op, sg, 0, nw, 0, s)
// The permutation engine runs no legality check of its own, so every PERM handler checks first.
#define PERM(op) permutaion_instr(op, s)
// The mask engine refuses vm = 0 itself.
#define MASKINSTR(op) mask_instr(op, s)

// Handlers whose body is one engine call.
// clang-format off
#define VECTOR_SIMPLE_HANDLERS(f)                                              \
  f(vadd, ARITH(ADD, SIGNED)) f(vminu, ARITH(MINU, UNSIGNED))                  \
  f(vmin, ARITH(MIN, SIGNED)) f(vmaxu, ARITH(MAXU, UNSIGNED))                  \
  f(vmax, ARITH(MAX, SIGNED)) f(vand, ARITH(AND, SIGNED))                      \
  f(vor, ARITH(OR, SIGNED)) f(vxor, ARITH(XOR, SIGNED))                        \
  f(vmadc, ARITH_MASK(MADC, SIGNED)) f(vmsbc, ARITH_MASK(MSBC, SIGNED))        \
  f(vmseq, ARITH_MASK(MSEQ, SIGNED)) f(vmsne, ARITH_MASK(MSNE, SIGNED))        \
  f(vmsleu, ARITH_MASK(MSLEU, UNSIGNED)) f(vmsle, ARITH_MASK(MSLE, SIGNED))    \
  f(vsaddu, ARITH(SADDU, UNSIGNED)) f(vsadd, ARITH(SADD, SIGNED))              \
  f(vssubu, ARITH(SSUBU, UNSIGNED)) f(vssub, ARITH(SSUB, SIGNED))              \
  f(vaadd, ARITH(AADD, SIGNED)) f(vaaddu, ARITH(AADD, UNSIGNED))               \
  f(vsll, ARITH(SLL, UNSIGNED)) f(vasub, ARITH(ASUB, SIGNED))                  \
  f(vasubu, ARITH(ASUB, UNSIGNED)) f(vsmul, ARITH(SMUL, SIGNED))               \
  f(vsrl, ARITH(SRL, UNSIGNED)) f(vsra, ARITH(SRA, UNSIGNED))                  \
  f(vssrl, ARITH(SSRL, UNSIGNED)) f(vssra, ARITH(SSRA, SIGNED))                \
  f(vnsrl, ARITH_NARROW(SRL, UNSIGNED, 1))                                     \
  f(vnsra, ARITH_NARROW(SRA, UNSIGNED, 1))                                     \
  f(vnclipu, ARITH_NARROW(NCLIPU, UNSIGNED, 1))                                \
  f(vnclip, ARITH_NARROW(NCLIP, SIGNED, 1))                                    \
  f(vmadd, ARITH(MADD, SIGNED)) f(vnmsub, ARITH(NMSUB, SIGNED))                \
  f(vmacc, ARITH(MACC, SIGNED)) f(vnmsac, ARITH(NMSAC, SIGNED))                \
  f(vwaddu, ARITH_WIDE(ADD, UNSIGNED)) f(vwadd, ARITH_WIDE(ADD, SIGNED))       \
  f(vwsubu, ARITH_WIDE(SUB, UNSIGNED)) f(vwsub, ARITH_WIDE(SUB, SIGNED))       \
  f(vwaddu_w, ARITH_WIDE_W(ADD, UNSIGNED)) f(vwadd_w, ARITH_WIDE_W(ADD, SIGNED)) \
  f(vwsubu_w, ARITH_WIDE_W(SUB, UNSIGNED)) f(vwsub_w, ARITH_WIDE_W(SUB, SIGNED)) \
  f(vwmulu, ARITH_WIDE(MUL, UNSIGNED)) f(vwmulsu, ARITH_WIDE(MULSU, UNSIGNED)) \
  f(vwmul, ARITH_WIDE(MUL, SIGNED)) f(vwmaccu, ARITH_WIDE(MACC, UNSIGNED))     \
  f(vwmacc, ARITH_WIDE(MACC, SIGNED))                                          \
  f(vwmaccsu, ARITH_WIDE(MACCSU, UNSIGNED))                                    \
  f(vwmaccus, ARITH_WIDE(MACCUS, UNSIGNED)) f(vandn, ARITH(ANDN, SIGNED))      \
  f(vbrev_v, ARITH(BREV_V, UNSIGNED)) f(vbrev8_v, ARITH(BREV8_V, UNSIGNED))    \
  f(vrev8_v, ARITH(REV8_V, UNSIGNED)) f(vclz_v, ARITH(CLZ_V, UNSIGNED))        \
  f(vctz_v, ARITH(CTZ_V, UNSIGNED)) f(vcpop_v, ARITH(CPOP_V, UNSIGNED))        \
  f(vrol, ARITH(ROL, UNSIGNED)) f(vror, ARITH(ROR, UNSIGNED))                  \
  f(vwsll, ARITH_WIDE(SLL, UNSIGNED))                                          \
  f(vmandnot, MASKINSTR(MANDNOT)) f(vmand, MASKINSTR(MAND))                    \
  f(vmor, MASKINSTR(MOR)) f(vmxor, MASKINSTR(MXOR))                            \
  f(vmornot, MASKINSTR(MORNOT)) f(vmnand, MASKINSTR(MNAND))                    \
  f(vmnor, MASKINSTR(MNOR)) f(vmxnor, MASKINSTR(MXNOR))
// clang-format on

#define DEF_SIMPLE(name, body) \
  void exec_##name(Decode *s) { body; }
// Each entry becomes exec_<name>(Decode *s), whose body is the engine call.
VECTOR_SIMPLE_HANDLERS(DEF_SIMPLE)
#undef DEF_SIMPLE

// Handlers that refuse one operand form (a reserved encoding) before their
// engine runs.
static inline void refuse_form(Decode *s, uint32_t form) {
  // Rejects the handler's one reserved operand form, so that encoding never reaches the engine.
  // vsub has no .vi form and vrsub no .vv form.
  if (s->src_vmode == form) vector_illegal(s);
}

// clang-format off
#define VECTOR_FORM_HANDLERS(f)                                                \
  f(vsub, SRC_VI, ARITH(SUB, SIGNED)) f(vrsub, SRC_VV, ARITH(RSUB, SIGNED))    \
  f(vmsltu, SRC_VI, ARITH_MASK(MSLTU, UNSIGNED))                               \
  f(vmslt, SRC_VI, ARITH_MASK(MSLT, SIGNED))                                   \
  f(vmsgtu, SRC_VV, ARITH_MASK(MSGTU, UNSIGNED))                               \
  f(vmsgt, SRC_VV, ARITH_MASK(MSGT, SIGNED))                                   \
  f(vdivu, SRC_VI, ARITH(DIVU, UNSIGNED)) f(vdiv, SRC_VI, ARITH(DIV, SIGNED))  \
  f(vremu, SRC_VI, ARITH(REMU, UNSIGNED)) f(vrem, SRC_VI, ARITH(REM, SIGNED))  \
  f(vmulhu, SRC_VI, ARITH(MULHU, UNSIGNED)) f(vmul, SRC_VI, ARITH(MUL, SIGNED)) \
  f(vmulhsu, SRC_VI, ARITH(MULHSU, UNSIGNED))                                  \
  f(vmulh, SRC_VI, ARITH(MULH, SIGNED))
// clang-format on

#define DEF_FORM(name, form, body) \
  void exec_##name(Decode *s) { \
    refuse_form(s, form); \
    body; \
  }
VECTOR_FORM_HANDLERS(DEF_FORM)
#undef DEF_FORM

// Add and subtract with carry take the carry from v0.  The unmasked
// encodings are reserved; the fast build refuses them, the other builds
// execute them with v0 as the carry all the same.
static inline void carry_form_check(Decode *s) {
#ifdef CONFIG_STRICT_REF
  if (s->vm) vector_illegal(s);
#else
  (void)s;
#endif
}

// The engine treats ADC as taking v0 as an operand. Every element is computed, and its v0 bit is
// the carry in.
void exec_vadc(Decode *s) {
  carry_form_check(s);
  ARITH(ADC, SIGNED);
}

void exec_vsbc(Decode *s) {
  carry_form_check(s);
  ARITH(SBC, SIGNED);
}

// vmerge and vmv.v.*: the unmasked form is a move and needs vs2 = 0.
void exec_vmerge(Decode *s) {
  // In the engine, an unmasked MERGE forces the select to 1, so every element takes the vs1,
  // scalar or immediate operand. When masked, v0 picks between that operand and vs2.
  if (s->vm && vs2_of(s) != 0) vector_illegal(s);
  ARITH(MERGE, SIGNED);
}

// Integer extension by 2, 4 or 8 (log2 in `shift`).
static void vext(Decode *s, int is_signed, int shift) {
  // Besides the usual rules, vd may not equal vs2. The source EMUL = LMUL / factor must be at
  // least 1/8, so vf8 needs LMUL 1 or more.
  require_vector(s, true);
  require_vm(s);
  if (vd_of(s) == vs2_of(s)) vector_illegal(s);
  const double flmul = compute_vflmul();
  const double src_emul = flmul / (1 << shift);
  if (src_emul < 0.125 || src_emul > 8) vector_illegal(s);
  require_aligned(s, vd_of(s), (int)flmul);
  require_aligned(s, vs2_of(s), (int)src_emul);
  // For example, LMUL 4 with vf2 gives a source EMUL of 2, and the source may lie only in the top
  // half of the 4-register destination.
  if (src_emul < 1)
    require_noover(s, vd_of(s), (int)flmul, vs2_of(s), (int)src_emul);
  else
    require_noover_widen(s, vd_of(s), (int)flmul, vs2_of(s), (int)src_emul);
  // A negative narrow makes the engine read vs2 at SEW/factor, and it refuses a source width below
  // 8 bits (e.g. SEW 16 with vf4). get_vreg extends the source by is_signed, and VEXT passes the
  // value through.
  ARITH_NARROW(VEXT, is_signed, -shift);
}

// The suffix is the factor: vf8 shifts by 3, vf4 by 2 and vf2 by 1.
void exec_vzextvf8(Decode *s) { vext(s, UNSIGNED, 3); }
void exec_vsextvf8(Decode *s) { vext(s, SIGNED, 3); }
void exec_vzextvf4(Decode *s) { vext(s, UNSIGNED, 2); }
void exec_vsextvf4(Decode *s) { vext(s, SIGNED, 2); }
void exec_vzextvf2(Decode *s) { vext(s, UNSIGNED, 1); }
void exec_vsextvf2(Decode *s) { vext(s, SIGNED, 1); }

// Operations of a draft of the vector extension that decode still routes.
void exec_vdotu(Decode *s) { vector_illegal(s); }
// Each of these raises illegal instruction whatever its operands.
void exec_vdot(Decode *s) { vector_illegal(s); }
void exec_vwsmaccu(Decode *s) { vector_illegal(s); }
void exec_vwsmacc(Decode *s) { vector_illegal(s); }
void exec_vwsmaccsu(Decode *s) { vector_illegal(s); }
void exec_vwsmaccus(Decode *s) { vector_illegal(s); }

/* ---- permutation ---------------------------------------------------------- */

void exec_vrgather(Decode *s) {
  require_vector(s, true);
  const int lmul = lmul_regs();
  require_aligned(s, vd_of(s), lmul);
  require_aligned(s, vs2_of(s), lmul);
  // The destination may not start on vs2, nor on vs1 in the .vv form. Only equality of the first
  // registers is checked.
  if (vd_of(s) == vs2_of(s)) vector_illegal(s);
  if (s->src_vmode == SRC_VV) {
    require_aligned(s, vs1_of(s), lmul);
    if (vd_of(s) == vs1_of(s)) vector_illegal(s);
  }
  require_vm(s);
  PERM(RGATHER);
}

void exec_vrgatherei16(Decode *s) {
  require_vector(s, true);
  // Indices are 16 bits, so their EMUL is 16/SEW * LMUL. SEW 64 with LMUL 1 gives 1/4; SEW 8 with
  // LMUL 8 gives 16 and is refused.
  const double emul = 16.0 / (8 << vtype_now().vsew) * compute_vflmul();
  if (emul < 0.125 || emul > 8) vector_illegal(s);
  const int lmul = lmul_regs();
  require_aligned(s, vd_of(s), lmul);
  require_aligned(s, vs2_of(s), lmul);
  require_aligned(s, vs1_of(s), (int)emul);
  // The index group may not overlap the destination group at all.
  require_noover(s, vd_of(s), lmul, vs1_of(s), (int)emul);
  if (vd_of(s) == vs2_of(s)) vector_illegal(s);
  require_vm(s);
  PERM(RGATHEREI16);
}

void exec_vslideup(Decode *s) {
  // Slide-ups pass true, so vd = vs2 is refused; slide-downs pass false.
  vector_slide_check(s, true);
  PERM(SLIDEUP);
}

void exec_vslide1up(Decode *s) {
  vector_slide_check(s, true);
  PERM(SLIDE1UP);
}

void exec_vslidedown(Decode *s) {
  vector_slide_check(s, false);
  PERM(SLIDEDOWN);
}

void exec_vslide1down(Decode *s) {
  vector_slide_check(s, false);
  PERM(SLIDE1DOWN);
}
