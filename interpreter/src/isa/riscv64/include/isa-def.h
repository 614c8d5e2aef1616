// The hart record of the interpreter: one RV64 hart whose architectural and
// bookkeeping state lives in the global `cpu`. The first 175 words (gpr
// through tinfo) are the 1,400-byte register block that cosim_regcpy
// copies whole, so they stay first, contiguous and in this order.
#ifndef VOREL_ISA_DEF_H
#define VOREL_ISA_DEF_H

#include "common.h"
#include "cosim/cosim_api.h"

// Privilege modes.
enum { MODE_U = 0, MODE_S = 1, MODE_RS = 2, MODE_M = 3 };

// Trigger module: five entries, triggers 0 to 3 in use.
typedef struct Trigger {
  uint64_t tdata1;
  uint64_t tdata2;
} Trigger;
#define TRIGGER_ENTRIES 5
typedef struct TriggerModule {
  Trigger triggers[TRIGGER_ENTRIES];
} TriggerModule;

// AIA priority arrays and sorted views (defined by the AIA code).
struct IpriosModule;
struct IpriosSort;
typedef struct IpriosModule IpriosModule;
typedef struct IpriosSort IpriosSort;

typedef struct DebugInfo {
  uint64_t current_pc;
} DebugInfo;

// Values the next trap entry writes into the trap-value CSRs.
typedef struct trap_info_t {
  uint64_t tval;
  uint64_t tval2;
  uint64_t tinst;
} trap_info_t;

typedef union VectorReg {
  uint64_t _64[2];
  uint32_t _32[4];
  uint16_t _16[8];
  uint8_t _8[16];
} VectorReg;

typedef struct riscv64_CPU_state {
  union {
    uint64_t _64;
  } gpr[32];
  union {
    uint64_t _64;
  } fpr[32];
  uint64_t mode;

  // Mirrors of CSRs whose value of record lives in csr_array.
  uint64_t mstatus, sstatus, mepc, sepc, mtval, stval, mtvec, stvec;
  uint64_t mcause, scause, satp, mip, mie, mscratch, sscratch, mideleg;
  uint64_t medeleg;

  uint64_t pc;
  uint64_t v;

  uint64_t mtval2, mtinst, hstatus, hideleg, hedeleg, hcounteren, htval;
  uint64_t htinst, hgatp, vsstatus, vstvec, vsepc, vscause, vstval, vsatp;
  uint64_t vsscratch;

  VectorReg vr[32];
  uint64_t vstart, vxsat, vxrm, vcsr, vl, vtype, vlenb;

  uint64_t fcsr, tselect, tdata1, tinfo;
  // ---- end of the register block -------------------------------------

  bool amo;
  uint32_t pbmt;
#ifdef CONFIG_STRICT_REF
  uint8_t vec_mem_access;
#endif
  int32_t mem_exception;
  uint32_t instr;
  uint64_t lr_addr;
  uint64_t lr_valid;
  bool INTR;
  bool guided_exec;
  ExecutionGuide execution_guide;
  NonRegInterruptPending non_reg_interrupt_pending;
  DebugInfo debug;
  MemEventQueryResult query_mem_event;
  TriggerModule *TM;
  bool hasNMI;
  bool virtualInterruptIsHvictlInject;
  bool critical_error;
  trap_info_t trapInfo;
  InterruptDelegate interrupt_delegate;
  FromAIA fromaia;
  IpriosModule *MIprios, *MIprios_rdata, *SIprios, *SIprios_rdata, *VSIprios;
  IpriosSort *MIpriosSort, *SIpriosSort, *VSIpriosSort;
  bool external_interrupt_select;
  uint64_t old_mtopei, old_stopei, old_vstopei, old_mtopi, old_stopi, old_vstopi;
} riscv64_CPU_state;

typedef riscv64_CPU_state CPU_state;

