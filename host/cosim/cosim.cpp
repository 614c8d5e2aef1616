/*
 * Checks one core in lockstep against the REF model. Each step takes the next record from
 * diffstate_buffer[0], replays its commits, exception or interrupt on the REF through ref_proxy,
 * then compares the REF registers with the record. Cosim keeps per-core state between records: the
 * first-commit flag and pcs, the last commit cycle for the stall timeouts, and the history in
 * diff_state that a failure report prints. cosim_init must run first, and ref_proxy must be set
 * before the first commit reaches check_all. Golden-memory helpers read memory through
 * read_goldenmem to dump it and to translate guest-physical addresses.
 */
#include "cosim/cosim.h"

#include <cstdio>
#include <cstring>

#include "common/common.h"
#include "common/flash.h"
#include "common/perfcnt.h"
#include "common/ram.h"
#include "cosim/diffstate.h"
#include "cosim/goldenmem.h"
#include "cosim/refproxy.h"
#include "cosim/state_trace.h"

Cosim **cosim = nullptr;
// Set once the golden-memory dump is taken; because it is global, there is at most one dump per
// process.
bool initDump = false;

namespace {

// Exceptions the REF is guided into with the design's trap values: the page
// faults and their guest-page counterparts.
bool is_guided_exception(uint32_t cause) {
  switch (cause) {
    case 12:
    case 13:
    case 15:
    case 20:
    case 21:
    case 23: return true;
    default: return false;
  }
}

// Commit tag in the history: 'S' skipped, 'D' special, 'W' both.
char commit_tag(const InstrCommit &c) {
  bool special = c.special & 1;
  if (c.skip && special) return 'W';
  if (c.skip) return 'S';
  if (special) return 'D';
  return 0;
}

// End test of a checked record: -1 go on, else the run's answer.
int record_end_code(Cosim *c) {
  const TrapEvent &trap = c->dut_state->trap;
  if (trap.hasTrap) {
    int64_t code = static_cast<int64_t>(trap.code);
    // -1 keeps the run going; 0 to 7 come back unchanged, and any other code becomes 1, so code 9
    // ends the run with 1.
    if (code == -1) return -1;
    if (code >= 0 && code <= 7) return static_cast<int>(code);
    return 1;
  }
  RefProxy *proxy = c->ref_proxy;
  // Without a trap, the REF's status can end the run, and a missing hook leaves it running. A
  // nonzero status is read a second time, and that value is returned unless it is -1.
  if (proxy != nullptr && proxy->ref_status != nullptr) {
    int status = proxy->ref_status();
    if (status != 0) {
      status = proxy->ref_status();
      if (status != -1) return status;
    }
  }
  return -1;
}

// A run that ends before its first cycle has no rate: 0, never 0/0.
double instructions_per_cycle(uint64_t instr, uint64_t cycle) {
  return cycle == 0 ? 0.0 : static_cast<double>(instr) / static_cast<double>(cycle);
}

}  // namespace

// ---- construction -------------------------------------------------------------

Cosim::Cosim(int core) : core_id(core), diff_state(new DiffState()) {}

Cosim::~Cosim() {
  delete diff_state;
  delete trace_file;
  delete ref_proxy;
}

void Cosim::update_vorelproxy(int core, uint64_t ram_size) {
  // Deletes the current proxy first, so each call leaves exactly the new one.
  delete ref_proxy;
  ref_proxy = new VorelProxy(core, ram_size);
}

void cosim_init() {
  cosim_perfcnt_init();
  diffstate_buffer_init();
  // Only one core is set up. Perf counters and the buffer are initialised before dut_state is
  // taken from record get(0, 0).
  cosim = new Cosim *[1];
  cosim[0] = new Cosim(0);
  cosim[0]->dut_state = diffstate_buffer[0]->get(0, 0);
}

// Sets core 0's proxy without deleting an earlier one; update_vorelproxy is the form that
// replaces.
void init_vorelproxy(uint64_t ram_size) { cosim[0]->ref_proxy = new VorelProxy(0, ram_size); }

