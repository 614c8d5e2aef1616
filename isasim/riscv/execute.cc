// The hart's step loop: halt requests, the interrupt window, the fast loop
// chained through the instruction cache, the slow loop with its
// per-instruction services, the exceptions instructions end with, the
// retired-instruction counters, the debug trace and the commit log.
#include "riscv/check.h"
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

#include "disasm/disasm.h"
#include "riscv/csrs.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/simif.h"
#include "riscv/triggers.h"

using namespace csr_bits;

namespace {

// One value of the commit log: 8, 16, 32 or 64 bits in fixed-width hex;
// another power of two as "0x" and its 64-bit words from the highest.
void commit_log_print_value(FILE* log_file, int width, const void* data) {
  ISASIM_CHECK(log_file);
  switch (width) {
    case 8: fprintf(log_file, "0x%02" PRIx8, *static_cast<const uint8_t*>(data)); break;
    case 16: fprintf(log_file, "0x%04" PRIx16, *static_cast<const uint16_t*>(data)); break;
    case 32: fprintf(log_file, "0x%08" PRIx32, *static_cast<const uint32_t*>(data)); break;
    case 64: fprintf(log_file, "0x%016" PRIx64, *static_cast<const uint64_t*>(data)); break;
    default:
      if ((width & (width - 1)) != 0) abort();
      fputs("0x", log_file);
      for (int i = width / 64 - 1; i >= 0; i--)
        fprintf(log_file, "%016" PRIx64, static_cast<const uint64_t*>(data)[i]);
      break;
  }
}

void commit_log_print_value(FILE* log_file, int width, uint64_t val) {
  commit_log_print_value(log_file, width, &val);
}

// One line of the commit log: hart, privilege, pc, instruction bits, the
// register and CSR writes, then the memory reads and writes.
void commit_log_print_insn(processor_t* p, reg_t pc, insn_t insn) {
  FILE* log_file = p->get_log_file();
  ISASIM_CHECK(log_file);
  const state_t* state = p->get_state();
  const int xlen = state->commit_xlen;
  const int flen = state->commit_flen;

  fprintf(log_file, "core%4" PRIu32 ": ", uint32_t(p->get_id()));
  fprintf(log_file, "%1d ", int(state->commit_priv));
  commit_log_print_value(log_file, xlen, pc);
  fputs(" (", log_file);
  commit_log_print_value(log_file, (insn.bits() & 3) == 3 ? 32 : 16, insn.bits());
  fputs(")", log_file);

  bool vector_header = false;
  for (const auto& [key, value] : state->reg_write_log) {
    if (key == 0) continue;  // x0
    const reg_t kind = key & 0xf;
    const int rd = int(key >> 4);
    ISASIM_CHECK(kind <= COMMIT_LOG_CSR);
    if ((kind == COMMIT_LOG_VREG || kind == COMMIT_LOG_VMARKER) && !vector_header) {
      vectorUnit_t& vu = p->VU();
      const bool fractional = vu.vflmul < 1;
      fprintf(log_file, " e%ld %s%ld l%ld", long(vu.vsew), fractional ? "mf" : "m",
              long(fractional ? 1 / vu.vflmul : vu.vflmul), long(vu.vl ? vu.vl->read() : 0));
      vector_header = true;
    }
    switch (kind) {
      case COMMIT_LOG_XPR:
        fprintf(log_file, " %c%-2d ", 'x', rd);
        commit_log_print_value(log_file, xlen, &value);
        break;
      case COMMIT_LOG_FPR:
        fprintf(log_file, " %c%-2d ", 'f', rd);
        commit_log_print_value(log_file, flen, &value);
        break;
      case COMMIT_LOG_VREG: {
        vectorUnit_t& vu = p->VU();
        fprintf(log_file, " %c%-2d ", 'v', rd);
        commit_log_print_value(log_file, int(vu.VLEN), vu.reg_file + rd * vu.vlenb);
        break;
      }
      case COMMIT_LOG_VMARKER: break;
      case COMMIT_LOG_CSR:
        fprintf(log_file, " c%d_%s ", rd, csr_name(rd));
        commit_log_print_value(log_file, xlen, &value);
        break;
    }
  }
  for (const auto& [addr, data, size] : state->mem_read_log) {
    (void)data, (void)size;
    fputs(" mem ", log_file);
    commit_log_print_value(log_file, xlen, addr);
  }
  for (const auto& [addr, data, size] : state->mem_write_log) {
    fputs(" mem ", log_file);
    commit_log_print_value(log_file, xlen, addr);
    fputs(" ", log_file);
    // A 16-byte store logs its low 64 bits; the high word prints as zeros
    // rather than being read from beyond the logged value.
    const uint64_t words[2] = {data, 0};
    commit_log_print_value(log_file, size * 8, words);
  }
  fputs("\n", log_file);
}

reg_t zext(reg_t x, unsigned xlen) { return xlen >= 64 ? x : x & ((reg_t(1) << xlen) - 1); }

// Takes a handler's result. An even one is the next pc: the instruction
// retires. An odd one is a serialization code and ends the batch: "done"
// retires the instruction, whose handler has stored the next pc itself;
// "first" has it run again, replayed, in the next batch; any other odd value
// is a handler's fault. Returns whether the batch goes on.
bool take_npc(state_t& state, reg_t npc, reg_t& pc, size_t& instret) {
  if (npc & 1) {
    if (npc == NPC_SERIALIZE_DONE)
      instret++;
    else if (npc == NPC_SERIALIZE_FIRST)
      state.replay_serialized = true;
    else
      abort();
    return false;
  }
  state.pc = npc;
  pc = npc;
  instret++;
  return true;
}

// The debug-mode entry cause of a critical error: "other" when dcsr.cetrig
// asks for it, else a reset-halt request.
uint8_t critical_error_cause(const state_t& state) {
  return state.dcsr->read() & DCSR_CETRIG ? DCSR_CAUSE_OTHER : DCSR_CAUSE_RESETHALTREQ;
}

}  // namespace

