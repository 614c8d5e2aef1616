// Placeholder entry points of the floating-point engines until they exist:
// a floating-point host call is then an illegal instruction.
#include "cpu/cpu.h"
#include "intr.h"

__attribute__((weak)) void rtl_fpcall(Decode *, rtlreg_t *, const rtlreg_t *,
                                      const rtlreg_t *, word_t) {
  longjmp_exception(EX_II);
}

__attribute__((weak)) void rtl_vfpcall(Decode *, rtlreg_t *, const rtlreg_t *,
                                       const rtlreg_t *, word_t) {
  longjmp_exception(EX_II);
}
