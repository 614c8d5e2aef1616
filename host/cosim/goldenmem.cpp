/*
 * Keeps golden memory, a private mapping the size of simulated RAM, plus a parallel array holding
 * one flag byte per data byte. init_goldenmem seeds it from the loaded image, either by sharing
 * the image's pages or by copying the image in through a callback. update_goldenmem and
 * read_goldenmem write and read bytes and flags. pte_helper walks page tables and amo_helper
 * performs atomics, both over the same bytes. Run init_goldenmem after simMemory exists and before
 * any access, since in_pmem answers false while pmem is null; goldenmem_finish unmaps both arrays.
 */
#include "cosim/goldenmem.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstring>

#include "common/common.h"
#include "common/perfcnt.h"
#include "common/ram.h"

uint8_t* pmem = nullptr;
uint8_t* pmem_flag = nullptr;
uint64_t pmem_size = 0;
uint8_t* ref_golden_mem = nullptr;
// The LR reservation: AMO_LR sets it, and every AMO_SC clears it whether or not the store
// succeeds.
bool lr_valid = false;
uint64_t lr_addr = 0;

namespace {

// Anonymous MAP_NORESERVE pages read as zero until written. Failure comes back as nullptr instead
// of MAP_FAILED, so callers test a single value.
uint8_t* map_sparse(uint64_t bytes) {
  void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return m == MAP_FAILED ? nullptr : static_cast<uint8_t*>(m);
}

// True when all of [addr, addr + len) lies in golden memory.
bool range_in_pmem(uint64_t addr, uint64_t len) {
  // The last clause rejects ranges that wrap past zero. A len of 0 checks only addr; addr =
  // kRamBase with len 8 checks kRamBase and kRamBase + 7.
  return in_pmem(addr) && (len == 0 || in_pmem(addr + len - 1)) && addr + len - 1 >= addr;
}

bool valid_length(int32_t len) { return len == 1 || len == 2 || len == 4 || len == 8; }

}  // namespace

void init_goldenmem() {
  host_assert(simMemory != nullptr);
  pmem_size = simMemory->memory_size;
  // Sharing the image's pages until they are written keeps one copy of the
  // loaded bytes; otherwise golden memory takes a copy of its own.
  void* shared = simMemory->map_copy();
  pmem = shared != nullptr ? static_cast<uint8_t*>(shared) : map_sparse(pmem_size);
  // The flag map is only tried once pmem exists, and every flag starts at zero.
  pmem_flag = pmem != nullptr ? map_sparse(pmem_size) : nullptr;
  if (pmem == nullptr || pmem_flag == nullptr) {
    // Nothing may be copied into a mapping that does not exist.
    printf("ERROR allocating physical memory. \n");
    stop_program(EXIT_FAILURE);
  }
  ref_golden_mem = pmem;
  if (shared != nullptr) return;
  simMemory->clone_on_demand(
      [](uint64_t offset, void* data, uint64_t bytes) {
        // The check is written as bytes <= pmem_size - offset so that offset + bytes cannot
        // overflow.
        host_assert(offset <= pmem_size && bytes <= pmem_size - offset);
        nonzero_large_memcpy(pmem + offset, data, bytes);
      },
      true);
  ref_golden_mem = pmem;
}

void goldenmem_finish() {
  if (pmem != nullptr) munmap(pmem, pmem_size);
  if (pmem_flag != nullptr) munmap(pmem_flag, pmem_size);
  pmem = nullptr;
  pmem_flag = nullptr;
  ref_golden_mem = nullptr;
}

bool in_pmem(uint64_t addr) {
  if (simMemory == nullptr || pmem == nullptr) return false;
  // Subtracting kRamBase first avoids the overflow that kRamBase + memory_size could cause.
  return addr >= kRamBase && addr - kRamBase < simMemory->memory_size;
}

// The offset counts from the start of golden memory, not from kRamBase.
uint8_t* guest_to_host(uint64_t offset) { return pmem + offset; }

extern "C" void update_goldenmem(uint64_t addr, const void* data, uint64_t mask, int32_t len,
                                 uint8_t flag) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (int32_t i = 0; i < len; i++) {
    // Bit i % 64 of mask selects byte i, so the mask repeats for lengths above 64. Each byte
    // written also records flag.
    if (!((mask >> (i % 64)) & 1)) continue;
    uint64_t a = addr + static_cast<uint64_t>(i);
    if (!in_pmem(a)) {
      fflush(stdout);
      fprintf(stderr, "\33[1;31mwrite not in pmem!\33[0m\n");
      host_assert(in_pmem(a));
    }
    pmem[a - kRamBase] = bytes[i];
    pmem_flag[a - kRamBase] = flag;
  }
}