bool processor_t::slow_path() const {
  return debug_trace || state.step_mode != state_t::STEP_NONE || state.debug_mode ||
         commit_logging || histogram_on || waiting_for_interrupt || icount_check;
}

void processor_t::disasm(insn_t insn) {
  const uint64_t bits = insn.bits();
  if (last_disasm_pc == state.pc && last_disasm_bits == bits) {
    repeat_count++;
    return;
  }
  std::stringstream s;
  auto core = [&]() -> std::stringstream& {
    s << "core " << std::dec << std::setfill(' ') << std::setw(3) << hart_id;
    return s;
  };
  if (const char* sym = get_symbol(state.pc)) core() << ": >>>>  " << sym << "\n";
  if (repeat_count != 1) core() << ": Executed " << repeat_count << " times\n";
  const unsigned max_xlen = isa_parser.get_max_xlen();
  core() << std::hex << ": 0x" << std::setfill('0') << std::setw(max_xlen / 4)
         << zext(state.pc, max_xlen) << " (0x" << std::setw(8) << bits << ") "
         << disassembler->disassemble(insn) << "\n";
  debug_output_log(&s);
  last_disasm_pc = state.pc;
  last_disasm_bits = bits;
  repeat_count = 1;
}

void processor_t::step(size_t n) {
  if (!state.debug_mode) {
    if (pending_halt == HR_GROUP) {
      enter_debug_mode(DCSR_CAUSE_GROUP, 0);
    } else if (pending_halt == HR_REGULAR) {
      enter_debug_mode(DCSR_CAUSE_HALTREQ, 0);
    } else if (halt_at_reset) {
      halt_at_reset = false;
      enter_debug_mode(DCSR_CAUSE_RESETHALTREQ, 0);
    }
  }

  while (n > 0) {
    size_t instret = 0;
    reg_t pc = state.pc;
    state.prv_changed = false;
    state.v_changed = false;

    try {
      if (interrupt_window) take_interrupt(state.mip->read() & state.mie->read());
      check_if_lpad_required();

      if (slow_path()) {
        while (instret < n) {
          if (!state.replay_serialized && state.step_mode == state_t::STEP_STEPPED) {
            state.step_mode = state_t::STEP_NONE;
            if (!state.debug_mode) {
              enter_debug_mode(DCSR_CAUSE_STEP, 0);
              break;
            }
          } else if (state.step_mode == state_t::STEP_STEPPING) {
            state.step_mode = state_t::STEP_STEPPED;
          }

          if (!state.replay_serialized && icount_check) {
            if (auto match = trigger_module.detect_icount_match()) {
              ISASIM_CHECK(match->timing == triggers::TIMING_BEFORE);
              throw triggers::matched_t(triggers::OPERATION_EXECUTE, 0, match->action, state.v);
            }
          }

          waiting_for_interrupt = false;
          // The slow loop never fills the cache array.
          icache_entry_t fetched;
          mmu->refill_icache(pc, &fetched);
          const insn_t insn = fetched.data.insn;

          if (debug_trace && !state.replay_serialized) disasm(insn);
          sim->cosim_log("pc = 0x%lx inst 0x%x", pc, unsigned(insn.bits()));

          if (commit_logging) {
            state.reg_write_log.clear();
            state.mem_read_log.clear();
            state.mem_write_log.clear();
            state.commit_priv = state.prv;
            state.commit_xlen = int(xlen);
            state.commit_flen = extension_enabled('Q')   ? 128
                                : extension_enabled('D') ? 64
                                : extension_enabled('F') ? 32
                                                         : 0;
          }

          reg_t npc;
          try {
            npc = fetched.data.func(this, insn, pc);
          } catch (wait_for_interrupt_t&) {
            if (commit_logging) commit_log_print_insn(this, pc, insn);
            throw;
          } catch (mem_trap_t&) {
            // A vector memory instruction that faulted part-way shows what it did.
            if (commit_logging)
              for (const auto& [key, value] : state.reg_write_log)
                if ((key & 0xf) == COMMIT_LOG_VMARKER) {
                  commit_log_print_insn(this, pc, insn);
                  break;
                }
            throw;
          }

          if (npc != NPC_SERIALIZE_FIRST && commit_logging) commit_log_print_insn(this, pc, insn);
          if (histogram_on) pc_histogram[pc]++;

          if (!take_npc(state, npc, pc, instret)) break;

          if (state.critical_error && !state.debug_mode) {
            enter_debug_mode(critical_error_cause(state), 0);
            break;
          }
        }
      } else {
        // Fast loop: no per-instruction test, chained through the cache.
        while (instret < n) {
          icache_entry_t* entry = mmu->access_icache(pc);
          if (entry->tag != pc) entry = mmu->refill_icache(pc, entry);
          reg_t npc;
          for (;;) {
            if (__builtin_expect(sim->trace_enabled, 0))
              sim->cosim_log("pc = 0x%lx inst 0x%x", pc, unsigned(entry->data.insn.bits()));
            npc = entry->data.func(this, entry->data.insn, pc);
            if (entry->next->tag != npc) break;
            instret++;
            state.pc = npc;
            pc = npc;
            if (instret == n) break;
            entry = entry->next;
          }
          if (instret == n) break;
          if (!take_npc(state, npc, pc, instret)) break;
        }
      }
    } catch (trap_t& t) {
      take_trap(t, pc);
      n = instret;
      if (state.critical_error) enter_debug_mode(critical_error_cause(state), 0);
      if (auto match = trigger_module.detect_trap_match(t)) {
        take_trigger_action(match->action, 0, state.pc, false);
      } else if (state.step_mode == state_t::STEP_STEPPED) {
        state.step_mode = state_t::STEP_NONE;
        enter_debug_mode(DCSR_CAUSE_STEP, 0);
      }
    } catch (triggers::matched_t& m) {
      mmu->clear_pending_match();
      take_trigger_action(m.action, m.address, pc, m.gva);
    } catch (trap_debug_mode&) {
      enter_debug_mode(DCSR_CAUSE_EBREAK, 0);
    } catch (wait_for_interrupt_t&) {
      instret++;
      waiting_for_interrupt = true;
      n = instret;
    }

    if (!(state.mcountinhibit->read() & MCOUNTINHIBIT_IR)) state.minstret->bump(instret);
    if (!(state.mcountinhibit->read() & MCOUNTINHIBIT_CY)) state.mcycle->bump(instret);
    n -= instret;
  }
}
