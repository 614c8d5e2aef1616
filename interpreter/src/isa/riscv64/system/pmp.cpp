// Physical memory protection (PMP) and physical memory attributes (PMA):
// 16 entries each at a 4 KiB granule, and the default PMA map.
#include "cpu/cpu.h"
#include "csr.h"
#include "mmu.h"
#include "utils.h"

namespace {

enum { A_OFF = 0, A_TOR = 1, A_NA4 = 2, A_NAPOT = 3 };
enum : uint8_t {
  CFG_R = 1 << 0,
  CFG_W = 1 << 1,
  CFG_X = 1 << 2,
  CFG_T = 1 << 5,
  CFG_C = 1 << 6,
  CFG_L = 1 << 7,
};
constexpr int kEntries = 16;
constexpr word_t kGrain = 1ULL << CONFIG_PMP_GRANULARITY;
static_assert(CONFIG_PMA_GRANULARITY == CONFIG_PMP_GRANULARITY, "PMP and PMA share the granule");

// Byte range [lo, hi) of one entry, with hi = 2^64 written as 0 and
// `all` set.
struct Range {
  word_t lo, hi;
  bool all;
  bool contains(word_t a) const { return all || (a >= lo && a < hi); }
};

// Range of a NA4 or NAPOT entry: the register's low 9 bits count as ones,
// so a region is at least one 4 KiB granule.
Range napot_range(word_t addr_reg) {
  word_t a = addr_reg | 0x1ff;
  int ones = __builtin_ctzll(~a | (1ULL << 63));
  if (ones >= 62) return {0, 0, true};
  word_t size = 1ULL << (ones + 3);
  word_t lo = (a & ~((1ULL << ones) - 1)) << 2;
  lo &= ~(size - 1);
  return {lo, lo + size, false};
}

// Matches [addr, addr + len) against the 16 entries whose configuration
// bytes are in group(0) (entries 0 to 7) and group(1) (entries 8 to 15) and
// whose address registers are addr(i): the index of the first entry that
// matches any 4-byte granule (or -1), and whether that entry matches every
// granule. Every access of the checking builds comes here, so group and
// addr are lambdas that the compiler inlines.
template <class Group, class Addr>
int match_entry(paddr_t addr, int len, Group group, Addr areg, bool *full) {
  static_assert(kEntries == 16);
  word_t first = addr & ~3ULL;
  word_t last = (addr + (len > 0 ? len : 1) - 1) & ~3ULL;
  word_t prev_top = 0;
  for (int g = 0; g < 2; g++) {
    word_t cfgs = group(g);
    // Eight entries that are all off match nothing; the last one's address
    // is the base of a TOR entry after them.
    if ((cfgs & 0x1818181818181818ULL) == 0) {
      prev_top = (areg(8 * g + 7) << 2) & ~(kGrain - 1);
      continue;
    }
    for (int k = 0; k < 8; k++) {
      int i = 8 * g + k;
      int a = (int)(cfgs >> (8 * k + 3)) & 3;
      word_t reg = areg(i);
      word_t top = (reg << 2) & ~(kGrain - 1);
      Range r{0, 0, false};
      if (a == A_TOR)
        r = Range{prev_top, top, false};
      else if (a == A_NA4 || a == A_NAPOT)
        r = napot_range(reg);
      prev_top = top;
      if (a == A_OFF) continue;
      bool any, every;
      if (r.all) {
        any = every = true;
      } else if (first <= last) {
        // Both bounds of a region are multiples of 4 (of the granule,
        // even), so the 4-byte granules from first to last meet the region
        // exactly when the two ranges overlap.
        any = r.lo < r.hi && first < r.hi && last >= r.lo;
        every = first >= r.lo && last < r.hi;
      } else {
        any = false;
        every = true;
        for (word_t granule = first;; granule += 4) {
          bool in = r.contains(granule);
          any |= in;
          every &= in;
          if (granule == last) break;
        }
      }
      if (any) {
        *full = every;
        return i;
      }
    }
  }
  *full = false;
  return -1;
}

}  // namespace

uint8_t pmpcfg_from_index(int i) {
  return (uint8_t)(csr_array[CSR_PMPCFG0 + (i / 8) * 2] >> (8 * (i % 8)));
}
word_t pmpaddr_from_index(int i) { return csr_array[CSR_PMPADDR0 + i]; }
uint8_t pmacfg_from_index(int i) {
  return (uint8_t)(csr_array[CSR_PMACFG0 + (i / 8) * 2] >> (8 * (i % 8)));
}
word_t pmaaddr_from_index(int i) { return csr_array[CSR_PMAADDR0 + i]; }

