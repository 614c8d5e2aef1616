// The execution loop: one instruction per call, guest exceptions unwinding
// to the loop's saved context and entering trap logic there.
#include <clocale>
#include <cstdio>
#include <unistd.h>

#include "cpu/cpu.h"
#include "cpu/decode_seam.h"
#include "cpu/loop_clock.h"
#include "cpu/tcache.h"
#include "device/map.h"
#include "intr.h"
#include "isa.h"
#include "utils.h"

VORELState vorel_state = {VOREL_RUNNING, 0, 0};

int context_idx = -1;
int g_ex_cause = 0;

uint64_t g_nr_guest_instr = 0;
uint64_t g_timer = 0;
// Time spent in the loop's calls; g_timer is its value in microseconds,
// brought up to date when the statistics are printed.
static loop_clock::LoopTimer loop_timer;
uint64_t g_nr_vst = 0, g_nr_vst_unit = 0, g_nr_vst_unit_optimized = 0;
uint32_t g_sys_state_flag = 0;

static Decode s_decode;
Decode *prev_s = &s_decode;

vaddr_t current_decode_pc() { return prev_s->pc; }
uint32_t current_decode_instr() { return prev_s->isa.instr.val; }

void set_vorel_state(int state, vaddr_t pc, int halt_ret) {
  vorel_state.state = state;
  vorel_state.halt_pc = pc;
  vorel_state.halt_ret = halt_ret;
}

void set_sys_state_flag(uint32_t flag) { g_sys_state_flag |= flag; }
uint64_t get_abs_instr_count() { return g_nr_guest_instr; }
uint64_t get_abs_instr_count_csr() { return g_nr_guest_instr; }

void context_stack_error() { panic("Unexcepted exeception context idx = %d", context_idx); }

void longjmp_context(int cause) {
  if (context_idx < 0) context_stack_error();
  throw ContextJump{cause};
}

void longjmp_exception(int cause) {
  if (context_idx < 0) context_stack_error();
  if (context_idx != 0) throw ContextJump{cause};
  g_ex_cause = cause;
  cpu.guided_exec = false;
  throw ContextJump{VOREL_EXEC_EXCEPTION};
}

int pop_context() {
  if (context_idx < 0) context_stack_error();
  return --context_idx;
}

void monitor_statistic() {
  // Digit grouping follows the environment's numeric locale; the caller's
  // locale is put back afterwards, since this library shares its process.
  const char *prev = setlocale(LC_NUMERIC, nullptr);
  char saved[128] = "C";
  if (prev) snprintf(saved, sizeof saved, "%s", prev);
  setlocale(LC_NUMERIC, "");
  g_timer = loop_clock::with_waits(loop_clock::to_us(loop_timer.ticks()));
  Log("host time spent = %'ld us\n", (long)g_timer);
  Log("total guest instructions = %'ld\n", (long)g_nr_guest_instr);
  Log("vst count = %'ld, vst unit count = %'ld, vst unit optimized count = "
      "%'ld\n",
      (long)g_nr_vst, (long)g_nr_vst_unit, (long)g_nr_vst_unit_optimized);
  if (g_timer > 0)
    Log("simulation frequency = %'ld instr/s\n", (long)(g_nr_guest_instr * 1000000 / g_timer));
  else
    Log("Finish running in less than 1 us and can not calculate the "
        "simulation frequency\n");
  fflush(stdout);
  setlocale(LC_NUMERIC, saved);
}

static void fetch_decode(Decode *s, vaddr_t pc) {
  s->pc = pc;
  s->snpc = pc;
#ifdef CONFIG_DEBUG
  log_bytebuf[0] = '\0';
#endif
  int idx = isa_fetch_decode(s);
#ifdef CONFIG_DEBUG
  int ilen = (int)(s->snpc - s->pc);
  int pad = 16 - 3 * ilen;
  if (pad < 0) pad = 0;
  Log("(%s) 0x%016lx:   %s%*.s%s\n", isa_get_privilege_mode_str(), (unsigned long)s->pc,
      log_bytebuf, pad, "", log_asmbuf);
  snprintf(s->logbuf, sizeof s->logbuf, "(%s)0x%016lx:   %s%*.s%s", isa_get_privilege_mode_str(),
           (unsigned long)s->pc, log_bytebuf, pad, "", log_asmbuf);
#endif
  s->EHelper = g_exec_table[idx];
}