void cosim_finish() {
  // A second call, or one made before cosim_init, does nothing, because cosim is reset to null.
  if (cosim == nullptr) return;
  // Reads the final cycle count before freeing the buffer that dut_state was taken from.
  cosim_perfcnt_finish(cosim[0]->dut_state->trap.cycleCnt);
  diffstate_buffer_free();
  delete cosim[0];
  delete[] cosim;
  cosim = nullptr;
}

// ---- checking -------------------------------------------------------------------

int cosim_nstep(int n, bool check) {
  cosim_perf_count(perf_cosim_nstep);
  // A non-positive n returns -1 without advancing the buffer.
  if (n <= 0) return -1;
  Cosim *c = cosim[0];
  for (int i = 0; i < n; i++) {
    c->dut_state = diffstate_buffer[0]->next();
    // A failed check (1) is reported as 2. Every record also gets the end test, so a trap stops
    // the loop early with its code.
    if (check && c->check_all() == 1) return 2;
    int code = record_end_code(c);
    if (code != -1) return code;
  }
  return -1;
}

int cosim_step() {
  Cosim *c = cosim[0];
  c->dut_state = diffstate_buffer[0]->next();
  // Returns check_all's answer directly, with no end test.
  return c->check_all();
}

const CoSimState *cosim_dut_state() { return cosim != nullptr ? cosim[0]->dut_state : nullptr; }

void cosim_warmup_snapshot() {
  Cosim *c = cosim[0];
  c->warmup_instr_snapshot = c->dut_state->trap.instrCnt;
  c->warmup_cycle_snapshot = c->dut_state->trap.cycleCnt;
}

void cosim_display_stats() { cosim[0]->display_stats(); }

void cosim_warmup_display_stats() { cosim[0]->warmup_display_stats(); }

void cosim_set_dut() { cosim[0]->dut_state = diffstate_buffer[0]->next(); }

void cosim_switch_zone() { diffstate_buffer[0]->switch_zone(); }

int cosim_state() { return record_end_code(cosim[0]); }

void cosim_trace_read() {
  Cosim *c = cosim[0];
  if (c->trace_file != nullptr) c->trace_file->read_next(c->dut_state);
}

void cosim_trace_write(int n) {
  Cosim *c = cosim[0];
  if (c->trace_file == nullptr) return;
  // Appends records get(0, 0) through get(0, n - 1); without a trace file nothing is written.
  for (int i = 0; i < n; i++) c->trace_file->append(diffstate_buffer[0]->get(0, i));
}

void Cosim::raise_trap(int code) {
  dut_state->trap.hasTrap = 1;
  // Goes through int64_t so that -1 is stored with all bits set and read back as -1 by
  // record_end_code.
  dut_state->trap.code = static_cast<uint64_t>(static_cast<int64_t>(code));
}

int Cosim::check_all() {
  // Reset for each record; only replaying something on the REF sets it, and without it no
  // comparison is made.
  ref_progress = false;
  if (check_timeout()) return 1;
  do_first_instr_commit();
  do_golden_memory_update();
  // Until the design commits its first instruction, nothing is replayed or compared.
  if (!first_commit_done) return 0;

  // Events are rare: test their flags here so that a record without any
  // costs four byte tests and no calls.
  if (dut_state->lrsc.valid) do_lr_sc_event();
  if (dut_state->non_reg_interrupt_pending.valid) do_non_reg_interrupt_pending();
  if (dut_state->mhpmevent_overflow.valid) do_mhpmevent_overflow();
  if (dut_state->critical_error.valid) do_raise_critical_error();

  commit_count = 0;
  if (dut_state->event.valid) {
    if (dut_state->event.interrupt != 0)
      do_interrupt();
    else
      do_exception();
    // Cleared so the slot cannot replay the trap when the ring reaches it again.
    dut_state->event.valid = 0;
    // The ring reuses slots without clearing them: drop every commit of a
    // trap record, or it would be replayed when the slot comes round again.
    for (InstrCommit &slot : dut_state->commit) slot.valid = 0;
  } else {
    for (int i = 0; i < kCommitSlots; i++) {
      InstrCommit &slot = dut_state->commit[i];
      if (!slot.valid) continue;
      do_instr_commit(i);
      slot.valid = 0;
      // Fused instructions count too: slot 0 with nFused 1 and slot 1 with nFused 0 give a group
      // of 3.
      commit_count += slot.nFused + 1;
    }
  }

  if (!ref_progress) return 0;
  // Pulls the REF registers into regs; the next do_instr_commit reads its pc there, and the skip
  // path edits them.
  ref_proxy->ref_regcpy(&ref_proxy->regs, COSIM_TO_DUT, false);
  // A trap record leaves commit_count at 0 and adds no group.
  if (commit_count != 0) diff_state->record_group(dut_state->commit[0].pc, commit_count);

  if (ref_proxy->compare(dut_state)) {
    // On a mismatch, the history is printed and emptied before ref_proxy shows its own comparison.
    display();
    ref_proxy->display(dut_state);
    return 1;
  }
  return 0;
}

