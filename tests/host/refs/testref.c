/*
 * A stand-in REF library for the host's tests.  It keeps a register block and
 * records every call it receives, one line per call, so that a test can
 * check what the host called, in which order and with which arguments.
 *
 * Compile switches select the variant:
 *   TESTREF_REQUIRED_ONLY  only the ten required functions and cosim_set_ramsize
 *   TESTREF_OMIT_<name>    leave out that one function
 *   TESTREF_VEC_FORM       copy the 1,400-byte vector register block
 *   TESTREF_FLASH_PATH_ONLY  offer cosim_load_flash but not cosim_load_flash_v2
 * The log is readable through testref_log() and, when the environment
 * variable TESTREF_LOG names a file, appended to that file as well.
 */
#include <inttypes.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cosim/cosim_api.h"

/* Implements the cosim REF entry points so that every call appends one formatted line to an
   in-memory log, and to a file when TESTREF_LOG is set. One register block models just enough
   behaviour for the host to observe: cosim_init sets pc, cosim_exec and cosim_skip_one advance it,
   and cosim_regcpy copies the block in either direction. Buffers passed in are logged as a 64-bit
   FNV-1a digest instead of their bytes, which a test recomputes with testref_digest. The testref_
   functions read or clear the log and expose the register block, and compile switches decide which
   entry points exist. */
#define TESTREF_EXPORT __attribute__((visibility("default")))

#ifdef TESTREF_VEC_FORM
/* Number of bytes cosim_regcpy moves in each direction; state is always a CosimVecRegBlock
   whichever size is chosen. */
#define REG_SIZE COSIM_VEC_REG_SIZE
#else
#define REG_SIZE COSIM_HOST_REG_SIZE
#endif

#ifdef TESTREF_REQUIRED_ONLY
/* Gates every function in the optional block at the end of the file at once. */
#define OPTIONAL_FUNCTIONS 0
#else
#define OPTIONAL_FUNCTIONS 1
#endif

/* Shared by all entry points and zero-initialised at load; pc changes only through init, exec,
   skip_one and a to_ref regcpy. */
static CosimVecRegBlock state;
static char log_buf[1 << 16];
/* Length of the logged text, excluding the terminating NUL that always follows it in log_buf. */
static size_t log_len;

/* Formats one line, truncated to fit 512 bytes with its newline, then appends it to log_buf only
   when the whole line and its NUL fit; a line that does not fit is dropped from the buffer but
   still goes to the file. */
