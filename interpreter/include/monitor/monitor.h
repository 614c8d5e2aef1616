// Monitor utilities: expression evaluator, watchpoints, instruction ring,
// branch log, image loading, register and memory dumps, exit status and the
// profiling state.
#ifndef VOREL_MONITOR_H
#define VOREL_MONITOR_H

#include <cstddef>

#include "common.h"

/* ---- expressions (src/monitor/expr.cpp) ------------------------------- */

enum {
  TK_NOTYPE = 256,
  TK_EQ,
  TK_NEQ,
  TK_OR,
  TK_AND,
  TK_NUM,
  TK_REG,
  TK_REF,  // unary '*': 4-byte read at a guest virtual address
  TK_NEG,  // unary '-'
};

#define EXPR_MAX_TOKENS 32
#define EXPR_TOKEN_TEXT 32

typedef struct token {
  int type;
  char str[EXPR_TOKEN_TEXT];
} Token;

void init_regex();
// Value of expression e; *success says whether it could be evaluated.
word_t expr(const char *e, bool *success);
// Value of the tokens s..e of the last expression tokenised.
word_t eval(int s, int e, bool *success);
// Precedence of an operator token; a smaller value binds tighter.
int op_prec(int type);

/* ---- watchpoints (src/monitor/watchpoint.cpp) --------------------------- */

#define NR_WP 32

typedef struct watchpoint {
  int NO;
  struct watchpoint *next;
  char *expr;
  word_t old_val;
} WP;

void init_wp_pool();
// Number of the new watchpoint, or -1 (expression fails, pool exhausted).
int set_watchpoint(const char *e);
// 1 when the watchpoint was deleted, 0 when no active one has that number.
int delete_watchpoint(int NO);
void list_watchpoint();
void scan_watchpoint(vaddr_t pc);

/* ---- instruction ring and branch log (src/monitor/trace_buffers.cpp) ---- */

#define IQUEUE_ENTRIES 32
#define IQUEUE_INSTR_BYTES 20

typedef struct {
  uint64_t pc;
  uint8_t instr[IQUEUE_INSTR_BYTES];
  uint8_t ilen;
} InstrQueueEntry;

void iqueue_commit(vaddr_t pc, const uint8_t *instr_buf, uint8_t ilen);
void iqueue_dump();
// Empties the ring (every entry zero, the next index 0), as at the start of
// the process; for tests that run more than once in one process.
void iqueue_reset();

typedef struct br_info {
  uint64_t pc;
  uint64_t target;
  int32_t taken;
  int32_t type;
} br_info;

void br_log_commit(vaddr_t pc, vaddr_t target, int taken, int type);
void br_log_dump();
// The table of CONFIG_BR_LOG_SIZE entries (mapped on first use).
br_info *br_log_query();
uint64_t br_log_get_count();
void br_log_set_count(uint64_t val);

/* ---- run end, images, dumps (src/monitor/image.cpp, dump.cpp) ----------- */

int is_exit_status_bad();

bool is_gz_file(const char *filename);
bool is_zstd_file(const char *filename);
// Loads a raw image to the host address load_start, at most img_size bytes
// (0: no limit); returns the bytes loaded.
long load_img(const char *img_name, const char *which_img, uint8_t *load_start, size_t img_size);
// Loads the workload into guest RAM, then the optional flash image and
// checkpoint restorer into the flash; the sizes loaded are returned through
// img_size and flash_size when given.
void fill_memory(const char *img_file, const char *flash_image, const char *cpt_image,
                 uint64_t *img_size, uint64_t *flash_size);

extern const char *reg_dump_file;
extern const char *mem_dump_file;
void dump_regs();
void ramcmp();

/* ---- profiling (src/monitor/profiling.cpp) ----------------------------- */

enum { NoProfiling = 0, SimpointProfiling = 1 };
enum {
  NoCheckpoint = 0,
  SimpointCheckpointing = 1,
  SemanticCheckpointing = 2,
  UniformCheckpointing = 3,
  ManualOneShotCheckpointing = 4,
  ManualUniformCheckpointing = 5,
  CheckpointOnVORELTrap = 6,
};

extern int profiling_state;
extern int checkpoint_state;
extern uint64_t checkpoint_interval;
extern uint64_t warmup_interval;
extern uint64_t checkpoint_icount_base;
extern bool checkpoint_taking;
extern bool recvd_manual_oneshot_cpt;
extern bool recvd_manual_uniform_cpt;
extern bool force_cpt_mmode;
extern bool donot_skip_boot;
extern bool workload_loaded;

void start_profiling();
void simpoint_profiling();
void init_aligncheck();

#endif
