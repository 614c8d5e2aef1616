// Scalar loads and stores: the integer loads and stores with their address
// triggers, and the floating-point loads and stores.  Each has a plain form
// (untranslated data access) and an `_mmu` form (translated), chosen by
// decode.
#include "rtl.h"

namespace {

inline void check_data_trigger(int op, vaddr_t addr, word_t data) {
  int action = check_triggers_mcontrol6(cpu.TM, op, addr, data);
  trigger_handler(TRIG_TYPE_MCONTROL6, action, addr);
}

// Sign-extending loads leave the memory-event record alone; the
// zero-extending ones record the access (at the address computed before
// rd, which may be rs1, is written).
template <int len, bool is_signed, int mode>
void int_load(Decode *s) {
  vaddr_t a = *s->src1.preg + s->src2.imm;
  check_data_trigger(TRIG_OP_LOAD, a, TRIGGER_NO_VALUE);
  const rtlreg_t base = a;
  if (is_signed)
    rtl_lms(s, s->dest.preg, &base, 0, len, mode);
  else
    rtl_lm(s, s->dest.preg, &base, 0, len, mode);
}

// The trigger sees the whole data register, not only the bytes stored.
template <int len, int mode>
void int_store(Decode *s) {
  vaddr_t a = *s->src1.preg + s->src2.imm;
  const rtlreg_t data = *s->dest.preg;
  check_data_trigger(TRIG_OP_STORE, a, data);
  const rtlreg_t base = a;
  rtl_sm(s, &data, &base, 0, len, mode);
}

// NaN-boxing of a loaded value of len bytes.
template <int len, int mode>
void fp_load(Decode *s) {
  const rtlreg_t base = *s->src1.preg + s->src2.imm;
  rtlreg_t v;
  rtl_lm(s, &v, &base, 0, len, mode);
  if (len == 4) v |= 0xFFFFFFFF00000000ull;
  if (len == 2) v |= 0xFFFFFFFFFFFF0000ull;
  *s->dest.preg = v;
  fp_set_dirty();
}

// Stores the low len bytes of the register as they are.
template <int len, int mode>
void fp_store(Decode *s) {
  const rtlreg_t base = *s->src1.preg + s->src2.imm;
  rtl_sm(s, s->dest.preg, &base, 0, len, mode);
}

}  // namespace

#define DEF_MEM(name, body) \
  void exec_##name(Decode *s) { body<MMU_DIRECT>(s); } \
  void exec_##name##_mmu(Decode *s) { body<MMU_TRANSLATE>(s); }

namespace {
template <int mode>
void ld_body(Decode *s) {
  int_load<8, true, mode>(s);
}
template <int mode>
void lw_body(Decode *s) {
  int_load<4, true, mode>(s);
}
template <int mode>
void lh_body(Decode *s) {
  int_load<2, true, mode>(s);
}
template <int mode>
void lb_body(Decode *s) {
  int_load<1, true, mode>(s);
}
template <int mode>
void lwu_body(Decode *s) {
  int_load<4, false, mode>(s);
}
template <int mode>
void lhu_body(Decode *s) {
  int_load<2, false, mode>(s);
}
template <int mode>
void lbu_body(Decode *s) {
  int_load<1, false, mode>(s);
}
template <int mode>
void sd_body(Decode *s) {
  int_store<8, mode>(s);
}
template <int mode>
void sw_body(Decode *s) {
  int_store<4, mode>(s);
}
template <int mode>
void sh_body(Decode *s) {
  int_store<2, mode>(s);
}
template <int mode>
void sb_body(Decode *s) {
  int_store<1, mode>(s);
}
template <int mode>
void flw_body(Decode *s) {
  fp_load<4, mode>(s);
}
template <int mode>
void fld_body(Decode *s) {
  fp_load<8, mode>(s);
}
template <int mode>
void flh_body(Decode *s) {
  fp_load<2, mode>(s);
}
template <int mode>
void fsw_body(Decode *s) {
  fp_store<4, mode>(s);
}
template <int mode>
void fsd_body(Decode *s) {
  fp_store<8, mode>(s);
}
template <int mode>
void fsh_body(Decode *s) {
  fp_store<2, mode>(s);
}
}  // namespace

DEF_MEM(ld, ld_body)
DEF_MEM(lw, lw_body)
DEF_MEM(lh, lh_body)
DEF_MEM(lb, lb_body)
DEF_MEM(lwu, lwu_body)
DEF_MEM(lhu, lhu_body)
DEF_MEM(lbu, lbu_body)
DEF_MEM(sd, sd_body)
DEF_MEM(sw, sw_body)
DEF_MEM(sh, sh_body)
DEF_MEM(sb, sb_body)
DEF_MEM(flw, flw_body)
DEF_MEM(fld, fld_body)
DEF_MEM(flh, flh_body)
DEF_MEM(fsw, fsw_body)
DEF_MEM(fsd, fsd_body)
DEF_MEM(fsh, fsh_body)
#undef DEF_MEM