int Cosim::check_timeout() {
  uint64_t cycle = dut_state->trap.cycleCnt;
  // The difference is taken only when the cycle is ahead, so an older count cannot wrap the
  // unsigned subtraction into a timeout.
  bool waited = cycle > last_commit_cycle;
  if (!first_commit_done && waited && cycle - last_commit_cycle > kFirstCommitTimeout) {
    if (sim_verbose)
      eprintf(
          "The first instruction of core %d at 0x%lx does not commit "
          "after %lu cycles.\n",
          core_id, kRefStartPc, kFirstCommitTimeout);
    display();
    return 1;
  }
  // Cycles spent in WFI do not count toward the no-commit timeout.
  if (dut_state->trap.hasWFI) last_commit_cycle = cycle;
  if (first_commit_done && cycle > last_commit_cycle &&
      cycle - last_commit_cycle > kNoCommitTimeout) {
    if (sim_verbose) {
      eprintf(
          "No instruction of core %d commits for %lu cycles, maybe get "
          "stuck\n(please also check whether a fence.i instruction "
          "requires more than %lu cycles to flush the icache)\n",
          core_id, kNoCommitTimeout, kNoCommitTimeout);
      eprintf("Let REF run one more instruction.\n");
    }
    // Steps the REF once before the report prints its registers.
    ref_proxy->ref_exec(1);
    display();
    return 1;
  }
  return 0;
}

void Cosim::do_first_instr_commit() {
  // Runs once, on the first record whose slot 0 is valid.
  if (first_commit_done || !dut_state->commit[0].valid) return;
  if (sim_verbose)
    eprintf("The first instruction of core %d has commited. Cosim enabled. \n", core_id);
  first_commit_done = true;
  first_dut_pc = dut_state->commit[0].pc;
  first_ref_pc = kRefStartPc;

  // Order is flash first, then RAM cloned into the REF on demand through the callback (preferring
  // ref_memcpy_init, at kRamBase plus the offset), then the registers.
  ref_proxy->flash_init(flash_dev.base, flash_dev.img_size, flash_dev.img_path);

  if (simMemory != nullptr) {
    RefProxy *proxy = ref_proxy;
    simMemory->clone_on_demand(
        [proxy](uint64_t offset, void *bytes, uint64_t length) {
          if (proxy->ref_memcpy_init != nullptr)
            proxy->ref_memcpy_init(kRamBase + offset, bytes, length, COSIM_TO_REF);
          else
            proxy->ref_memcpy(kRamBase + offset, bytes, length, COSIM_TO_REF);
        },
        true);
  }

  // The REF starts at its flash with the design's registers and CSRs; the
  // record keeps its own pc.
  CoSimState start = *dut_state;
  // Only the copy's pc changes; the record keeps the design's pc for later checks.
  start.commit[0].pc = kRefStartPc;
  ref_proxy->regcpy(&start);
}

void Cosim::do_golden_memory_update() {
  // Fires on the first record at or past kGoldenDumpCycle; dumpGoldenMem returns at once when
  // golden_dump_addr is 0.
  if (dut_state->trap.cycleCnt >= kGoldenDumpCycle && !initDump) {
    initDump = true;
    dumpGoldenMem("Init", golden_dump_addr, dut_state->trap.cycleCnt);
  }
}

