// Minimal trap entry: every trap goes to machine mode through mtvec (direct
// mode), with mcause, mepc and mtval written.
#include "cpu/cpu.h"
#include "csr.h"
#include "intr.h"

#define WEAK __attribute__((weak))

WEAK void clear_trapinfo() { cpu.trapInfo = trap_info_t{0, 0, 0}; }

// Saves mstatus.MIE into MPIE (bit 7) and the old mode into MPP (bits 11 and 12), then clears MIE.
// For example, a trap from mode 1 with MIE set leaves MPP 1, MPIE 1 and MIE 0.
WEAK word_t raise_intr(word_t NO, vaddr_t epc) {
  bool interrupt = (NO >> 63) != 0;
  word_t tval = cpu.trapInfo.tval;
  // An illegal-instruction exception reports the instruction bits, and an interrupt always reports
  // zero.
  if (!interrupt && NO == EX_II) tval = cpu.instr;
  csr_array[CSR_MCAUSE] = NO;
  csr_array[CSR_MEPC] = epc;
  csr_array[CSR_MTVAL] = interrupt ? 0 : tval;
  word_t ms = csr_array[CSR_MSTATUS];
  word_t mie = (ms >> 3) & 1;
  ms &= ~((3ULL << 11) | (1ULL << 7) | (1ULL << 3));
  ms |= (cpu.mode & 3) << 11;
  ms |= mie << 7;
  csr_array[CSR_MSTATUS] = ms;
  cpu.mode = MODE_M;
  cpu.v = 0;
  clear_trapinfo();
  csr_prepare();
  // Direct mode: the low two bits of mtvec are dropped to give the handler address.
  return csr_array[CSR_MTVEC] & ~3ULL;
}

WEAK word_t isa_hostcall(uint32_t id, rtlreg_t *dest, const rtlreg_t *src1,
                         const rtlreg_t *, word_t imm) {
  // imm carries the cause and *src1 the pc of the trap; dest, when given, receives the handler
  // address.
  if (id == HOSTCALL_TRAP) {
    word_t target = raise_intr(imm, *src1);
    if (dest) *dest = target;
    return 0;
  }
  panic("Unsupported hostcall ID = %d", (int)id);
}
