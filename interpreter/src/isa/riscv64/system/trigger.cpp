// Debug triggers: configuration writes, address and data matching, chains,
// and the breakpoint action.
#include "trigger.h"

#include <cstdio>

#include "cpu/cpu.h"
#include "csr_ops.h"
#include "isa/riscv64/instr/decode.h"
#include "intr.h"

// Set, together with triggered_tval, by trigger_handler just before it raises the breakpoint
// exception.
int trigger_action = TRIG_ACTION_NONE;
word_t triggered_tval = 0;

static TriggerModule trigger_module;
// Triggers whose enter-debug-mode action was already reported.
static bool debug_action_reported[TRIGGER_ENTRIES];

void init_trigger() {
  cpu.TM = &trigger_module;
  trigger_module = {};
  for (int i = 0; i < CONFIG_TRIGGER_NUM; i++)
    trigger_module.triggers[i].tdata1 = 0xf000000000000000ULL;
  for (bool &r : debug_action_reported) r = false;
  trigger_action = TRIG_ACTION_NONE;
  csr_array[CSR_TSELECT] = 0;
  // Only bit 6 of tinfo is set, and each checked write first tests the bit numbered by its type,
  // so writes of other types are dropped.
  csr_array[CSR_TINFO] = 0x40;
}

static inline int tdata1_type(word_t tdata1) { return (int)(tdata1 >> 60); }

/* ---- checked writes --------------------------------------------------- */

bool mcontrol6_check_chain_legal(const TriggerModule *TM, int max_chain_len) {
  // Counts the current run of consecutive chained mcontrol6 triggers. With max_chain_len 2, a
  // second chained trigger in a row is refused, so a chain spans at most two triggers.
  int run = 0;
  for (int i = 0; i < CONFIG_TRIGGER_NUM; i++) {
    trig_mcontrol6_t t{};
    t.val = TM->triggers[i].tdata1;
    bool chained = tdata1_type(t.val) == TRIG_TYPE_MCONTROL6 && t.chain;
    run = chained ? run + 1 : 0;
    if (run >= max_chain_len) {
      printf("mcontrol6_check_chain_legal returns false\n");
      return false;
    }
  }
  return true;
}

void mcontrol6_checked_write(Trigger *trig, word_t wdata, TriggerModule *TM) {
  if (!((csr_array[CSR_TINFO] >> TRIG_TYPE_MCONTROL6) & 1)) return;
  // Fields not copied below, such as select, stay zero from n{}.
  trig_mcontrol6_t w{}, n{};
  w.val = wdata;
  n.type = TRIG_TYPE_MCONTROL6;
  n.dmode = 0;
  n.vs = w.vs;
  n.vu = w.vu;
  n.m = w.m;
  n.s = w.s;
  n.u = w.u;
  n.execute = w.execute;
  n.store = w.store;
  n.load = w.load;
  // An action other than breakpoint exception or debug mode becomes 0, and so does a match kind
  // other than 0, 2 or 3.
  n.action =
      (w.action == TRIG_ACTION_BKPT_EXCPT || w.action == TRIG_ACTION_DEBUG_MODE) ? w.action : 0;
  n.match = (w.match == 0 || w.match == 2 || w.match == 3) ? w.match : 0;
  n.chain = w.chain;
  word_t old = trig->tdata1;
  // The new value is stored before the chain check because that check scans the whole module, this
  // trigger included. If the chain is illegal, the value is stored again with chain cleared.
  trig->tdata1 = n.val;
  if (n.chain && !mcontrol6_check_chain_legal(TM, 2)) {
    n.chain = 0;
    trig->tdata1 = n.val;
  }
  // trig must point into TM->triggers. A changed value lets the debug-mode notice appear again for
  // this trigger.
  if (old != trig->tdata1) debug_action_reported[trig - TM->triggers] = false;
}

void icount_checked_write(Trigger *trig, word_t wdata) {
  if (!((csr_array[CSR_TINFO] >> TRIG_TYPE_ICOUNT) & 1)) return;
  trig_icount_t w{}, n{};
  w.val = wdata;
  n.type = TRIG_TYPE_ICOUNT;
  n.vs = w.vs;
  n.vu = w.vu;
  n.count = w.count;
  n.m = w.m;
  n.pending = w.pending;
  n.s = w.s;
  n.u = w.u;
  n.action = w.action <= 1 ? w.action : 0;
  trig->tdata1 = n.val;
}

