/* Operations of the floating-point element table shared by the host
   generator (expected values) and the RISC-V program (the instructions). */
#ifndef VFP_OPS_H
#define VFP_OPS_H

enum vfp_op {
  VFP_ADD, VFP_SUB, VFP_MUL, VFP_DIV, VFP_MIN, VFP_MAX, VFP_SQRT, VFP_MACC,
  VFP_RSUB_VF, VFP_CVT_X_F, VFP_CVT_F_X,
  VFP_WADD, VFP_WCVT_F_F, VFP_NCVT_F_F, /* the widening and narrowing forms, from e16 or e32 */
  VFP_OP_COUNT
};

/* One case: n elements of each operand at the source width (sew), the
   expected results at the destination width. For VFP_RSUB_VF the scalar
   is b[0]. */
struct vfp_case {
  unsigned op, sew, n, pad;
  const void *a, *b, *c, *expect;
};

#endif