void Cosim::do_lr_sc_event() {
  LrScEvent &ev = dut_state->lrsc;
  if (!ev.valid) return;
  ev.valid = 0;
  SyncState sync{};
  // lrscValid is 1 exactly when the design reports success 0; the address is always sent as 0.
  sync.lrscValid = ev.success == 0 ? 1 : 0;
  sync.lrscAddr = 0;
  ref_proxy->uarchstatus_sync(&sync);
}

void Cosim::do_non_reg_interrupt_pending() {
  NonRegInterruptPendingEvent &ev = dut_state->non_reg_interrupt_pending;
  if (!ev.valid) return;
  NonRegInterruptPending pending{};
  pending.platform_irp_meip = ev.platform_irp_meip != 0;
  pending.platform_irp_mtip = ev.platform_irp_mtip != 0;
  pending.platform_irp_msip = ev.platform_irp_msip != 0;
  pending.platform_irp_seip = ev.platform_irp_seip != 0;
  pending.platform_irp_stip = ev.platform_irp_stip != 0;
  pending.platform_irp_vseip = ev.platform_irp_vseip != 0;
  pending.platform_irp_vstip = ev.platform_irp_vstip != 0;
  pending.from_aia_meip = ev.from_aia_meip != 0;
  pending.from_aia_seip = ev.from_aia_seip != 0;
  pending.lcofi_req = ev.lcofi_req != 0;
  if (ref_proxy->non_reg_interrupt_pending != nullptr)
    ref_proxy->non_reg_interrupt_pending(&pending);
  ev.valid = 0;
}

void Cosim::do_mhpmevent_overflow() {
  MhpmeventOverflowEvent &ev = dut_state->mhpmevent_overflow;
  if (!ev.valid) return;
  if (ref_proxy->raise_mhpmevent_overflow != nullptr)
    ref_proxy->raise_mhpmevent_overflow(ev.mhpmeventOverflowVec);
  ev.valid = 0;
}

void Cosim::do_raise_critical_error() {
  CriticalErrorEvent &ev = dut_state->critical_error;
  if (!ev.valid) return;
  // A REF without the hook counts as reporting no critical error.
  bool ref_error = ref_proxy->raise_critical_error != nullptr && ref_proxy->raise_critical_error();
  int code;
  // Disagreement reports and ends the run with 2. Agreement ends it with 0, since raise_trap is
  // called either way and record_end_code returns 0 unchanged.
  if ((ev.criticalError != 0) != ref_error) {
    display();
    if (sim_verbose) eprintf("Core %d dump: DUT critical_error diff REF \n", core_id);
    code = 2;
  } else {
    if (sim_verbose)
      eprintf(
          "Core %d dump: \33[31mHIT CRITICAL ERROR: please check if "
          "software cause a double trap. \n\33[0m",
          core_id);
    code = 0;
  }
  raise_trap(code);
}

void Cosim::do_interrupt() {
  const ArchEvent &ev = dut_state->event;
  diff_state->emplace_trace<InterruptTrace>(uint64_t{ev.exceptionPC}, uint32_t{ev.exceptionInst},
                                            uint64_t{ev.interrupt});

  // Both flags go to the REF on every interrupt, so neither sticks there
  // once the interrupt that carried it has been taken.
  bool nmi = ev.hasNMI != 0;
  // NMI takes precedence: the hvictl flag is sent as false whenever an NMI is flagged.
  bool hvictl = !nmi && ev.virtualInterruptIsHvictlInject != 0;
  if (ref_proxy->raise_nmi_intr != nullptr)
    ref_proxy->raise_nmi_intr(nmi);
  else if (nmi && sim_verbose)
    eprintf("No NMI interrupt is triggered.\n");
  if (ref_proxy->virtual_interrupt_is_hvictl_inject != nullptr)
    ref_proxy->virtual_interrupt_is_hvictl_inject(hvictl);
  else if (hvictl && sim_verbose)
    eprintf("Virtual interrupt without hvictl register injection.\n");

  if (ref_proxy->interrupt_delegate != nullptr) {
    // The record holds the design's state after the trap: the mode it went
    // to tells where the interrupt was delegated.
    InterruptDelegate delegate{};
    // VS when the design is in virtual mode, else HS in privilege mode 1; otherwise both stay
    // false from the zero initialiser.
    if (dut_state->hcsr.virtMode != 0) {
      delegate.interrupt_to_hs = false;
      delegate.interrupt_to_vs = true;
    } else if (dut_state->csr.privilegeMode == 1) {
      delegate.interrupt_to_hs = true;
      delegate.interrupt_to_vs = false;
    }
    ref_proxy->interrupt_delegate(&delegate);
  }

  // Bit 63 marks the cause as an interrupt, as in mcause: interrupt 7 is sent as
  // 0x8000000000000007.
  ref_proxy->raise_intr(static_cast<uint64_t>(ev.interrupt) | (1ULL << 63));
  ref_progress = true;
}