static void interrupt_trigger_write(Trigger *trig, word_t wdata, int type, bool with_nmi) {
  if (!((csr_array[CSR_TINFO] >> type) & 1)) return;
  trig_itrigger_t w{}, n{};
  w.val = wdata;
  n.type = (uint64_t)type;
  n.vs = w.vs;
  n.vu = w.vu;
  n.nmi = with_nmi ? w.nmi : 0;
  n.m = w.m;
  n.s = w.s;
  n.u = w.u;
  // Unlike mcontrol6, the action is kept exactly as written, and nmi is kept only for itrigger.
  n.action = w.action;
  trig->tdata1 = n.val;
}

void itrigger_checked_write(Trigger *trig, word_t wdata) {
  interrupt_trigger_write(trig, wdata, TRIG_TYPE_ITRIG, true);
}

void etrigger_checked_write(Trigger *trig, word_t wdata) {
  interrupt_trigger_write(trig, wdata, TRIG_TYPE_ETRIG, false);
}

/* ---- matching ---------------------------------------------------------- */

bool trigger_reentrancy_check() {
  const word_t ms = csr_array[CSR_MSTATUS];
  const bool bp_to_s = (csr_array[CSR_MEDELEG] >> EX_BP) & 1;
  const bool bp_to_vs = bp_to_s && ((csr_array[CSR_HEDELEG] >> EX_BP) & 1);
  // Firing is allowed in M only with mstatus.MIE set. In HS it is allowed if breakpoints stay in M
  // or mstatus.SIE is set. In VS it is allowed if breakpoints are not delegated on to VS or
  // vsstatus.SIE is set. U and VU always allow it.
  switch (cpu.mode) {
    case MODE_M: return (ms & MSTATUS_MIE) != 0;
    case MODE_S:
      if (!cpu.v) return !bp_to_s || (ms & MSTATUS_SIE);
      return !bp_to_vs || (csr_array[CSR_VSSTATUS] & MSTATUS_SIE);
    default: return true;
  }
}

// Does a trigger with these privilege bits apply in the current mode?
static bool privilege_match(bool m, bool s, bool u, bool vs, bool vu) {
  switch (cpu.mode) {
    case MODE_M: return m;
    case MODE_S: return cpu.v ? vs : s;
    case MODE_U: return cpu.v ? vu : u;
    default: return false;
  }
}

bool mcontrol6_value_match(const Trigger *trig, word_t value) {
  trig_mcontrol6_t t{};
  t.val = trig->tdata1;
  const word_t d2 = trig->tdata2;
  switch (t.match) {
    case 0: return value == d2;
    case 1: {
      // NAPOT match: the trailing ones of tdata2, plus one bit above them, are ignored. For
      // example, 0x1003 has two trailing ones, so the mask clears the low three bits and 0x1000 to
      // 0x1007 match. All ones gives a zero mask, which matches everything.
      int ones = __builtin_ctzll(~d2 | (1ULL << 63));  // trailing ones
      if (d2 == ~0ULL) ones = 64;
      word_t mask = ones + 1 >= 64 ? 0 : ~((1ULL << (ones + 1)) - 1);
      return ((value ^ d2) & mask) == 0;
    }
    case 2: return value >= d2;
    case 3: return value < d2;
    // Cases 4 and 5 compare the low 32 bits of tdata2 with the low or the high half of value,
    // under the mask held in the high half of tdata2.
    case 4: return (((value ^ d2) & (d2 >> 32)) & 0xffffffffULL) == 0;
    case 5: return ((((value >> 32) ^ d2) & (d2 >> 32)) & 0xffffffffULL) == 0;
    default: panic("Unsupported trigger match id %d", (int)t.match);
  }
}

