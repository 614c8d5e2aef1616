// The REF trace object: trace lines, the store trace and the trackers.
#include <bit>
#include <cstdarg>
#include <cstdio>

#include "riscv/simif.h"

namespace {

const char* kind_name(int kind) {
  switch (kind) {
    case diff_trace_t::MEM_INSTR: return "instr";
    case diff_trace_t::MEM_LOAD: return "load";
    case diff_trace_t::MEM_STORE: return "store";
    case diff_trace_t::MEM_PTW: return "ptw";
    default: return "unknown";
  }
}

// The low len bytes of data (all eight for len 8 or more).
uint64_t cut_to(uint64_t data, unsigned len) {
  return len >= 8 ? data : data & ((uint64_t(1) << (8 * len)) - 1);
}

// A store of len bytes at paddr in doubleword form.  Bytes beyond the
// doubleword of the first byte are dropped.
store_trace_t normalise(uint64_t paddr, uint64_t data, unsigned len, uint8_t mask) {
  const unsigned g = paddr % 8;
  if (g == 0) return {paddr, data, mask};
  return {paddr - g, cut_to(data, len) << (8 * g), uint8_t(mask << g)};
}

}  // namespace

void diff_trace_t::cosim_log(const char* format, ...) {
  if (!trace_enabled) return;
  fputs("[Kestin] ", stderr);
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fputc('\n', stderr);
  fflush(stderr);
}

void diff_trace_t::cosim_log_mem(int kind, uint64_t paddr, uint64_t data, int len) {
  cosim_log("mem_%-5s addr: 0x%lx, data: 0x%016lx, len: %d", kind_name(kind), (unsigned long)paddr,
            (unsigned long)data, len);
  switch (kind) {
    case MEM_INSTR:
      if (fetch_tracker.touches(paddr)) fetch_tracker.hit = true;
      break;
    case MEM_PTW:
      if (ptw_tracker.touches(paddr)) ptw_tracker.hit = true;
      break;
    case MEM_STORE: {
      if (host_write) break;
      fetch_tracker.note_store(paddr);
      ptw_tracker.note_store(paddr);
      if (!skip_store_trace) {
        const unsigned n = len <= 0 ? 0 : len >= 8 ? 8 : unsigned(len);
        const uint8_t mask = n >= 8 ? 0xff : uint8_t((1u << n) - 1);
        if (store_trace.size() >= STORE_TRACE_LIMIT) {
          store_trace.pop_front();
          store_trace_dropped++;
        }
        store_trace.push_back(normalise(paddr, cut_to(data, n), n, mask));
      }
      skip_store_trace = false;
      break;
    }
    default: break;
  }
}

int diff_trace_t::dut_store_commit(uint64_t* addr, uint64_t* data, uint8_t* mask) {
  if (store_trace.empty()) {
    printf("Store commit error: the store trace is empty.\n");
    return -1;
  }
  const store_trace_t& ref = store_trace.front();
  store_trace_t dut{*addr, *data, *mask};
  if (dut.addr % 8 != 0) {
    // The DUT reports the store at its own address, with a mask of len
    // low bits: len = floor(log2(mask + 1)).
    const unsigned len = std::bit_width(unsigned(dut.mask) + 1) - 1;
    dut = normalise(dut.addr, dut.data, len, dut.mask);
  }
  if (dut.mask == ref.mask && dut.data == ref.data && dut.addr == ref.addr) {
    store_trace.pop_front();
    return 0;
  }
  *addr = ref.addr;
  *data = ref.data;
  *mask = ref.mask;
  return -1;
}