void Cosim::do_exception() {
  const ArchEvent &ev = dut_state->event;
  diff_state->emplace_trace<ExceptionTrace>(uint64_t{ev.exceptionPC}, uint32_t{ev.exceptionInst},
                                            uint64_t{ev.exception});

  if (is_guided_exception(ev.exception)) {
    if (ref_proxy->ref_guided_exec != nullptr) {
      // Forces the REF to raise the same fault with the design's trap-value CSRs instead of its
      // own.
      ExecutionGuide guide{};
      guide.force_raise_exception = true;
      guide.exception_num = ev.exception;
      guide.mtval = dut_state->csr.mtval;
      guide.stval = dut_state->csr.stval;
      guide.mtval2 = dut_state->hcsr.mtval2;
      guide.htval = dut_state->hcsr.htval;
      guide.vstval = dut_state->hcsr.vstval;
      guide.force_set_jump_target = false;
      guide.jump_target = 0;
      ref_proxy->ref_guided_exec(&guide);
    } else {
      ref_proxy->ref_exec(1);
    }
  } else if (ev.exception == 19) {
    // Cause 19 is passed to raise_intr as is, without the bit 63 that do_interrupt sets.
    ref_proxy->raise_intr(19);
  } else {
    ref_proxy->ref_exec(1);
  }
  ref_progress = true;
}

void Cosim::do_instr_commit(int slot) {
  const InstrCommit &c = dut_state->commit[slot];
  uint64_t data = dut_state->commit_data[slot].data;
  CosimRegBlock *regs = &ref_proxy->regs;

  // The entry records the REF's pc from regs, copied at the end of the previous checked record,
  // not the design's pc.
  diff_state->emplace_trace<InstrTrace>(uint64_t{regs->pc}, uint32_t{c.instr},
                                        uint8_t(c.rfwen | c.fpwen | c.vecwen), uint8_t{c.wpdest},
                                        data, commit_tag(c), uint16_t{c.robIdx}, uint8_t{c.isLoad},
                                        uint8_t{c.lqIdx}, uint8_t{c.isStore}, uint8_t{c.sqIdx});

  ref_progress = true;
  // Every commit resets the stall timer read by check_timeout.
  last_commit_cycle = dut_state->trap.cycleCnt;

  if (c.skip) {
    if (ref_proxy->ref_skip_one != nullptr) {
      // A skipped instruction is not executed; the REF takes the design's result instead. The
      // write flag covers an integer write to a nonzero register or any floating-point write.
      ref_proxy->ref_skip_one(c.isRVC != 0, (c.rfwen != 0 && c.wpdest != 0) || c.fpwen != 0,
                              c.wpdest, data);
    } else {
      // Fallback: read the registers, advance pc by 2 for a compressed instruction or by 4
      // otherwise, write the result, and push them back.
      ref_proxy->ref_regcpy(regs, COSIM_TO_DUT, false);
      regs->pc += c.isRVC ? 2 : 4;
      // A destination outside the register files is left alone.
      if (c.rfwen && c.wpdest != 0 && c.wpdest < 32) regs->gpr[c.wpdest] = data;
      if (c.fpwen && c.wpdest < 32) regs->fpr[c.wpdest] = data;
      ref_proxy->ref_regcpy(regs, COSIM_TO_REF, true);
    }
  } else {
    // Executes nFused + 1 instructions: nFused 2 steps the REF three times.
    for (int i = 0; i <= c.nFused; i++) ref_proxy->ref_exec(1);
  }
}

// ---- report ---------------------------------------------------------------------