static void record(const char *fmt, ...) {
  char line[512];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(line, sizeof line - 1, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  /* vsnprintf returns the untruncated length; clamping to 510 keeps room for the newline at index
     510 and the NUL at 511. */
  if ((size_t)n > sizeof line - 2) n = sizeof line - 2;
  line[n++] = '\n';
  line[n] = '\0';
  /* Strict less-than leaves room for the NUL that memcpy copies at log_len + n; once the buffer is
     full, later lines are skipped while earlier ones stay. */
  if (log_len + (size_t)n < sizeof log_buf) {
    memcpy(log_buf + log_len, line, (size_t)n + 1);
    log_len += (size_t)n;
  }
  /* The variable is read on every call, and the file is opened in append mode and closed per line,
     so each line is flushed before record returns. */
  const char *path = getenv("TESTREF_LOG");
  if (path != NULL) {
    FILE *f = fopen(path, "a");
    if (f != NULL) {
      fputs(line, f);
      fclose(f);
    }
  }
}

/* FNV-1a of a byte range: lets a test check the bytes that were passed. */
static uint64_t digest(const void *p, uint64_t n) {
  const uint8_t *b = (const uint8_t *)p;
  /* With n == 0 the loop never runs and the offset basis itself is returned. */
  uint64_t h = 0xcbf29ce484222325ULL;
  for (uint64_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x100000001b3ULL;
  return h;
}

/* ---- test access ------------------------------------------------------------- */

TESTREF_EXPORT const char *testref_log(void) { return log_buf; }
/* Resetting the length and the first byte is enough, because record always rewrites the terminator
   after what it appends. */
TESTREF_EXPORT void testref_clear_log(void) {
  log_len = 0;
  log_buf[0] = '\0';
}
/* Returns the live block, so a test can preset registers that a to_dut regcpy hands back, or
   inspect what a to_ref copy stored. */
TESTREF_EXPORT CosimVecRegBlock *testref_state(void) { return &state; }
TESTREF_EXPORT uint64_t testref_digest(const void *p, uint64_t n) { return digest(p, n); }

/* ---- required functions ---------------------------------------------------------- */

#ifndef TESTREF_OMIT_cosim_init
void cosim_init(void) {
  record("cosim_init");
  /* Fixed start so pc arithmetic is predictable: init followed by cosim_exec(3) leaves pc at
     0x1000000c. */
  state.pc = 0x10000000;
}
#endif

#ifndef TESTREF_OMIT_cosim_regcpy
void cosim_regcpy(void *dut, bool direction, bool on_demand) {
  /* Logs the pc of the source side before copying: the DUT block's pc for to_ref, otherwise the
     current state pc. */
  record("cosim_regcpy %s %d pc=0x%" PRIx64, direction == COSIM_TO_REF ? "to_ref" : "to_dut",
         (int)on_demand, direction == COSIM_TO_REF ? ((CosimRegBlock *)dut)->pc : state.pc);
  if (direction == COSIM_TO_REF) {
    /* In the host form the words after vsscratch (fcsr, trigger words)
     * land where the vector form keeps its vector registers. */
    memcpy(&state, dut, REG_SIZE);
  } else {
    memcpy(dut, &state, REG_SIZE);
  }
}
#endif

#ifndef TESTREF_OMIT_cosim_csrcpy
/* Only the pointer and direction are logged; no CSR data moves either way. */
void cosim_csrcpy(void *dut, bool direction) { record("cosim_csrcpy %p %d", dut, (int)direction); }
#endif

#ifndef TESTREF_OMIT_cosim_memcpy
void cosim_memcpy(uint64_t addr, void *buf, uint64_t n, bool direction) {
  /* The digest is taken of buf in both directions and no bytes are copied, so buf must be readable
     for n bytes. */
  record("cosim_memcpy 0x%" PRIx64 " %" PRIu64 " %d digest=0x%016" PRIx64, addr, n,
         (int)direction, digest(buf, n));
}
#endif

#ifndef TESTREF_OMIT_cosim_exec
void cosim_exec(uint64_t n) {
  record("cosim_exec %" PRIu64, n);
  /* Every instruction counts as 4 bytes; n == 0 leaves pc unchanged. */
  state.pc += 4 * n;
}
#endif

#ifndef TESTREF_OMIT_cosim_display
void cosim_display(void) { record("cosim_display"); }
#endif

#ifndef TESTREF_OMIT_update_dynamic_config
void update_dynamic_config(DynamicConfig *config) {
  record("update_dynamic_config %d %d %d", (int)config->ignore_illegal_mem_access,
         (int)config->debug_cosim, (int)config->enable_store_log);
}
#endif

#ifndef TESTREF_OMIT_cosim_uarchstatus_sync
void cosim_uarchstatus_sync(SyncState *sync) {
  /* Only lrscValid is logged; the rest of the sync state is ignored. */
  record("cosim_uarchstatus_sync %" PRIu64, sync->lrscValid);
}
#endif

#ifndef TESTREF_OMIT_cosim_store_commit
int32_t cosim_store_commit(uint64_t *saddr, uint64_t *sdata, uint8_t *smask) {
  /* All three pointers are dereferenced, so none may be null; the result is always 0. */
  record("cosim_store_commit 0x%" PRIx64 " 0x%" PRIx64 " 0x%x", *saddr, *sdata, *smask);
  return 0;
}
#endif

#ifndef TESTREF_OMIT_cosim_raise_intr
void cosim_raise_intr(uint64_t no) { record("cosim_raise_intr 0x%" PRIx64, no); }
#endif

#ifndef TESTREF_OMIT_cosim_set_ramsize
void cosim_set_ramsize(uint64_t size) { record("cosim_set_ramsize 0x%" PRIx64, size); }
#endif

/* ---- optional functions ------------------------------------------------------------ */

#if OPTIONAL_FUNCTIONS

void cosim_load_flash(const char *path, uint64_t size) {
  /* A null path is logged as "(null)" rather than passed to the formatter. */
  record("cosim_load_flash %s %" PRIu64, path ? path : "(null)", size);
}

#ifndef TESTREF_FLASH_PATH_ONLY
void cosim_load_flash_v2(const void *bytes, uint64_t size) {
  record("cosim_load_flash_v2 %" PRIu64 " digest=0x%016" PRIx64, size, digest(bytes, size));
}
#endif

int32_t cosim_status(void) {
  record("cosim_status");
  return 0;
}
void cosim_close(void) { record("cosim_close"); }
void cosim_set_mhartid(int32_t hartid) { record("cosim_set_mhartid %d", hartid); }
void cosim_put_gmaddr(void *addr) { record("cosim_put_gmaddr %p", addr); }
void cosim_skip_one(bool is_rvc, bool wen, uint32_t dest, uint64_t data) {
  record("cosim_skip_one %d %d %u 0x%" PRIx64, (int)is_rvc, (int)wen, dest, data);
  /* pc grows by 2 for a compressed instruction and 4 otherwise. */
  state.pc += is_rvc ? 2 : 4;
  /* Writes only when wen is set and dest is 1..31, so x0 stays zero and larger dest values change
     nothing. */
  if (wen && dest != 0 && dest < 32) state.gpr[dest] = data;
}
void cosim_guided_exec(ExecutionGuide *guide) {
  record("cosim_guided_exec %d %" PRIu64 " 0x%" PRIx64, (int)guide->force_raise_exception,
         guide->exception_num, guide->mtval);
}
void cosim_memcpy_init(uint64_t addr, void *buf, uint64_t n, bool direction) {
  record("cosim_memcpy_init 0x%" PRIx64 " %" PRIu64 " %d digest=0x%016" PRIx64, addr, n,
         (int)direction, digest(buf, n));
}
void cosim_raise_nmi_intr(bool has_nmi) { record("cosim_raise_nmi_intr %d", (int)has_nmi); }
void cosim_virtual_interrupt_is_hvictl_inject(bool inject) {
  record("cosim_virtual_interrupt_is_hvictl_inject %d", (int)inject);
}
void cosim_interrupt_delegate(InterruptDelegate *delegate) {
  record("cosim_interrupt_delegate %d %d", (int)delegate->interrupt_to_hs,
         (int)delegate->interrupt_to_vs);
}
int32_t cosim_disambiguation_state(void) {
  record("cosim_disambiguation_state");
  /* Always answers 1, unlike the other status-like queries here, which answer 0 or false. */
  return 1;
}
void cosim_non_reg_interrupt_pending(NonRegInterruptPending *pending) {
  /* Reads ten consecutive bools starting at platform_irp_meip, so the log depends on those ten
     flags being laid out contiguously from that field. */
  const bool *f = &pending->platform_irp_meip;
  record("cosim_non_reg_interrupt_pending %d%d%d%d%d%d%d%d%d%d", f[0], f[1], f[2], f[3], f[4],
         f[5], f[6], f[7], f[8], f[9]);
}
void cosim_raise_mhpmevent_overflow(uint64_t vec) {
  record("cosim_raise_mhpmevent_overflow 0x%" PRIx64, vec);
}
bool cosim_raise_critical_error(void) {
  record("cosim_raise_critical_error");
  return false;
}
void cosim_get_store_event_other_info(void *info) {
  record("cosim_get_store_event_other_info");
  /* Zeroes exactly 8 bytes, so the caller's buffer must hold at least that many. */
  memset(info, 0, 8);
}
void cosim_sync_aia(FromAIA *src) { record("cosim_sync_aia 0x%" PRIx64, src->mtopei); }
void cosim_sync_custom_mflushpwr(bool l2_flush_done) {
  record("cosim_sync_custom_mflushpwr %d", (int)l2_flush_done);
}
int32_t cosim_get_vec_load_vdNum(void) {
  record("cosim_get_vec_load_vdNum");
  return 0;
}
void *cosim_get_vec_load_dual_goldenmem_reg(void *reg_ptr) {
  (void)reg_ptr;
  record("cosim_get_vec_load_dual_goldenmem_reg");
  /* Always hands back NULL, so a caller must handle having no register data returned. */
  return NULL;
}
void cosim_update_vec_load_pmem(void) { record("cosim_update_vec_load_pmem"); }

#endif /* OPTIONAL_FUNCTIONS */
