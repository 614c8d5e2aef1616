// Test stand-in for the hart's privilege rule until trap entry joins the
// library: the legal privilege for a requested one.
#include "riscv/check.h"
#include "riscv/processor.h"

reg_t processor_t::legalize_privilege(reg_t prv) {
  ISASIM_CHECK(prv <= PRV_M);
  if (!extension_enabled('U')) return PRV_M;
  if (prv == PRV_HS || (prv == PRV_S && !extension_enabled('S'))) return PRV_U;
  return prv;
}
