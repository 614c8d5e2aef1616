// The one list of the hart's CSRs and of the CSR fields the code names.
//
// CSR_LIST(C, R) names every CSR number the interpreter knows:
//   C(name, number, exists, mask, write, read, access)        one CSR
//   R(first, last, lo, hi, exists, mask, write, read, access)  lo to hi
// The enum CSR_<name> (csr.h), the existence of each number, the write and
// read rules and the access checks (csr_table.h) are generated from it.
//   exists  ALL: in every build; MBMC: where CONFIG_RV_MBMC asks for it;
//           NONE: named, but no CSR of this hart (writes still follow the
//           rule)
//   mask    the CSR's implemented bits, used by the rules that name it
//   write   W_PLAIN: the value is stored whole; W_MASK: value & mask;
//           W_PUT: only the mask bits change; W_IGNORE: nothing changes;
//           W_RULE: a rule of its own (csr_write.cpp), which may use mask
//   read    R_IMAGE: the stored value; R_MASK: stored & mask;
//           R_VS(twin): the twin's stored value while V = 1; R_RULE: a
//           rule of its own (csr.cpp)
//   access  besides existence, privilege level and read-only numbers:
//           A_NONE; A_FP / A_VEC: the floating-point / vector unit must be
//           on; A_COUNTER / A_TCMP: the counter enables (and for the timer
//           compares STCE); A_GATE(bit) / A_MONLY(bit): the state-enable bit
//           of mstateen0 and, while V = 1, hstateen0 (A_GATE) or of
//           mstateen0 only (A_MONLY); A_SSTATEEN / A_HSTATEEN: bit SE0 of
//           the matching mstateen (and hstateen) register
#ifndef VOREL_CSR_LIST_H
#define VOREL_CSR_LIST_H

