// The handler table and the handler names, generated from the handler list.
#include "decode_internal.h"

// Every listed handler is defined in exactly one source file (`exec_inv`
// and `exec_rt_inv` with fetch-decode); a handler that is listed but not
// defined fails the link.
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
