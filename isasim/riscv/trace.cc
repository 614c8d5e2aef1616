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

// ---- the trackers --------------------------------------------------------------

bool store_tracker_t::contains(uint64_t key) const {
  if (!any) return false;
  const uint64_t page = key / WORDS_PER_PAGE;
  const exact_page_t& e = exact[page % EXACT_PAGES];
  if (e.epoch == epoch && e.page == page) {
    const unsigned w = key % WORDS_PER_PAGE;
    return (e.words[w / 64] >> (w % 64)) & 1;
  }
  return whole_page(page);
}

void store_tracker_t::note_key(uint64_t key) {
  const uint64_t page = key / WORDS_PER_PAGE;
  const unsigned w = key % WORDS_PER_PAGE;
  if (exact.empty()) exact.resize(EXACT_PAGES);
  any = true;
  exact_page_t& e = exact[page % EXACT_PAGES];
  if (e.epoch != epoch || e.page != page) {
    if (whole_page(page)) return;
    // The entry's page, if any, is kept whole from now on.
    if (e.epoch == epoch) add_whole_page(e.page);
    e = exact_page_t{};
    e.page = page;
    e.epoch = epoch;
  }
  e.words[w / 64] |= uint64_t(1) << (w % 64);
}

bool store_tracker_t::whole_page(uint64_t page) const {
  if (whole_pages.empty()) return false;
  auto it = whole_pages.find(page / PAGES_PER_REGION);
  if (it == whole_pages.end()) return false;
  const unsigned p = page % PAGES_PER_REGION;
  return ((*it->second)[p / 64] >> (p % 64)) & 1;
}

void store_tracker_t::add_whole_page(uint64_t page) {
  std::unique_ptr<region_t>& r = whole_pages[page / PAGES_PER_REGION];
  if (!r) r = std::make_unique<region_t>(region_t{});
  const unsigned p = page % PAGES_PER_REGION;
  (*r)[p / 64] |= uint64_t(1) << (p % 64);
}

void store_tracker_t::clear() {
  // Entries of an older epoch hold no page; the bitmaps are given back.
  epoch++;
  whole_pages.clear();
  any = false;
  hit = false;
}

// ---- the trace object ----------------------------------------------------------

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