bool mcontrol6_match(const Trigger *trig, int op, vaddr_t addr, word_t data) {
  trig_mcontrol6_t t{};
  t.val = trig->tdata1;
  // A timing-flagged op never matches, and op must equal exactly one access kind that the trigger
  // enables.
  if (op & TRIG_OP_TIMING) return false;
  bool enabled = (op == TRIG_OP_EXECUTE && t.execute) || (op == TRIG_OP_LOAD && t.load) ||
                 (op == TRIG_OP_STORE && t.store);
  if (!enabled) return false;
  if (!privilege_match(t.m, t.s, t.u, t.vs, t.vu)) return false;
  return mcontrol6_value_match(trig, t.select ? data : addr);
}

// Trigger that last fired, for the debug-mode notice.
static int last_fired = -1;

// True when some mcontrol6 trigger of TM is enabled for accesses of kind
// `op`; no trigger can match otherwise.
static inline bool mcontrol6_armed_for(const TriggerModule *TM, int op) {
#pragma GCC unroll 8
  for (int i = 0; i < CONFIG_TRIGGER_NUM; i++) {
    trig_mcontrol6_t c{};
    c.val = TM->triggers[i].tdata1;
    if (tdata1_type(c.val) != TRIG_TYPE_MCONTROL6) continue;
    if ((op == TRIG_OP_EXECUTE && c.execute) || (op == TRIG_OP_LOAD && c.load) ||
        (op == TRIG_OP_STORE && c.store))
      return true;
  }
  return false;
}

static int check_armed_triggers_mcontrol6(TriggerModule *TM, int op, vaddr_t addr, word_t data);

int check_triggers_mcontrol6(TriggerModule *TM, int op, vaddr_t addr, word_t data) {
  // This cheap scan runs first, so when no trigger is armed for op, the reentrancy check and the
  // per-trigger matching are skipped.
  if (TM == nullptr || !mcontrol6_armed_for(TM, op)) return TRIG_ACTION_NONE;
  return check_armed_triggers_mcontrol6(TM, op, addr, data);
}

// Kept out of line so that the unarmed case above stays a leaf.
__attribute__((noinline)) static int check_armed_triggers_mcontrol6(TriggerModule *TM, int op,
                                                                    vaddr_t addr, word_t data) {
  if (!trigger_reentrancy_check()) return TRIG_ACTION_NONE;
  bool matched[CONFIG_TRIGGER_NUM];
  bool chain[CONFIG_TRIGGER_NUM];
  for (int i = 0; i < CONFIG_TRIGGER_NUM; i++) {
    const Trigger *t = &TM->triggers[i];
    trig_mcontrol6_t c{};
    c.val = t->tdata1;
    bool mc6 = tdata1_type(c.val) == TRIG_TYPE_MCONTROL6;
    // Both arrays are filled for every trigger before any decision, because whether trigger j
    // fires depends on trigger j-1.
    matched[i] = mc6 && mcontrol6_match(t, op, addr, data);
    chain[i] = mc6 && c.chain;
  }
  for (int j = 0; j < CONFIG_TRIGGER_NUM; j++) {
    if (!matched[j] || chain[j]) continue;
    // A matched trigger fires unless the trigger before it is chained and unmatched. With trigger
    // 0 chained, an access hitting only trigger 1 fires nothing, and one hitting both returns
    // trigger 1's action. A single look-back covers chains of two triggers.
    if (j == 0 || !chain[j - 1] || matched[j - 1]) {
      trig_mcontrol6_t c{};
      c.val = TM->triggers[j].tdata1;
      last_fired = j;
      return (int)c.action;
    }
  }
  return TRIG_ACTION_NONE;
}

bool icount_match(const Trigger *trig) {
  trig_icount_t t{};
  t.val = trig->tdata1;
  return privilege_match(t.m, t.s, t.u, t.vs, t.vu);
}

static bool interrupt_kind_match(const Trigger *trig, word_t cause, bool nmi_too) {
  trig_itrigger_t t{};
  t.val = trig->tdata1;
  if (!privilege_match(t.m, t.s, t.u, t.vs, t.vu)) return false;
  // The cause selects a bit of tdata2 modulo 64, so an interrupt cause of bit 63 plus 7 tests bit
  // 7.
  if ((trig->tdata2 >> (cause % 64)) & 1) return true;
  // Failing that, only an itrigger with nmi set matches, and only while cpu.hasNMI is set.
  return nmi_too && t.nmi && cpu.hasNMI;
}

