// The handler table and the handler names, generated from the handler list.
#include "decode_internal.h"

// Every handler defaults to raising illegal instruction until its
// implementation, a strong definition of the same name, is linked in.
// `exec_inv` and `exec_rt_inv` are defined with fetch-decode.
#define DEF_DEFAULT_HANDLER(name) \
  __attribute__((weak)) void exec_##name(Decode *s) { decode_raise_illegal(s); }
INSTR_ALL(DEF_DEFAULT_HANDLER)
#undef DEF_DEFAULT_HANDLER

const EHelper_t g_exec_table[EXEC_ID_COUNT] = {
#define DEF_TABLE_ENTRY(name) exec_##name,
    INSTR_ALL(DEF_TABLE_ENTRY)
#undef DEF_TABLE_ENTRY
};

const char *const g_exec_name[EXEC_ID_COUNT] = {
#define DEF_NAME_ENTRY(name) #name,
    INSTR_ALL(DEF_NAME_ENTRY)
#undef DEF_NAME_ENTRY
};
