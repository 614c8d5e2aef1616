// The execution loop, the saved execution contexts through which guest
// exceptions unwind, the host-call dispatcher and the run counters.
//
// Non-local exits: a guest exception raised anywhere below the loop
// (handlers, memory access, translation, CSR access) leaves through
// longjmp_exception(), which unwinds to the innermost saved context. The
// unwinding is a C++ exception of the private type ContextJump, so frames in
// between may hold objects with destructors. Code below the loop must never
// swallow it: no catch (...) in handlers or memory code.
#ifndef VOREL_CPU_H
#define VOREL_CPU_H

#include "common.h"

// Jump causes with which the loop's context is resumed.
enum {
  VOREL_EXEC_RUNNING = 0,
  VOREL_EXEC_END = 1,
  VOREL_EXEC_AGAIN = 2,
  VOREL_EXEC_EXCEPTION = 3,
};

// Run states of vorel_state.state.
enum {
  VOREL_RUNNING = 0,
  VOREL_STOP = 1,
  VOREL_END = 2,
  VOREL_ABORT = 3,
  VOREL_QUIT = 4,
};

typedef struct VORELState {
  int32_t state;
  uint64_t halt_pc;
  uint32_t halt_ret;
} VORELState;

extern VORELState vorel_state;
void set_vorel_state(int state, vaddr_t pc, int halt_ret);

// Runs at most one instruction (n is 0 or 1).
void cpu_exec(uint64_t n);

/* ---- saved execution contexts ----------------------------------------- */

// Index of the innermost saved context, -1 when none is saved.
extern int context_idx;
// Exception code being unwound to the loop.
extern int g_ex_cause;

// The unwinding object; only run_in_context() and the loop catch it.
struct ContextJump {
  int cause;
};

// Raises guest exception `cause`; never returns. Inside a nested context the
// cause itself reaches that context's owner; otherwise the loop takes the
// trap.
[[noreturn]] void longjmp_exception(int cause);
// Jumps to the innermost saved context with `cause`; never returns.
[[noreturn]] void longjmp_context(int cause);
// Drops the innermost saved context; returns the new index.
int pop_context();
// Internal error: a context push beyond the stack or a jump without one.
[[noreturn]] void context_stack_error();

// Runs `body` inside a new innermost context (used by instructions that
// catch exceptions of their own accesses). Returns 0 when `body` finished,
// else the cause it was left with. The context is popped in both cases, so
// the owner re-raises with longjmp_exception() when it needs to.
template <class F>
int run_in_context(F &&body) {
  if (context_idx > CONTEXT_STACK_SIZE - 2) context_stack_error();
  int mine = ++context_idx;
  try {
    body();
  } catch (const ContextJump &j) {
    context_idx = mine;
    pop_context();
    return j.cause;
  }
  pop_context();
  return 0;
}

/* ---- counters and hooks ----------------------------------------------- */

extern uint64_t g_nr_guest_instr;
extern uint64_t g_timer;
extern uint64_t g_nr_vst, g_nr_vst_unit, g_nr_vst_unit_optimized;

enum { SYS_STATE_UPDATE = 1, SYS_STATE_FLUSH_TCACHE = 2 };
extern uint32_t g_sys_state_flag;
void set_sys_state_flag(uint32_t flag);

uint64_t get_abs_instr_count();
uint64_t get_abs_instr_count_csr();
void monitor_statistic();

// Microseconds of wall-clock time since the first query.
void init_time();
uint64_t get_time();

/* ---- host calls (src/engine/interpreter/hostcall.cpp) ------------------- */

enum {
  HOSTCALL_EXIT = 0,
  HOSTCALL_INV = 1,
  HOSTCALL_PIO = 2,
  HOSTCALL_FP = 3,
  HOSTCALL_VFP = 4,
  HOSTCALL_CSR = 5,
  HOSTCALL_TRAP = 6,
  HOSTCALL_PRIV = 7,
};

struct Decode;
word_t rtl_hostcall(Decode *s, uint32_t id, rtlreg_t *dest, const rtlreg_t *src1,
                    const rtlreg_t *src2, word_t imm);
// Floating-point engines reached through the host call (defined with them).
void rtl_fpcall(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2, word_t imm);
void rtl_vfpcall(Decode *s, rtlreg_t *dest, const rtlreg_t *src1, const rtlreg_t *src2, word_t imm);

// Does nothing; CSR instructions, the trap instruction and the host-TLB slow
// paths call it.
void save_globals(Decode *s);

// The decode record of the instruction being executed.
extern Decode *prev_s;
// pc and instruction bits of the current decode record.
vaddr_t current_decode_pc();
uint32_t current_decode_instr();

#endif
