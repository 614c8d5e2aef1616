// Post-mortem buffers: the ring of the last 32 instructions and the branch
// log.
#include <sys/mman.h>

#include <cstdio>

#include "monitor/monitor.h"

/* ---- instruction ring ---------------------------------------------------- */

namespace {
InstrQueueEntry iqueue[IQUEUE_ENTRIES];
int iqueue_next = 0;
}  // namespace

void iqueue_commit(vaddr_t pc, const uint8_t *instr_buf, uint8_t ilen) {
  vorel_assert(ilen < IQUEUE_INSTR_BYTES);
  InstrQueueEntry &q = iqueue[iqueue_next];
  q.pc = pc;
  q.ilen = ilen;
  for (int i = 0; i < ilen; i++) q.instr[i] = instr_buf[i];
  iqueue_next = (iqueue_next + 1) % IQUEUE_ENTRIES;
}

void iqueue_reset() {
  for (InstrQueueEntry &q : iqueue) q = InstrQueueEntry{};
  iqueue_next = 0;
}

void iqueue_dump() {
  printf("======== instruction queue =========\n");
  int newest = (iqueue_next + IQUEUE_ENTRIES - 1) % IQUEUE_ENTRIES;
  for (int i = 0; i < IQUEUE_ENTRIES; i++) {
    printf("%5s 0x%016lx: ", i == newest ? "-->" : "", (unsigned long)iqueue[i].pc);
    for (int j = 0; j < iqueue[i].ilen; j++) printf("%02x ", iqueue[i].instr[j]);
    printf("\n");
  }
  printf("======== instruction queue end =========\n");
}

/* ---- branch log ------------------------------------------------------------ */

namespace {
// The table is large (CONFIG_BR_LOG_SIZE entries); it is mapped on first use
// and its pages only become memory when written.
br_info *br_log = nullptr;
uint64_t br_count = 0;
bool br_overflow = false;

br_info *br_table() {
  if (br_log == nullptr) {
    void *p = mmap(nullptr, sizeof(br_info) * CONFIG_BR_LOG_SIZE, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    Assert(p != MAP_FAILED, "Can not map the branch log");
    br_log = static_cast<br_info *>(p);
  }
  return br_log;
}
}  // namespace

void br_log_commit(vaddr_t pc, vaddr_t target, int taken, int type) {
  br_info &b = br_table()[br_count];
  b.pc = pc;
  b.target = target;
  b.taken = taken;
  b.type = type;
  if (br_count == CONFIG_BR_LOG_SIZE - 1) br_overflow = true;
  br_count = (br_count + 1) % CONFIG_BR_LOG_SIZE;
}

static void br_print(const br_info &b) {
  printf("0x%016lx %d %d 0x%016lx\n", (unsigned long)b.pc, b.taken, b.type,
         (unsigned long)b.target);
}

void br_log_dump() {
  printf("======== branch log ========\n");
  if (!br_overflow) {
    for (uint64_t i = 0; i < br_count; i++) br_print(br_log[i]);
  } else {
    for (uint64_t i = 0; i < CONFIG_BR_LOG_SIZE; i++)
      br_print(br_log[(br_count + i) % CONFIG_BR_LOG_SIZE]);
  }
  printf("======== branch log end ========\n");
}

br_info *br_log_query() { return br_table(); }
uint64_t br_log_get_count() { return br_count; }

void br_log_set_count(uint64_t val) {
  // A count outside the table would make the next commit write past it.
  br_count = val % CONFIG_BR_LOG_SIZE;
}
