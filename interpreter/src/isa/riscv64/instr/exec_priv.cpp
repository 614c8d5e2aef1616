// Trap return, wait, the translation fences, the hypervisor loads and
// stores and the interpreter's own trap instruction.  The privilege checks
// and effects belong to the privileged-architecture operations; these
// handlers pass them their operands and take the next pc they return.
#include "mmu.h"
#include "monitor/monitor.h"
#include "rtl.h"

/* ---- trap return and wait ----------------------------------------------- */

void exec_sret(Decode *s) { rtl_j(s, riscv64_priv_sret()); }
void exec_mret(Decode *s) { rtl_j(s, riscv64_priv_mret()); }
void exec_mnret(Decode *s) { rtl_j(s, riscv64_priv_mnret()); }
void exec_wfi(Decode *) { riscv64_priv_wfi(); }
#ifdef CONFIG_RV_ZAWRS
// Only the trap checks: there is nothing to wait for.
void exec_wrs_nto(Decode *) { riscv64_priv_wrs_nto(); }
#endif

/* ---- translation fences ------------------------------------------------- */

// The operations flush by address only; the ASID / VMID operand is unused.
void exec_sfence_vma(Decode *s) { riscv64_priv_sfence_vma(*s->src1.preg, 0); }
void exec_sinval_vma(Decode *s) { riscv64_priv_sfence_vma(*s->src1.preg, 0); }
void exec_hfence_vvma(Decode *s) { riscv64_priv_hfence_vvma(*s->src1.preg, 0); }
void exec_hinval_vvma(Decode *s) { riscv64_priv_hfence_vvma(*s->src1.preg, 0); }
void exec_hfence_gvma(Decode *s) { riscv64_priv_hfence_gvma(*s->src1.preg, 0); }
void exec_hinval_gvma(Decode *s) { riscv64_priv_hfence_gvma(*s->src1.preg, 0); }
void exec_sfence_w_inval(Decode *) { riscv64_priv_sfence_w_inval_ir(); }
void exec_sfence_inval_ir(Decode *) { riscv64_priv_sfence_w_inval_ir(); }

/* ---- hypervisor loads and stores ---------------------------------------- */

// (handler, length, sign-extending, execute-permission read)
// clang-format off
#define HLOADS(f)                                  \
  f(hlv_b, 1, true, false) f(hlv_bu, 1, false, false) \
  f(hlv_h, 2, true, false) f(hlv_hu, 2, false, false) \
  f(hlv_w, 4, true, false) f(hlv_wu, 4, false, false) \
  f(hlv_d, 8, true, false) f(hlvx_hu, 2, false, true) \
  f(hlvx_wu, 4, false, true)
// clang-format on

// The address is taken before rd, which may be rs1, is written.
#define DEF_HLOAD(name, len, sgn, x) \
  void exec_##name(Decode *s) { riscv64_priv_hload(s, s->dest.preg, *s->src1.preg, len, sgn, x); }
HLOADS(DEF_HLOAD)
#undef DEF_HLOAD
#undef HLOADS

// Decode puts the data register rs2 in dest.
#define DEF_HSTORE(name, len) \
  void exec_##name(Decode *s) { riscv64_priv_hstore(s, s->dest.preg, *s->src1.preg, len); }
// clang-format off
DEF_HSTORE(hsv_b, 1)
DEF_HSTORE(hsv_h, 2)
DEF_HSTORE(hsv_w, 4)
DEF_HSTORE(hsv_d, 8)
// clang-format on
#undef DEF_HSTORE

/* ---- the interpreter trap instruction ------------------------------------ */

// a0 selects the service: 0x100 turns the timer interrupts off, 0x101
// starts profiling once; any other value ends the run with the low 32 bits
// of a0 as the halt value (0 is the good trap).
void exec_vorel_trap(Decode *s) {
  save_globals(s);
  const rtlreg_t a0 = cpu.gpr[10]._64;
  log_write("[%s] vorel_trap case %lx\n", __func__, (unsigned long)a0);
  switch (a0) {
    case 0x100:
      disable_time_intr();
      cpu.mie = csr_array[CSR_MIE];
      return;
    case 0x101:
      if (!workload_loaded) start_profiling();
      return;
    default:
      rtl_hostcall(s, HOSTCALL_EXIT, nullptr, &a0, nullptr, 0);
      longjmp_context(VOREL_EXEC_END);
  }
}