extern "C" void read_goldenmem(uint64_t addr, uint64_t* data, int32_t len, uint64_t* flag) {
  // A len of 0 or less checks one byte. The length must be 1, 2, 4 or 8 only when the range is
  // inside.
  const bool inside = range_in_pmem(addr, len > 0 ? static_cast<uint64_t>(len) : 1);
  if (inside) {
    host_assert(valid_length(len));
    uint64_t v = 0;
    memcpy(&v, pmem + (addr - kRamBase), static_cast<size_t>(len));
    *data = v;
  } else {
    if (sim_verbose)
      eprintf("[Hint] read not in pmem, maybe in speculative state! addr: %lx\n",
              static_cast<unsigned long>(addr));
    *data = 0;
  }
  if (flag == nullptr) return;
  if (inside) {
    uint64_t v = 0;
    for (int32_t i = 0; i < len; i++) {
      uint8_t f = pmem_flag[addr - kRamBase + static_cast<uint64_t>(i)];
      host_assert(f == 0 || f == 1);
      // Flag byte i goes to bits 8i and up; flags 1, 0, 1, 0 give 0x010001.
      v |= static_cast<uint64_t>(f) << (8 * i);
    }
    *flag = v;
  } else {
    if (sim_verbose)
      eprintf("[Hint] read not in pmem, maybe in speculative state! addr: %lx\n",
              static_cast<unsigned long>(addr));
    *flag = 0;
  }
}

// At each level L the index is vpn bits 9L to 9L + 8, and the PTE is read at (ppn << 12) + 8 *
// index. The walk returns 1 on a cleared V bit or after three non-leaf levels. Otherwise it
// returns 0 with the leaf in *pte and its level in *level. A table outside pmem reads as 0, which
// counts as a fault.
extern "C" uint8_t pte_helper(uint64_t satp_ppn, uint64_t vpn, uint64_t* pte, uint8_t* level) {
  cosim_perf_count(perf_pte_helper);
  *level = 0;
  uint64_t ppn = satp_ppn;
  for (;;) {
    uint64_t index = (vpn >> (9 * *level)) & 0x1FF;
    read_goldenmem((ppn << 12) + 8 * index, pte, 8, nullptr);
    if (!(*pte & 1)) return 1;  // V clear: fault
    if (*pte & 0xA) return 0;   // R or X: a leaf
    // The next table's PPN is PTE bits 10 to 53.
    ppn = (*pte >> 10) & 0xFFFFFFFFFFFULL;
    *level += 1;
    if (*level == 3) return 1;
  }
}

extern "C" uint64_t amo_helper(uint8_t cmd, uint64_t addr, uint64_t wdata, uint8_t mask) {
  cosim_perf_count(perf_amo_helper);
  // A 32-bit access to the upper word is rebased to its aligned doubleword, so a shift of 32 picks
  // that word.
  if (addr % 8 == 4 && mask == 0xF0) {
    addr -= 4;  // the upper half of the doubleword below
  } else {
    if (addr % 8 != 0)
      printf("warning: amo address %lx not naturally aligned to %x!!\n",
             static_cast<unsigned long>(addr), mask);
    if (mask != 0x0F && mask != 0xF0 && mask != 0xFF)
      printf("warning: amo data mask %x not aligned to 32-bit\n", mask);
  }
  const uint64_t orig = pmem_read(addr);
  // A mask of another shape names no access width: memory stays unchanged.
  if (mask != 0x0F && mask != 0xF0 && mask != 0xFF) return orig;

  const bool wide = mask == 0xFF;
  const unsigned shift = mask == 0xF0 ? 32 : 0;
  const uint64_t width_mask = wide ? ~0ULL : 0xFFFFFFFFULL;
  const uint64_t old = (orig >> shift) & width_mask;
  // Example: mask 0xF0, orig 0x0000000500000003, wdata 0x0000000200000000 gives old 5 and operand
  // 2. AMO_ADD then writes 0x0000000700000003.
  const uint64_t operand = (wdata >> shift) & width_mask;
  // Signed view of a value at the access width.
  auto as_signed = [wide](uint64_t v) {
    return wide ? static_cast<int64_t>(v) : static_cast<int64_t>(static_cast<int32_t>(v));
  };

  uint64_t result = old;
  uint64_t updated;
  switch (cmd) {
    case AMO_SWAP: updated = operand; break;
    case AMO_LR:
      updated = old;
      lr_valid = true;
      lr_addr = addr;
      break;
    case AMO_SC:
      // Success returns 0 and needs a reservation on this exact address; failure returns 1 and
      // leaves memory as it was.
      if (lr_valid && lr_addr == addr) {
        updated = operand;
        result = 0;
      } else {
        updated = old;
        result = 1;
      }
      lr_valid = false;
      break;
    case AMO_ADD: updated = (old + operand) & width_mask; break;
    case AMO_XOR: updated = old ^ operand; break;
    case AMO_OR: updated = old | operand; break;
    case AMO_AND: updated = old & operand; break;
    // as_signed sign-extends 32-bit values, so 0xFFFFFFFF counts as -1, below 1.
    case AMO_MIN: updated = as_signed(old) < as_signed(operand) ? old : operand; break;
    case AMO_MAX: updated = as_signed(old) > as_signed(operand) ? old : operand; break;
    case AMO_MINU: updated = old < operand ? old : operand; break;
    case AMO_MAXU: updated = old > operand ? old : operand; break;
    default:
      // An unknown command leaves memory unchanged.
      printf("unknown atomic op %d!!\n", cmd);
      return result << shift;
  }

  uint64_t word;
  if (mask == 0x0F) {
    word = (orig & 0xFFFFFFFF00000000ULL) | updated;
  } else if (mask == 0xF0) {
    word = (updated << 32) | (orig & 0xFFFFFFFFULL);
  } else {
    word = updated;
  }
  pmem_write(addr, word);
  // The old value goes back in the access's lane, so upper-word operations return it in bits 32 to
  // 63.
  return result << shift;
}