void Cosim::display() {
  if (sim_verbose) {
    eprintf("\n==============  In the last commit group  ==============\n");
    eprintf(
        "the first commit instr pc of DUT is 0x%016lx\nthe first commit "
        "instr pc of REF is 0x%016lx\n",
        first_dut_pc, first_ref_pc);
  }
  // Empties the history, so a later report shows only what was recorded since this one.
  diff_state->display(core_id);
  if (sim_verbose) eprintf("\n==============  REF Regs  ==============\n");
  fflush(stdout);
  ref_proxy->ref_reg_display();
  if (sim_verbose) eprintf("privilegeMode: %lu\n", dut_state->csr.privilegeMode);
}

void Cosim::display_stats() {
  if (!sim_verbose) return;
  uint64_t instr = dut_state->trap.instrCnt;
  uint64_t cycle = dut_state->trap.cycleCnt;
  eprintf("\33[35mCore-%d instrCnt = %'lu, cycleCnt = %'lu, IPC = %lf\n\33[0m", core_id, instr,
          cycle, instructions_per_cycle(instr, cycle));
}

void Cosim::warmup_display_stats() {
  if (!sim_verbose) return;
  // Counts since cosim_warmup_snapshot stored its instruction and cycle values.
  uint64_t instr = dut_state->trap.instrCnt - warmup_instr_snapshot;
  uint64_t cycle = dut_state->trap.cycleCnt - warmup_cycle_snapshot;
  eprintf(
      "\33[35mCore-%d(Soft Warmup) instrCnt = %'lu, cycleCnt = %'lu, "
      "IPC = %lf\n\33[0m",
      core_id, instr, cycle, instructions_per_cycle(instr, cycle));
}

// ---- golden-memory helpers --------------------------------------------------------

void dumpGoldenMem(const char *name, uint64_t addr, uint64_t time) {
  // Address 0 disables the dump; otherwise 8 doublewords (64 bytes from addr) print as one hex
  // string.
  if (addr == 0) return;
  if (sim_verbose) eprintf("============== %s =============== time = %ld\ndata: ", name, time);
  for (int i = 0; i < 8; i++) {
    uint64_t word = 0;
    read_goldenmem(addr + 8 * i, &word, 8, nullptr);
    if (sim_verbose) eprintf("%016lx", word);
  }
  if (sim_verbose) eprintf("\n");
}

// Walks the G-stage page table for gpaddr and returns the final PTE with the level where the walk
// stopped.
S2xlateResult do_s2xlate(const uint64_t *atp, uint64_t gpaddr) {
  uint64_t hgatp = atp[0];
  uint64_t mode = hgatp >> 60;
  // Bare mode builds a PTE whose PPN field holds the address's page number: 0x80001234 gives
  // 0x20000400, whose bits from 10 up are 0x80001, at level 0.
  if (mode == 0) return {(gpaddr >> 2) & 0x3ffffffffffc00ULL, 0};

  // Mode 8 (Sv39x4 in the hgatp encoding) starts at level 2 with index bits from 30; any other
  // nonzero mode starts at level 3 from bit 39.
  int level = mode == 8 ? 2 : 3;
  int shift = mode == 8 ? 30 : 39;
  const int root = level;
  // The low 44 bits of hgatp hold the root table's page number.
  uint64_t base = (hgatp & 0xfffffffffffULL) << 12;
  for (;;) {
    // The root index is 11 bits wide and the others 9: in mode 8, gpaddr 0x80001234 gives index 2,
    // read from base + 16.
    uint64_t mask = level == root ? 0x7ff : 0x1ff;
    uint64_t index = (gpaddr >> shift) & mask;
    uint64_t pte = 0;
    read_goldenmem(base + 8 * index, &pte, 8, nullptr);
    bool v = pte & 1, r = pte & 2, w = pte & 4, x = pte & 8;
    // Valid with R, W and X clear points to a next table. A leaf, an invalid entry or anything at
    // level 0 ends the walk and is returned as it is.
    if (v && !r && !x && !w && level > 0) {
      base = ((pte >> 10) & 0xfffffffffffULL) << 12;
      shift -= 9;
      level -= 1;
      continue;
    }
    return {pte, level};
  }
}