// The record of the instruction at pc, which becomes prev_s. With the
// decoded-instruction cache a hit replaces fetch, execute-trigger check and
// decode, and the instruction runs from the cached record itself: handlers
// change no record field that a later run of the same record reads before
// writing it. The entry is looked up before a pending flush request empties
// the cache, and the record found is used all the same. A miss decodes
// straight into the entry of pc, which stays invalid until decode has
// finished: an exception in fetch_decode leaves that entry empty, and the
// trap it raises empties the whole cache anyway.
static Decode *fetch_or_reuse(vaddr_t pc) {
#ifdef CONFIG_TCACHE
  Decode *s = tcache_lookup_instr(pc);
  if (g_sys_state_flag & SYS_STATE_FLUSH_TCACHE) tcache_handle_flush();
  if (s) {
    prev_s = s;
    return s;
  }
  s = tcache.open(pc);
  prev_s = s;
  fetch_decode(s, pc);
  tcache.commit(pc);
  return s;
#else
  fetch_decode(&s_decode, pc);
  return &s_decode;
#endif
}

// Step 5 of a call: executes while running and instructions remain.
static void execute(uint64_t &remain) {
  while (vorel_state.state == VOREL_RUNNING && remain > 0) {
    device_update();
    update_riscv_timer();
    vaddr_t pc = cpu.pc;
    cpu.amo = false;
    cpu.pbmt = 0;
    Decode *s = fetch_or_reuse(pc);
    cpu.pc = s->snpc;
    cpu.debug.current_pc = s->pc;
    if (dynamic_config.debug_cosim)
      fprintf(stderr, "(%d) [VOREL] pc = 0x%lx inst %x\n", (int)getpid(), (unsigned long)s->pc,
              (unsigned)s->isa.instr.val);
    s->EHelper(s);
    g_nr_guest_instr++;
    update_riscv_timer();
    remain--;
    if (vorel_state.state == VOREL_STOP) break;
  }
}

// A call on a running hart.
static void run(uint64_t n) {
  vorel_state.state = VOREL_RUNNING;
  uint64_t remain = n;

  if (context_idx > CONTEXT_STACK_SIZE - 2) context_stack_error();
  context_idx++;
  bool trapped = false;
  try {
    execute(remain);
  } catch (const ContextJump &j) {
    context_idx = 0;
    cpu.instr = prev_s->isa.instr.val;
    if (vorel_state.state == VOREL_RUNNING) {
      device_update();
      update_riscv_timer();
    }
    if (j.cause == VOREL_EXEC_EXCEPTION) {
      cpu.pc = raise_intr(g_ex_cause, prev_s->pc);
      cpu.amo = false;
      cpu.pbmt = 0;
#ifdef CONFIG_STRICT_REF
      cpu.vec_mem_access = 0;
#endif
#ifdef CONFIG_TCACHE
      tcache_handle_flush();  // every trap taken by the loop empties the cache
#endif
      trapped = true;
    }
  }
  if (vorel_state.state == VOREL_RUNNING && (remain == 0 || trapped))
    vorel_state.state = VOREL_QUIT;
  pop_context();
}

void cpu_exec(uint64_t n) {
  vorel_assert(n <= 1);
  if (vorel_state.state == VOREL_END || vorel_state.state == VOREL_ABORT) {
    printf(
        "Program execution has ended. To restart the program, exit VOREL "
        "and run again.\n");
    return;
  }
  // The call counts as loop time up to the end-of-run report.
  uint64_t start = 0;
  const bool timed = loop_timer.begin(start);
  run(n);
  if (timed) loop_timer.end(start);
  if (vorel_state.state == VOREL_END || vorel_state.state == VOREL_ABORT) {
    const char *what =
        vorel_state.state == VOREL_ABORT
            ? "\33[1;31mABORT"
            : (vorel_state.halt_ret == 0 ? "\33[1;32mHIT GOOD TRAP" : "\33[1;31mHIT BAD TRAP");
    Log("vorel: %s\33[0m at pc = 0x%016lx\n", what, (unsigned long)vorel_state.halt_pc);
    Log("trap code:%d\n", (int)vorel_state.halt_ret);
    monitor_statistic();
  }
}
