// Debug triggers (mcontrol6 type, breakpoint action only).
#ifndef VOREL_TRIGGER_H
#define VOREL_TRIGGER_H

#include "isa-def.h"

enum {
  TRIG_TYPE_NONE = 0,
  TRIG_TYPE_LEGACY = 1,
  TRIG_TYPE_MCONTROL = 2,
  TRIG_TYPE_ICOUNT = 3,
  TRIG_TYPE_ITRIG = 4,
  TRIG_TYPE_ETRIG = 5,
  TRIG_TYPE_MCONTROL6 = 6,
  TRIG_TYPE_TMEXTTRIG = 7,
  TRIG_TYPE_DISABLE = 15,
};

typedef enum {
  TRIG_OP_EXECUTE = 1,
  TRIG_OP_STORE = 2,
  TRIG_OP_LOAD = 4,
  TRIG_OP_TIMING = 16,
} trig_op_t;

typedef enum {
  TRIG_ACTION_NONE = -1,
  TRIG_ACTION_BKPT_EXCPT = 0,
  TRIG_ACTION_DEBUG_MODE = 1,
  TRIG_ACTION_TRACE_ON = 2,
  TRIG_ACTION_TRACE_OFF = 3,
  TRIG_ACTION_TRACE_NOTIFY = 4,
} trig_action_t;

#define TRIGGER_NO_VALUE 0

// tdata1 views.
typedef union trig_mcontrol6_t {
  struct {
    uint64_t load : 1, store : 1, execute : 1, u : 1, s : 1, uncertainen : 1, m : 1, match : 4,
        chain : 1, action : 4, size : 3, pad0 : 2, select : 1, hit0 : 1, vu : 1, vs : 1, hit1 : 1,
        uncertain : 1, pad1 : 32, dmode : 1, type : 4;
  };
  uint64_t val;
} trig_mcontrol6_t;
static_assert(sizeof(trig_mcontrol6_t) == 8, "mcontrol6 layout");

typedef union trig_icount_t {
  struct {
    uint64_t action : 6, u : 1, s : 1, pending : 1, m : 1, count : 14, hit : 1, vu : 1, vs : 1,
        pad : 32, dmode : 1, type : 4;
  };
  uint64_t val;
} trig_icount_t;
static_assert(sizeof(trig_icount_t) == 8, "icount layout");

// itrigger and etrigger share one layout (etrigger leaves nmi at 0).
typedef union trig_itrigger_t {
  struct {
    uint64_t action : 6, u : 1, s : 1, pad0 : 1, m : 1, nmi : 1, vu : 1, vs : 1, pad1 : 45, hit : 1,
        dmode : 1, type : 4;
  };
  uint64_t val;
} trig_itrigger_t;
static_assert(sizeof(trig_itrigger_t) == 8, "itrigger layout");

// Action and trap value of the trigger that fired; trap entry consumes them.
extern int trigger_action;
extern word_t triggered_tval;

void init_trigger();
// The action of the mcontrol6 trigger that fires for an access of kind `op`
// at addr with data, or TRIG_ACTION_NONE. Every fetch, load and store asks,
// and almost always no trigger is armed: that case costs one pass over the
// tdata1 words before the full matching runs.
int check_triggers_mcontrol6(TriggerModule *TM, int op, vaddr_t addr, word_t data);
void trigger_handler(int type, int action, word_t tval);

void mcontrol6_checked_write(Trigger *trig, word_t wdata, TriggerModule *TM);
void icount_checked_write(Trigger *trig, word_t wdata);
void itrigger_checked_write(Trigger *trig, word_t wdata);
void etrigger_checked_write(Trigger *trig, word_t wdata);
bool mcontrol6_check_chain_legal(const TriggerModule *TM, int max_chain_len);
bool trigger_reentrancy_check();

bool mcontrol6_match(const Trigger *trig, int op, vaddr_t addr, word_t data);
bool mcontrol6_value_match(const Trigger *trig, word_t value);
bool icount_match(const Trigger *trig);
bool itrigger_match(const Trigger *trig, word_t cause);
bool etrigger_match(const Trigger *trig, word_t cause);
int check_triggers_icount(TriggerModule *TM);
int check_triggers_itrigger(TriggerModule *TM, word_t cause);
int check_triggers_etrigger(TriggerModule *TM, word_t cause);

#endif