// Number of words and bytes of the register block held at the start of
// the hart record.
#define REG_BLOCK_WORDS 175
#define REG_BLOCK_BYTES (REG_BLOCK_WORDS * 8)

#define CPU_WORD(field, index) \
  static_assert(offsetof(riscv64_CPU_state, field) == 8 * (index), "cpu." #field " offset")
CPU_WORD(gpr, 0);
CPU_WORD(fpr, 32);
CPU_WORD(mode, 64);
CPU_WORD(mstatus, 65);
CPU_WORD(sstatus, 66);
CPU_WORD(mepc, 67);
CPU_WORD(sepc, 68);
CPU_WORD(mtval, 69);
CPU_WORD(stval, 70);
CPU_WORD(mtvec, 71);
CPU_WORD(stvec, 72);
CPU_WORD(mcause, 73);
CPU_WORD(scause, 74);
CPU_WORD(satp, 75);
CPU_WORD(mip, 76);
CPU_WORD(mie, 77);
CPU_WORD(mscratch, 78);
CPU_WORD(sscratch, 79);
CPU_WORD(mideleg, 80);
CPU_WORD(medeleg, 81);
CPU_WORD(pc, 82);
CPU_WORD(v, 83);
CPU_WORD(mtval2, 84);
CPU_WORD(mtinst, 85);
CPU_WORD(hstatus, 86);
CPU_WORD(hideleg, 87);
CPU_WORD(hedeleg, 88);
CPU_WORD(hcounteren, 89);
CPU_WORD(htval, 90);
CPU_WORD(htinst, 91);
CPU_WORD(hgatp, 92);
CPU_WORD(vsstatus, 93);
CPU_WORD(vstvec, 94);
CPU_WORD(vsepc, 95);
CPU_WORD(vscause, 96);
CPU_WORD(vstval, 97);
CPU_WORD(vsatp, 98);
CPU_WORD(vsscratch, 99);
CPU_WORD(vr, 100);
CPU_WORD(vstart, 164);
CPU_WORD(vxsat, 165);
CPU_WORD(vxrm, 166);
CPU_WORD(vcsr, 167);
CPU_WORD(vl, 168);
CPU_WORD(vtype, 169);
CPU_WORD(vlenb, 170);
CPU_WORD(fcsr, 171);
CPU_WORD(tselect, 172);
CPU_WORD(tdata1, 173);
CPU_WORD(tinfo, 174);
static_assert(offsetof(riscv64_CPU_state, amo) == REG_BLOCK_BYTES,
              "internal fields follow the register block");
static_assert(offsetof(riscv64_CPU_state, pbmt) == REG_BLOCK_BYTES + 4, "pbmt follows amo");
#ifdef CONFIG_STRICT_REF
// The strict build's one extra field sits right after pbmt.
static_assert(offsetof(riscv64_CPU_state, vec_mem_access) == offsetof(riscv64_CPU_state, pbmt) + 4,
              "vec_mem_access follows pbmt");
static_assert(offsetof(riscv64_CPU_state, mem_exception) == REG_BLOCK_BYTES + 12,
              "mem_exception after vec_mem_access");
#else
static_assert(offsetof(riscv64_CPU_state, mem_exception) == REG_BLOCK_BYTES + 8,
              "mem_exception follows pbmt");
#endif
static_assert(sizeof(VectorReg) == 16, "vector register size");
static_assert(REG_BLOCK_BYTES == COSIM_VEC_REG_SIZE, "register block matches the vector form");
#undef CPU_WORD

extern riscv64_CPU_state cpu;

// The CSR image: stored value of every CSR, indexed by CSR number.
#define CSR_IMAGE_WORDS 4096
extern rtlreg_t csr_array[CSR_IMAGE_WORDS];

// Register name tables (defined with the decoder).
extern const char *const regsl[32];
extern const char *const fpregsl[32];
extern const char *const vregsl[32];

#define gpr(i) (cpu.gpr[i]._64)
#define fpr(i) (cpu.fpr[i]._64)

#endif