// One entry a line.
// clang-format off
#define CSR_LIST(C, R)                                                             \
  /* unprivileged floating point and vector */                                     \
  C(FFLAGS, 0x001, ALL, 0x1f, W_RULE, R_RULE, A_FP)                                 \
  C(FRM, 0x002, ALL, 0x7, W_RULE, R_RULE, A_FP)                                     \
  C(FCSR, 0x003, ALL, 0xff, W_RULE, R_MASK, A_FP)                                   \
  C(VSTART, 0x008, ALL, 0x7f, W_MASK, R_IMAGE, A_VEC)                               \
  C(VXSAT, 0x009, ALL, 0x1, W_RULE, R_IMAGE, A_VEC)                                 \
  C(VXRM, 0x00a, ALL, 0x3, W_RULE, R_IMAGE, A_VEC)                                  \
  C(VCSR, 0x00f, ALL, 0x7, W_RULE, R_RULE, A_VEC)                                   \
  C(VL, 0xc20, ALL, 0, W_PLAIN, R_IMAGE, A_VEC)                                     \
  C(VTYPE, 0xc21, ALL, 0, W_PLAIN, R_IMAGE, A_VEC)                                  \
  C(VLENB, 0xc22, ALL, 0, W_PLAIN, R_RULE, A_VEC)                                   \
  /* supervisor */                                                                 \
  C(SSTATUS, 0x100, ALL, 0x10c6722, W_RULE, R_RULE, A_NONE)                         \
  C(SIE, 0x104, ALL, 0, W_RULE, R_RULE, A_NONE)                                     \
  C(STVEC, 0x105, ALL, 0, W_RULE, R_VS(VSTVEC), A_NONE)                             \
  C(SCOUNTEREN, 0x106, ALL, 0xffffffff, W_PUT, R_IMAGE, A_NONE)                     \
  C(SENVCFG, 0x10a, ALL, 0, W_RULE, R_IMAGE, A_GATE(STATEEN_ENVCFG_BIT))            \
  C(SSTATEEN0, 0x10c, ALL, 0x1, W_MASK, R_RULE, A_SSTATEEN)                         \
  R(SSTATEEN1, SSTATEEN3, 0x10d, 0x10f, ALL, 0, W_MASK, R_RULE, A_SSTATEEN)         \
  C(SSCRATCH, 0x140, ALL, 0, W_PLAIN, R_VS(VSSCRATCH), A_NONE)                      \
  C(SEPC, 0x141, ALL, ~1ULL, W_MASK, R_VS(VSEPC), A_NONE)                           \
  C(SCAUSE, 0x142, ALL, 0, W_PLAIN, R_VS(VSCAUSE), A_NONE)                          \
  C(STVAL, 0x143, ALL, 0, W_PLAIN, R_VS(VSTVAL), A_NONE)                            \
  C(SIP, 0x144, ALL, 0, W_RULE, R_RULE, A_NONE)                                     \
  C(STIMECMP, 0x14d, ALL, 0, W_PLAIN, R_VS(VSTIMECMP), A_TCMP)                      \
  C(SISELECT, 0x150, ALL, 0xfff, W_RULE, R_VS(VSISELECT), A_GATE(STATEEN_CSRIND_BIT)) \
  C(SIREG, 0x151, ALL, 0, W_RULE, R_RULE, A_GATE(STATEEN_CSRIND_BIT))              \
  C(SIREG2, 0x152, ALL, 0, W_PLAIN, R_IMAGE, A_GATE(STATEEN_CSRIND_BIT))           \
  C(SIREG3, 0x153, ALL, 0, W_PLAIN, R_IMAGE, A_GATE(STATEEN_CSRIND_BIT))           \
  C(SIREG4, 0x155, ALL, 0, W_PLAIN, R_IMAGE, A_GATE(STATEEN_CSRIND_BIT))           \
  C(SIREG5, 0x156, ALL, 0, W_PLAIN, R_IMAGE, A_GATE(STATEEN_CSRIND_BIT))           \
  C(SIREG6, 0x157, ALL, 0, W_PLAIN, R_IMAGE, A_GATE(STATEEN_CSRIND_BIT))           \
  C(STOPEI, 0x15c, ALL, 0, W_IGNORE, R_RULE, A_GATE(STATEEN_IMSIC_BIT))            \
  C(SATP, 0x180, ALL, 0x9ffff00fffffffffULL, W_RULE, R_VS(VSATP), A_NONE)          \
  C(SCONTEXT, 0x5a8, ALL, 0xffffffff, W_MASK, R_MASK, A_GATE(STATEEN_CONTEXT_BIT)) \
  C(SBPCTL, 0x5c0, ALL, 0x7f, W_MASK, R_IMAGE, A_GATE(STATEEN_C_BIT))              \
  C(SPFCTL, 0x5c1, ALL, 0x3fffff, W_MASK, R_IMAGE, A_GATE(STATEEN_C_BIT))          \
  C(SLVPREDCTL, 0x5c2, ALL, 0x1ff, W_MASK, R_IMAGE, A_GATE(STATEEN_C_BIT))         \
  C(SMBLOCKCTL, 0x5c3, ALL, 0x3ff, W_MASK, R_IMAGE, A_GATE(STATEEN_C_BIT))         \
  C(SRNCTL, 0x5c4, ALL, 0x5, W_MASK, R_IMAGE, A_GATE(STATEEN_C_BIT))               \
  C(SCOUNTOVF, 0xda0, ALL, 0, W_PLAIN, R_RULE, A_NONE)                              \
  C(STOPI, 0xdb0, ALL, 0, W_IGNORE, R_RULE, A_GATE(STATEEN_AIA_BIT))               \
  /* virtual supervisor */                                                         \
  C(VSSTATUS, 0x200, ALL, 0x10c6722, W_RULE, R_RULE, A_NONE)                        \
  C(VSIE, 0x204, ALL, 0, W_RULE, R_RULE, A_NONE)                                    \
  C(VSTVEC, 0x205, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                 \
  C(VSSCRATCH, 0x240, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                             \
  C(VSEPC, 0x241, ALL, ~1ULL, W_MASK, R_IMAGE, A_NONE)                              \
  C(VSCAUSE, 0x242, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                               \
  C(VSTVAL, 0x243, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(VSIP, 0x244, ALL, 0, W_RULE, R_RULE, A_NONE)                                    \
  C(VSTIMECMP, 0x24d, ALL, 0, W_PLAIN, R_IMAGE, A_TCMP)                             \
  C(VSISELECT, 0x250, ALL, 0xfff, W_RULE, R_IMAGE, A_MONLY(STATEEN_CSRIND_BIT))    \
  C(VSIREG, 0x251, ALL, 0, W_IGNORE, R_RULE, A_MONLY(STATEEN_CSRIND_BIT))          \
  C(VSIREG2, 0x252, ALL, 0, W_PLAIN, R_IMAGE, A_MONLY(STATEEN_CSRIND_BIT))         \
  C(VSIREG3, 0x253, ALL, 0, W_PLAIN, R_IMAGE, A_MONLY(STATEEN_CSRIND_BIT))         \
  C(VSIREG4, 0x255, ALL, 0, W_PLAIN, R_IMAGE, A_MONLY(STATEEN_CSRIND_BIT))         \
  C(VSIREG5, 0x256, ALL, 0, W_PLAIN, R_IMAGE, A_MONLY(STATEEN_CSRIND_BIT))         \
  C(VSIREG6, 0x257, ALL, 0, W_PLAIN, R_IMAGE, A_MONLY(STATEEN_CSRIND_BIT))         \
  C(VSTOPEI, 0x25c, ALL, 0, W_IGNORE, R_RULE, A_MONLY(STATEEN_IMSIC_BIT))          \
  C(VSATP, 0x280, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                  \
  C(VSTOPI, 0xeb0, ALL, 0, W_IGNORE, R_RULE, A_MONLY(STATEEN_AIA_BIT))             \
  /* hypervisor */                                                                 \
  C(HSTATUS, 0x600, ALL, 0x73f3c0, W_RULE, R_IMAGE, A_NONE)                         \
  C(HEDELEG, 0x602, ALL, 0xcb1ff, W_PUT, R_MASK, A_NONE)                            \
  C(HIDELEG, 0x603, ALL, 0x2444, W_RULE, R_RULE, A_NONE)                            \
  C(HIE, 0x604, ALL, 0x1444, W_RULE, R_RULE, A_NONE)                                \
  C(HTIMEDELTA, 0x605, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                            \
  C(HCOUNTEREN, 0x606, ALL, 0xffffffff, W_PUT, R_IMAGE, A_NONE)                     \
  C(HGEIE, 0x607, ALL, 0x3e, W_PLAIN, R_MASK, A_NONE)                               \
  C(HVIEN, 0x608, ALL, ~0x3fffULL, W_PUT, R_MASK, A_MONLY(STATEEN_AIA_BIT))         \
  C(HVICTL, 0x609, ALL, 0, W_PLAIN, R_IMAGE, A_MONLY(STATEEN_AIA_BIT))              \
  C(HENVCFG, 0x60a, ALL, 0xc8000003000000f0ULL, W_RULE, R_RULE,                     \
    A_MONLY(STATEEN_ENVCFG_BIT))                                                   \
  C(HSTATEEN0, 0x60c, ALL, 0xde00000000000001ULL, W_MASK, R_RULE, A_HSTATEEN)        \
  R(HSTATEEN1, HSTATEEN3, 0x60d, 0x60f, ALL, 1ULL << 63, W_MASK, R_RULE, A_HSTATEEN) \
  C(HTVAL, 0x643, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                 \
  C(HIP, 0x644, ALL, 0, W_RULE, R_RULE, A_NONE)                                     \
  C(HVIP, 0x645, ALL, ~0x3bbbULL, W_PUT, R_MASK, A_NONE)                            \
  C(HVIPRIO1, 0x646, ALL, 0, W_PLAIN, R_IMAGE, A_MONLY(STATEEN_AIA_BIT))            \
  C(HVIPRIO2, 0x647, ALL, 0, W_PLAIN, R_IMAGE, A_MONLY(STATEEN_AIA_BIT))            \
  C(HTINST, 0x64a, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(HGATP, 0x680, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                  \
  C(HCONTEXT, 0x6a8, ALL, 0x3fff, W_RULE, R_RULE, A_MONLY(STATEEN_CONTEXT_BIT))     \
  C(HGEIP, 0xe12, ALL, 0x3e, W_PLAIN, R_MASK, A_NONE)                               \
  /* machine */                                                                    \
  C(MSTATUS, 0x300, ALL, 0x4c0017e7faaULL, W_RULE, R_RULE, A_NONE)                  \
  C(MISA, 0x301, ALL, 0, W_IGNORE, R_IMAGE, A_NONE)                                 \
  C(MEDELEG, 0x302, ALL, 0xfcb7ff, W_PUT, R_IMAGE, A_NONE)                          \
  C(MIDELEG, 0x303, ALL, 0x2222, W_PUT, R_IMAGE, A_NONE)                            \
  C(MIE, 0x304, ALL, 0x3eee, W_PUT, R_IMAGE, A_NONE)                                \
  C(MTVEC, 0x305, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                  \
  C(MCOUNTEREN, 0x306, ALL, 0xffffffff, W_PUT, R_IMAGE, A_NONE)                     \
  C(MVIEN, 0x308, ALL, ~0x3dfdULL, W_PUT, R_MASK, A_NONE)                           \
  C(MVIP, 0x309, ALL, 0, W_RULE, R_RULE, A_NONE)                                    \
  C(MENVCFG, 0x30a, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                \
  C(MSTATEEN0, 0x30c, ALL, 0xde00000000000001ULL, W_MASK, R_IMAGE, A_NONE)          \
  R(MSTATEEN1, MSTATEEN3, 0x30d, 0x30f, ALL, 1ULL << 63, W_MASK, R_IMAGE, A_NONE)   \
  C(MCOUNTINHIBIT, 0x320, ALL, 0xfffffffd, W_RULE, R_IMAGE, A_NONE)                 \
  R(MHPMEVENT3, MHPMEVENT31, 0x323, 0x33f, ALL, 0, W_RULE, R_IMAGE, A_NONE)         \
  C(MSCRATCH, 0x340, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                              \
  C(MEPC, 0x341, ALL, ~1ULL, W_MASK, R_IMAGE, A_NONE)                               \
  C(MCAUSE, 0x342, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MTVAL, 0x343, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                 \
  C(MIP, 0x344, ALL, 0, W_RULE, R_RULE, A_NONE)                                     \
  C(MTINST, 0x34a, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MTVAL2, 0x34b, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MISELECT, 0x350, ALL, 0xff, W_RULE, R_IMAGE, A_NONE)                            \
  C(MIREG, 0x351, ALL, 0, W_RULE, R_RULE, A_NONE)                                   \
  C(MIREG2, 0x352, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MIREG3, 0x353, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MIREG4, 0x355, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MIREG5, 0x356, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MIREG6, 0x357, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MTOPEI, 0x35c, ALL, 0, W_IGNORE, R_RULE, A_NONE)                                \
  C(PMPCFG0, 0x3a0, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                \
  C(PMPCFG2, 0x3a2, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                \
  R(PMPADDR0, PMPADDR15, 0x3b0, 0x3bf, ALL, 0x3fffffffffffULL, W_RULE, R_RULE, A_NONE) \
  R(PMPADDR16, PMPADDR63, 0x3c0, 0x3ef, NONE, 0, W_IGNORE, R_IMAGE, A_NONE)          \
  C(MNSCRATCH, 0x740, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                             \
  C(MNEPC, 0x741, ALL, ~1ULL, W_MASK, R_MASK, A_NONE)                               \
  C(MNCAUSE, 0x742, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                               \
  C(MNSTATUS, 0x744, ALL, 0x1888, W_RULE, R_MASK, A_NONE)                           \
  C(MSECCFG, 0x747, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                \
  C(TSELECT, 0x7a0, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                \
  C(TDATA1, 0x7a1, ALL, 0, W_RULE, R_RULE, A_NONE)                                  \
  C(TDATA2, 0x7a2, ALL, 0, W_RULE, R_RULE, A_NONE)                                  \
  C(TINFO, 0x7a4, ALL, 0, W_IGNORE, R_IMAGE, A_NONE)                                \
  C(MCONTEXT, 0x7a8, ALL, 0x3fff, W_RULE, R_RULE, A_NONE)                           \
  C(PMACFG0, 0x7c0, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                \
  C(PMACFG2, 0x7c2, ALL, 0, W_RULE, R_IMAGE, A_NONE)                                \
  R(PMAADDR0, PMAADDR15, 0x7c8, 0x7d7, ALL, 0x3fffffffffffULL, W_RULE, R_RULE, A_NONE) \
  C(MCYCLE, 0xb00, ALL, 0, W_RULE, R_RULE, A_NONE)                                  \
  C(MINSTRET, 0xb02, ALL, 0, W_RULE, R_RULE, A_NONE)                                \
  R(MHPMCOUNTER3, MHPMCOUNTER31, 0xb03, 0xb1f, ALL, 0, W_IGNORE, R_IMAGE, A_NONE)   \
  C(MCOREPWR, 0xbc0, ALL, 0x1, W_PUT, R_IMAGE, A_NONE)                              \
  C(MFLUSHPWR, 0xbc1, ALL, 0x1, W_PUT, R_IMAGE, A_NONE)                             \
  C(MBMC, 0xbc2, MBMC, 0, MBMC_WRITE, R_IMAGE, A_NONE)                              \
  C(CYCLE, 0xc00, ALL, 0, W_PLAIN, R_RULE, A_COUNTER)                               \
  C(TIME, 0xc01, ALL, 0, W_PLAIN, R_RULE, A_COUNTER)                                \
  C(INSTRET, 0xc02, ALL, 0, W_PLAIN, R_RULE, A_COUNTER)                             \
  R(HPMCOUNTER3, HPMCOUNTER31, 0xc03, 0xc1f, ALL, 0, W_PLAIN, R_IMAGE, A_COUNTER)   \
  C(MVENDORID, 0xf11, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                             \
  C(MARCHID, 0xf12, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                               \
  C(MIMPID, 0xf13, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                                \
  C(MHARTID, 0xf14, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                               \
  C(MCONFIGPTR, 0xf15, ALL, 0, W_PLAIN, R_IMAGE, A_NONE)                            \
  C(MTOPI, 0xfb0, ALL, 0, W_IGNORE, R_RULE, A_NONE)

// CSR_FIELDS(BIT, FIELD) names the fields the code reads or sets:
//   BIT(csr, name, position)      <csr>_<name>_BIT, mask <csr>_<name>
//   FIELD(csr, name, lsb, width)  <csr>_<name>_SHIFT, mask <csr>_<name>_MASK
// The status fields also apply to sstatus and vsstatus, the ENVCFG fields
// to menvcfg, henvcfg and senvcfg, the IP fields (interrupt numbers) to the
// pending and enable CSRs, the STATEEN fields to every xstateen0.
#define CSR_FIELDS(BIT, FIELD)                                                    \
  BIT(MSTATUS, SIE, 1) BIT(MSTATUS, MIE, 3) BIT(MSTATUS, SPIE, 5)                  \
  BIT(MSTATUS, MPIE, 7) BIT(MSTATUS, SPP, 8) FIELD(MSTATUS, MPP, 11, 2)            \
  BIT(MSTATUS, MPRV, 17) BIT(MSTATUS, SUM, 18) BIT(MSTATUS, MXR, 19)               \
  BIT(MSTATUS, TVM, 20) BIT(MSTATUS, TW, 21) BIT(MSTATUS, TSR, 22)                 \
  BIT(MSTATUS, SDT, 24) BIT(MSTATUS, GVA, 38) BIT(MSTATUS, MPV, 39)                \
  BIT(MSTATUS, MDT, 42) BIT(MSTATUS, SD, 63)                                       \
  BIT(HSTATUS, GVA, 6) BIT(HSTATUS, SPV, 7) BIT(HSTATUS, SPVP, 8)                  \
  BIT(HSTATUS, HU, 9) BIT(HSTATUS, VTVM, 20) BIT(HSTATUS, VTW, 21)                 \
  BIT(HSTATUS, VTSR, 22) FIELD(HSTATUS, HUPMM, 48, 2)                              \
  BIT(MNSTATUS, NMIE, 3) BIT(MNSTATUS, MNPV, 7) FIELD(MNSTATUS, MNPP, 11, 2)       \
  FIELD(ENVCFG, PMM, 32, 2) BIT(ENVCFG, DTE, 59) BIT(ENVCFG, PBMTE, 62)            \
  BIT(ENVCFG, STCE, 63)                                                            \
  FIELD(ENVCFG, CBIE, 4, 2) BIT(ENVCFG, CBCFE, 6) BIT(ENVCFG, CBZE, 7)              \
  BIT(IP, SSIP, 1) BIT(IP, VSSIP, 2) BIT(IP, MSIP, 3) BIT(IP, STIP, 5)              \
  BIT(IP, VSTIP, 6) BIT(IP, MTIP, 7) BIT(IP, SEIP, 9) BIT(IP, VSEIP, 10)            \
  BIT(IP, MEIP, 11) BIT(IP, SGEIP, 12) BIT(IP, LCOFIP, 13)                          \
  BIT(MVIEN, SSIE, 1) BIT(MVIEN, SEIE, 9) BIT(HVICTL, VTI, 30)                     \
  BIT(STATEEN, C, 0) BIT(STATEEN, CONTEXT, 57) BIT(STATEEN, IMSIC, 58)             \
  BIT(STATEEN, AIA, 59) BIT(STATEEN, CSRIND, 60) BIT(STATEEN, ENVCFG, 62)          \
  BIT(STATEEN, SE0, 63)
// clang-format on

#endif
