/* The dynamic rounding mode follows an frm set from outside the program
   (the driver writes fcsr = RDN through the register block). */
#include "../riscv/check.h"

CHECK_BEGIN
  li t0, 0x6000
  csrs mstatus, t0
  li t0, 0xBFF0000000000000     /* -1 */
  fmv.d.x fa1, t0
  li t0, 0xBC30000000000000     /* -2^-60 */
  fmv.d.x fa2, t0
  fadd.d fa0, fa1, fa2, dyn     /* RDN: -(1 + 2^-52); RNE would give -1 */
  fmv.x.d a3, fa0
  CHECK_REG(1, a3, 0xBFF0000000000001)
CHECK_END
