// Trap entry seam: exception codes and the operations of trap entry that
// the core calls (provided by src/isa/riscv64/system).
#ifndef VOREL_INTR_H
#define VOREL_INTR_H

#include "isa-def.h"

enum {
  EX_IAM = 0,    // instruction address misaligned
  EX_IAF = 1,    // instruction access fault
  EX_II = 2,     // illegal instruction
  EX_BP = 3,     // breakpoint
  EX_LAM = 4,    // load address misaligned
  EX_LAF = 5,    // load access fault
  EX_SAM = 6,    // store/AMO address misaligned
  EX_SAF = 7,    // store/AMO access fault
  EX_ECU = 8,    // ecall from U / VU
  EX_ECS = 9,    // ecall from HS
  EX_ECVS = 10,  // ecall from VS
  EX_ECM = 11,   // ecall from M
  EX_IPF = 12,   // instruction page fault
  EX_LPF = 13,   // load page fault
  EX_SPF = 15,   // store/AMO page fault
  EX_DT = 16,    // double trap
  EX_SWC = 18,   // software check
  EX_HWE = 19,   // hardware error
  EX_IGPF = 20,  // instruction guest-page fault
  EX_LGPF = 21,  // load guest-page fault
  EX_VI = 22,    // virtual instruction
  EX_SGPF = 23,  // store/AMO guest-page fault
};

// An interrupt is passed to trap entry as its code with bit 63 set.
#define INTR_BIT (1ULL << 63)
#define INTR_EMPTY (~0ULL)

// Trap entry for exception or interrupt NO at epc; returns the handler
// address (0 when the trap cannot be taken).
word_t raise_intr(word_t NO, vaddr_t epc);
// Clears cpu.trapInfo.
void clear_trapinfo();
// Delegation of exception or interrupt NO to HS / to VS by the delegation
// CSRs (codes of 64 and above are never delegated).
bool intr_deleg_S(word_t NO);
bool intr_deleg_VS(word_t NO);
// Value of the GVA bit written on trap entry.
int gen_gva(word_t NO, bool is_hls, bool is_mem_access_virtual);
// Highest-priority interrupt that is pending, enabled and allowed in the
// current mode (with INTR_BIT), or INTR_EMPTY.
word_t isa_query_intr();
// Host calls with id HOSTCALL_CSR and above.
word_t isa_hostcall(uint32_t id, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2,
                    word_t imm);

#endif
