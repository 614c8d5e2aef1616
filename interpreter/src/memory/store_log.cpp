// The store log: an undo log of guest RAM. While the enable_store_log
// switch is on, each guest RAM write first saves the doublewords it is
// about to change; a restore writes them back, newest first, queueing one
// store record for each so that the store-commit check sees the undo.
#include <vector>

#include "memory/paddr.h"
#include "memory/store_log.h"
#include "memory/store_queue.h"
#include "utils.h"

#ifdef CONFIG_STORE_LOG

namespace {

class StoreLog {
 public:
  void push(store_log_t rec) { records_.push_back(rec); }
  const store_log_t &top() const {
    vorel_assert(!records_.empty());
    return records_.back();
  }
  void pop() {
    vorel_assert(!records_.empty());
    records_.pop_back();
  }
  bool empty() const { return records_.empty(); }
  // Drops every record and gives the storage back.
  void reset() { std::vector<store_log_t>().swap(records_); }

 private:
  std::vector<store_log_t> records_;
};

StoreLog &the_log() {
  static StoreLog log;
  return log;
}

}  // namespace

void store_log_stack_push(uint64_t addr, uint64_t data) { the_log().push(store_log_t{addr, data}); }
store_log_t store_log_stack_top() { return the_log().top(); }
void store_log_stack_pop() { the_log().pop(); }
bool store_log_stack_empty() { return the_log().empty(); }
void store_log_stack_reset() { the_log().reset(); }

void pmem_record_store(paddr_t addr) {
  if (!dynamic_config.enable_store_log) return;
  paddr_t dw = addr & ~7ULL;
  // The write path only calls this for addresses inside guest RAM.
  if (!range_in_pmem(dw, 8)) return;
  store_log_stack_push(dw, host_read(guest_to_host(dw), 8));
}

void pmem_record_store_range(paddr_t addr, int len) {
  pmem_record_store(addr);
  if (len > 1 && ((addr ^ (addr + len - 1)) & ~7ULL) != 0) pmem_record_store(addr + len - 1);
}

void pmem_record_reset() { store_log_stack_reset(); }

void pmem_record_restore() {
  while (!store_log_stack_empty()) {
    store_log_t rec = store_log_stack_top();
    // RAM may have been mapped again with another size since the record
    // was taken; a doubleword that no longer exists is skipped.
    if (get_pmem() != nullptr && range_in_pmem(rec.addr, 8)) {
      store_commit_queue_push(rec.addr, rec.data, 8, 0);
      host_write(guest_to_host(rec.addr), 8, rec.data);
    }
    store_log_stack_pop();
  }
}

#endif