bool itrigger_match(const Trigger *trig, word_t cause) {
  return interrupt_kind_match(trig, cause, true);
}

bool etrigger_match(const Trigger *trig, word_t cause) {
  return interrupt_kind_match(trig, cause, false);
}

int check_triggers_icount(TriggerModule *TM) {
  // A trigger with a nonzero count steps down on each check; the check that reaches 0 sets
  // pending, and the next check clears it and returns the action. With count 2 the sequence is 1,
  // then 0 with pending, then the action. The scan returns at the first pending trigger, so later
  // triggers are not stepped in that call.
  if (TM == nullptr || !trigger_reentrancy_check()) return TRIG_ACTION_NONE;
  for (int i = 0; i < CONFIG_TRIGGER_NUM; i++) {
    Trigger *trig = &TM->triggers[i];
    if (tdata1_type(trig->tdata1) != TRIG_TYPE_ICOUNT || !icount_match(trig)) continue;
    trig_icount_t t{};
    t.val = trig->tdata1;
    if (t.pending) {
      t.pending = 0;
      trig->tdata1 = t.val;
      return (int)t.action;
    }
    if (t.count != 0) {
      t.count = t.count - 1;
      if (t.count == 0) t.pending = 1;
      trig->tdata1 = t.val;
    }
  }
  return TRIG_ACTION_NONE;
}

static int check_interrupt_kind(TriggerModule *TM, word_t cause, int type) {
  // No reentrancy check is done here, because trigger_handler does it for these types. The first
  // trigger of the given type that hits decides the action.
  if (TM == nullptr) return TRIG_ACTION_NONE;
  for (int i = 0; i < CONFIG_TRIGGER_NUM; i++) {
    const Trigger *trig = &TM->triggers[i];
    if (tdata1_type(trig->tdata1) != type) continue;
    bool hit = type == TRIG_TYPE_ITRIG ? itrigger_match(trig, cause) : etrigger_match(trig, cause);
    if (hit) {
      trig_itrigger_t t{};
      t.val = trig->tdata1;
      return (int)t.action;
    }
  }
  return TRIG_ACTION_NONE;
}

int check_triggers_itrigger(TriggerModule *TM, word_t cause) {
  return check_interrupt_kind(TM, cause, TRIG_TYPE_ITRIG);
}

int check_triggers_etrigger(TriggerModule *TM, word_t cause) {
  return check_interrupt_kind(TM, cause, TRIG_TYPE_ETRIG);
}

/* ---- actions ----------------------------------------------------------- */

void trigger_handler(int type, int action, word_t tval) {
  switch (action) {
    case TRIG_ACTION_NONE: return;
    case TRIG_ACTION_BKPT_EXCPT:
      switch (type) {
        case TRIG_TYPE_ITRIG:
        case TRIG_TYPE_ETRIG:
          if (!trigger_reentrancy_check()) return;
          break;
        case TRIG_TYPE_ICOUNT: prev_s->pc = cpu.pc; break;
        case TRIG_TYPE_MCONTROL:
        case TRIG_TYPE_MCONTROL6: break;
        default: panic("Unsupported trigger type %d", type);
      }
      // Records the action and tval, then leaves through longjmp_exception with the breakpoint
      // cause.
      trigger_action = TRIG_ACTION_BKPT_EXCPT;
      triggered_tval = tval;
      longjmp_exception(EX_BP);
    case TRIG_ACTION_DEBUG_MODE: {
      // There is no debug mode: the access goes ahead unchanged, and the
      // user is told once per trigger configuration.
      int idx = last_fired;
      // last_fired is set only by mcontrol6 matching, so it holds -1 until one has fired, and the
      // notice is skipped in that case.
      if (idx >= 0 && idx < TRIGGER_ENTRIES && !debug_action_reported[idx]) {
        debug_action_reported[idx] = true;
        vorel_warn(
            "trigger %d fired with action 1 (enter debug mode); there is "
            "no debug mode, so the access proceeds unchanged\n",
            idx);
      }
      return;
    }
    default: panic("Unsupported trigger action %d", action);
  }
}
