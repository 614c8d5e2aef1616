// Instruction fetch and the top of decode.
#include <cstdio>
#include <cstring>

#include "decode_internal.h"

// Hook for handlers that must leave the hart's globals consistent before
// they may unwind; nothing to do in this interpreter.
void save_globals(Decode *) {}

void decode_raise_illegal(Decode *s) {
  save_globals(s);
  longjmp_exception(EX_II);
}

void exec_inv(Decode *s) { decode_raise_illegal(s); }
void exec_rt_inv(Decode *s) { decode_raise_illegal(s); }

// Fetches the half-word at snpc, records its bytes in the trace text and
// advances snpc.
static uint32_t fetch_half(Decode *s) {
  uint32_t half = vaddr_ifetch(s->snpc, 2) & 0xffff;
#ifdef CONFIG_DEBUG
  size_t used = strnlen(log_bytebuf, sizeof(log_bytebuf));
  snprintf(log_bytebuf + used, sizeof(log_bytebuf) - used, "%02x %02x ", half & 0xff, half >> 8);
#endif
  s->snpc += 2;
  return half;
}

static void set_control_type(Decode *s, int id) {
  switch (id) {
    case EXEC_ID_jal:
    case EXEC_ID_c_j:
    case EXEC_ID_p_jal:
      s->type = INSTR_TYPE_J;
      s->jnpc = s->src1.imm;
      break;
    case EXEC_ID_beq:
    case EXEC_ID_bne:
    case EXEC_ID_blt:
    case EXEC_ID_bge:
    case EXEC_ID_bltu:
    case EXEC_ID_bgeu:
    case EXEC_ID_c_beqz:
    case EXEC_ID_c_bnez:
    case EXEC_ID_p_blez:
    case EXEC_ID_p_bgez:
    case EXEC_ID_p_bltz:
    case EXEC_ID_p_bgtz:
      s->type = INSTR_TYPE_B;
      s->jnpc = s->dest.imm;
      break;
    case EXEC_ID_jalr:
    case EXEC_ID_c_jr:
    case EXEC_ID_c_jalr:
    case EXEC_ID_p_ret:
    case EXEC_ID_ecall:
    case EXEC_ID_ebreak:
    case EXEC_ID_c_ebreak:
    case EXEC_ID_mret:
    case EXEC_ID_sret:
    case EXEC_ID_mnret: s->type = INSTR_TYPE_I; break;
    default: s->type = INSTR_TYPE_N; break;
  }
}

int isa_fetch_decode(Decode *s) {
  int action =
      check_triggers_mcontrol6(decode_trigger_module(), TRIG_OP_EXECUTE, s->pc, TRIGGER_NO_VALUE);
  if (action != TRIG_ACTION_NONE) trigger_handler(TRIG_TYPE_MCONTROL6, action, s->pc);

  s->isa.instr.val = fetch_half(s);
  int id;
  if ((s->isa.instr.val & 0x3) != 0x3) {
    id = table_rvc(s);
  } else {
    s->isa.instr.val |= fetch_half(s) << 16;
    id = table_main(s);
  }
  set_control_type(s, id);
  return id;
}
