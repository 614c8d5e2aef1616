// The store-commit queue and the store check behind cosim_store_commit.
#include <cstdio>
#include <sys/mman.h>

#include "cpu/cpu.h"
#include "isa-def.h"
#include "memory/store_queue.h"

store_commit_t store_commit_data = {0, 0, 0, 0};

namespace {

// First-in first-out queue of store records in one ring of STORE_QUEUE_CAP
// slots, mapped at the first push: the host backs its pages only as records
// reach them (in large pages where it can, since a run that never checks
// stores fills the whole ring), and pushes and pops never allocate.
class StoreRing {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const store_commit_t &front() const { return slots_[head_]; }
  const store_commit_t &back() const { return slots_[wrap(head_ + size_ - 1)]; }
  void clear() { head_ = size_ = 0; }
  void pop_front() {
    head_ = wrap(head_ + 1);
    size_--;
  }
  // The caller keeps size() below the capacity.
  void push_back(const store_commit_t &rec) {
    if (slots_ == nullptr) map_slots();
    slots_[wrap(head_ + size_)] = rec;
    size_++;
  }

 private:
  static constexpr size_t kCapacity = STORE_QUEUE_CAP;
  static_assert((kCapacity & (kCapacity - 1)) == 0, "a power of two");
  static size_t wrap(size_t i) { return i & (kCapacity - 1); }

  // The ring lives as long as the library.
  void map_slots() {
    const size_t bytes = kCapacity * sizeof(store_commit_t);
    void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      perror("mmap");
      panic("Can not map the store-commit queue (%zu bytes)", bytes);
    }
    madvise(p, bytes, MADV_HUGEPAGE);  // a hint; without it small pages
    slots_ = static_cast<store_commit_t *>(p);
  }

  store_commit_t *slots_ = nullptr;
  size_t head_ = 0;
  size_t size_ = 0;
};

StoreRing store_queue;
bool store_queue_cap_warned = false;

}  // namespace

void store_queue_reset() {
  store_queue.clear();
  store_queue_cap_warned = false;
}

void store_queue_push(store_commit_t rec) {
  if (store_queue.size() >= STORE_QUEUE_CAP) {
    if (!store_queue_cap_warned) {
      store_queue_cap_warned = true;
      vorel_warn(
          "store-commit queue holds %u records and nothing checks "
          "them; the oldest records are dropped from now on\n",
          (unsigned)STORE_QUEUE_CAP);
    }
    store_queue.pop_front();
  }
  store_queue.push_back(rec);
}

void store_queue_pop() { store_queue.pop_front(); }
store_commit_t store_queue_front() { return store_queue.front(); }
store_commit_t store_queue_back() { return store_queue.back(); }
size_t store_queue_size() { return store_queue.size(); }
bool store_queue_empty() { return store_queue.empty(); }

static inline uint64_t low_bytes_mask(int len) {
  return len >= 8 ? ~0ULL : (1ULL << (8 * len)) - 1;
}

void store_commit_queue_push(uint64_t addr, uint64_t data, int len, int cross_page_store) {
  if (cpu.amo) return;
  uint64_t pc = current_decode_pc();
  uint64_t d = low_bytes_mask(len);
  uint32_t m = (1u << len) - 1;
  uint64_t o = addr & 7;

  bool misaligned = (addr % len) != 0 && !cross_page_store;
  bool crosses_doubleword = o + len > 8;
  if (misaligned && crosses_doubleword) {
    // The bytes before the doubleword boundary and those after it each get
    // a record of their own, whether or not a 16-byte block is crossed.
    vorel_assert(len == 2 || len == 4 || len == 8);
    uint64_t b = addr % len;
    store_commit_t first = {addr & ~7ULL, (data & (d >> (8 * b))) << (8 * (8 - len + b)),
                            (uint8_t)((m >> b) << (8 - len + b)), pc};
    store_commit_t second = {(addr & ~7ULL) + 8, (data & d) >> (8 * (len - b)),
                             (uint8_t)(m >> (len - b)), pc};
    store_queue_push(first);
    store_queue_push(second);
    return;
  }
  switch (len) {
    case 1:
    case 2:
    case 4:
    case 8: break;
    case 3:
    case 5:
    case 6:
    case 7: vorel_assert(cross_page_store); break;
    default: vorel_assert(0);
  }
  store_commit_t rec = {addr & ~7ULL, (data & d) << (8 * o), (uint8_t)(m << o), pc};
  store_queue_push(rec);
}

store_commit_t store_commit_queue_pop(int *flag) {
  if (store_queue.empty()) {
    *flag = 0;
    return store_commit_t{0, 0, 0, 0};
  }
  *flag = 1;
  store_commit_t rec = store_queue.front();
  store_queue.pop_front();
  return rec;
}

int check_store_commit(uint64_t *addr, uint64_t *data, uint8_t *mask) {
  int flag = 0;
  store_commit_t rec = store_commit_queue_pop(&flag);
  if (!flag) {
    printf("VOREL does not commit any store instruction.\n");
    return 1;
  }
  store_commit_data = rec;
  if (rec.addr == *addr && rec.data == *data && rec.mask == *mask) return 0;
  *addr = rec.addr;
  *data = rec.data;
  *mask = rec.mask;
  return 1;
}

store_commit_t *get_store_commit_info() { return &store_commit_data; }