bool isa_pmp_check_permission(paddr_t addr, int len, int type, int out_mode) {
  if (out_mode == MODE_M) {
    bool mprv = csr_bit(CSR_MSTATUS, MSTATUS_MPRV_BIT);
    out_mode = (mprv && type != MEM_TYPE_IFETCH)
                   ? (int)((csr_array[CSR_MSTATUS] >> MSTATUS_MPP_SHIFT) & 3)
                   : (int)cpu.mode;
  }
  bool full;
  int i = match_entry(
      addr, len, [](int g) { return csr_array[CSR_PMPCFG0 + 2 * g]; },
      [](int j) { return pmpaddr_from_index(j); }, &full);
  if (i < 0) return out_mode == MODE_M;
  if (!full) return false;
  uint8_t c = pmpcfg_from_index(i);
  if (out_mode == MODE_M && !(c & CFG_L)) return true;
  if (type == MEM_TYPE_IFETCH) return c & CFG_X;
  if (type == MEM_TYPE_WRITE) return c & CFG_W;
  return c & CFG_R;
}

bool isa_pma_check_permission(paddr_t addr, int len, int type) {
  bool full;
  int i = match_entry(
      addr, len, [](int g) { return csr_array[CSR_PMACFG0 + 2 * g]; },
      [](int j) { return pmaaddr_from_index(j); }, &full);
  if (i < 0) return true;
  if (!full) return false;
  uint8_t c = pmacfg_from_index(i);
  bool ct = c & (CFG_C | CFG_T);
  switch (type) {
    case MEM_TYPE_IFETCH: return c & CFG_X;
    case MEM_TYPE_IFETCH_READ: return c & CFG_R;
    case MEM_TYPE_WRITE: return (c & CFG_W) || ct;
    default: return (c & CFG_R) || ct;
  }
}

namespace {

struct PmaRegion {
  word_t base, range;
  bool l, c, t;
  int a;
  bool x, w, r;
};

// The default map, listed from entry 15 down to entry 0. TOR entries give
// their top address as base; NAPOT entries their base and size.
const PmaRegion kDefaultPma[kEntries] = {
    {0, 1ULL << 48, 0, 0, 0, A_NAPOT, 0, 0, 0},
    {0x80000000000ULL, 0, 0, 1, 1, A_TOR, 1, 1, 1},
    {0x80000000ULL, 0, 0, 0, 0, A_TOR, 0, 1, 1},
    {0x3a000000ULL, 0, 0, 0, 0, A_TOR, 0, 0, 0},
    {0x39002000ULL, 0, 0, 0, 0, A_TOR, 0, 1, 1},
    {0x39000000ULL, 0, 0, 0, 0, A_TOR, 0, 1, 1},
    {0x38022000ULL, 0, 0, 0, 0, A_TOR, 0, 1, 1},
    {0x38021000ULL, 0, 0, 0, 0, A_TOR, 1, 1, 1},
    {0x38020000ULL, 0, 0, 0, 0, A_TOR, 0, 1, 1},
    {0x30050000ULL, 0, 0, 0, 0, A_TOR, 0, 1, 1},
    {0x30010000ULL, 0, 0, 0, 0, A_TOR, 0, 1, 1},
    {0x20000000ULL, 0, 0, 0, 0, A_TOR, 1, 1, 1},
    {0x10000000ULL, 0, 0, 0, 0, A_TOR, 0, 1, 1},
    {0, 0, 0, 0, 0, A_OFF, 0, 0, 0},
    {0, 0, 0, 0, 0, A_OFF, 0, 0, 0},
    {0, 0, 0, 0, 0, A_OFF, 0, 0, 0},
};

}  // namespace

void init_pma() {
  csr_array[CSR_PMACFG0] = 0;
  csr_array[CSR_PMACFG0 + 2] = 0;
  for (int i = 0; i < kEntries; i++) {
    const PmaRegion &p = kDefaultPma[kEntries - 1 - i];
    word_t addr_reg;
    if (p.a == A_NAPOT) {
      const word_t baseAddr = p.base, range = p.range;
      const word_t platformGrainBytes = kGrain;
      Assert(baseAddr % platformGrainBytes == 0, "base=%lx", (unsigned long)baseAddr);
      Assert(range % platformGrainBytes == 0, "range=%lx", (unsigned long)range);
      addr_reg = (baseAddr + range / 2 - 1) >> 2;
    } else {
      addr_reg = p.base >> 2;
    }
    // The lock bit is never set in the default map.
    uint8_t cfg = (uint8_t)((p.c ? CFG_C : 0) | (p.t ? CFG_T : 0) | (p.a << 3) | (p.x ? CFG_X : 0) |
                            (p.w ? CFG_W : 0) | (p.r ? CFG_R : 0));
    int reg = CSR_PMACFG0 + (i / 8) * 2;
    csr_array[reg] |= (word_t)cfg << (8 * (i % 8));
    csr_array[CSR_PMAADDR0 + i] = addr_reg;
  }
}
