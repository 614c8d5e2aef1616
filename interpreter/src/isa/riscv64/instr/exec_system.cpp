// CSR instructions, environment calls and breakpoints, and the memory
// fences that have no effect on a single hart that never reorders.
#include "csr_ops.h"
#include "rtl.h"

/* ---- CSR instructions --------------------------------------------------- */

// The value is rs1 (register forms) or the zero-extended 5-bit immediate;
// the CSR number is src2.  The last argument is the raw rd field for the
// write forms and the raw rs1/uimm field for set and clear: the CSR code
// uses it to skip the read (csrrw with rd = x0) or the write (set or clear
// with rs1 = x0 or uimm = 0), so a register that merely holds 0 still writes.
namespace {
inline uint32_t rd_field(const Decode *s) { return (get_instr(s) >> 7) & 31; }
inline uint32_t rs1_field(const Decode *s) { return (get_instr(s) >> 15) & 31; }
inline uint32_t csr_number(const Decode *s) { return (uint32_t)s->src2.imm; }
}  // namespace

void exec_csrrw(Decode *s) {
  save_globals(s);
  riscv64_priv_csrrw(s->dest.preg, *s->src1.preg, csr_number(s), rd_field(s));
}
void exec_csrrs(Decode *s) {
  save_globals(s);
  riscv64_priv_csrrs(s->dest.preg, *s->src1.preg, csr_number(s), rs1_field(s));
}
void exec_csrrc(Decode *s) {
  save_globals(s);
  riscv64_priv_csrrc(s->dest.preg, *s->src1.preg, csr_number(s), rs1_field(s));
}
void exec_csrrwi(Decode *s) {
  save_globals(s);
  riscv64_priv_csrrw(s->dest.preg, s->src1.imm, csr_number(s), rd_field(s));
}
void exec_csrrsi(Decode *s) {
  save_globals(s);
  riscv64_priv_csrrs(s->dest.preg, s->src1.imm, csr_number(s), rs1_field(s));
}
void exec_csrrci(Decode *s) {
  save_globals(s);
  riscv64_priv_csrrc(s->dest.preg, s->src1.imm, csr_number(s), rs1_field(s));
}

/* ---- traps -------------------------------------------------------------- */

// 8 from U and VU, 9 from HS, 10 from VS, 11 from M.
void exec_ecall(Decode *s) {
  word_t cause = EX_ECU + cpu.mode;
  if (cpu.mode == MODE_S && cpu.v) cause += 1;
  rtl_trap(s, s->pc, cause);
}

void exec_ebreak(Decode *s) { rtl_trap(s, s->pc, EX_BP); }
void exec_c_ebreak(Decode *s) { rtl_trap(s, s->pc, EX_BP); }

/* ---- fences and hints without effect ------------------------------------ */

void exec_fence(Decode *) {}
void exec_pause(Decode *) {}
#ifdef CONFIG_RV_ZAWRS
void exec_wrs_sto(Decode *) {}
#endif

// Decoded instructions may be stale from here on.  This build decodes every
// instruction afresh, so nothing reads the flag here.
void exec_fence_i(Decode *) { set_sys_state_flag(SYS_STATE_FLUSH_TCACHE); }
