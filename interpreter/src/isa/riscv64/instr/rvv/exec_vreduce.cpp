// Vector integer reductions: vd[0] = vs1[0] op (active elements of vs2), with
// the widening sums accumulating at 2*SEW.
#include "vector.h"

// The accumulator starts as vs1[0] read at accsew (2*SEW for the widening sums), each active vs2
// element below vl is folded in, and the result goes to vd[0] at accsew.
void reduction_instr(int opcode, int is_signed, int wide, Decode *s) {
  vector_reduction_check(s, wide != 0);
  check_vstart_exception(s);
  // When the vstart check says there is nothing to do, vd keeps its value but is still marked
  // dirty.
  if (check_vstart_ignore(s)) {
    vp_set_dirty();
    return;
  }
  const vtype_t vt = vtype_now();
  const int vsew = (int)vt.vsew, accsew = vsew + (wide ? 1 : 0);
  const int vd = (int)BITS(get_instr(s), 11, 7);
  const int vs1 = (int)BITS(get_instr(s), 19, 15), vs2 = (int)BITS(get_instr(s), 24, 20);
  rtlreg_t acc;
  get_vreg(vs1, 0, &acc, accsew, 0, is_signed, 0);
  for (int i = 0; i < (int)vl_now(); i++) {
    if (!s->vm && !get_mask(0, i)) continue;
    rtlreg_t e;
    // Signed forms sign-extend, so the int64_t comparisons of REDMIN and REDMAX order the values
    // correctly: at SEW 8, 0xFF reads as -1.
    get_vreg(vs2, i, &e, vsew, 0, is_signed, 0);
    switch (opcode) {
      // The sum wraps in 64 bits and set_vreg keeps the low accsew bits; for vwredsumu at SEW 8,
      // 0xFF + 0xFF = 0x1FE fits in 16 bits.
      case REDSUM: acc += e; break;
      case REDAND: acc &= e; break;
      case REDOR: acc |= e; break;
      case REDXOR: acc ^= e; break;
      case REDMINU: acc = e < acc ? e : acc; break;
      case REDMAXU: acc = e > acc ? e : acc; break;
      case REDMIN: acc = (int64_t)e < (int64_t)acc ? e : acc; break;
      case REDMAX: acc = (int64_t)e > (int64_t)acc ? e : acc; break;
      default: panic("unexpected reduction %d", opcode);
    }
  }
  // The whole register is filled with ones before element 0 is written, so the result survives the
  // tail fill.
  if (vt.vta) set_vreg_tail((uint64_t)vd);
  set_vreg(vd, 0, acc, accsew, 0, 0);
  vp_set_dirty();
  vstart_reset();
}

#define REDUCTION(op, sg) reduction_instr(op, sg, 0, s)
#define WREDUCTION(op, sg) reduction_instr(op, sg, 1, s)

// clang-format off
#define VREDUCE_HANDLERS(f)                                                    \
  f(vredsum, REDUCTION(REDSUM, SIGNED)) f(vredand, REDUCTION(REDAND, UNSIGNED)) \
  f(vredor, REDUCTION(REDOR, UNSIGNED)) f(vredxor, REDUCTION(REDXOR, UNSIGNED)) \
  f(vredminu, REDUCTION(REDMINU, UNSIGNED))                                    \
  f(vredmaxu, REDUCTION(REDMAXU, UNSIGNED))                                    \
  f(vredmin, REDUCTION(REDMIN, SIGNED)) f(vredmax, REDUCTION(REDMAX, SIGNED))  \
  f(vwredsumu, WREDUCTION(REDSUM, UNSIGNED))                                   \
  f(vwredsum, WREDUCTION(REDSUM, SIGNED))
// clang-format on

#define DEF_VREDUCE(name, body) \
  void exec_##name(Decode *s) { body; }
VREDUCE_HANDLERS(DEF_VREDUCE)
#undef DEF_VREDUCE
