// The PMP decision over a hart's entries: priority, partial cover and the
// defaults of M mode, with entries modelled from the ISA's matching rules.
#include <gtest/gtest.h>

#include <vector>

#include "riscv/mmu.h"

namespace {

// One PMP entry as the ISA defines it (granularity 4 bytes).
struct model_entry_t {
  enum { OFF, TOR, NA4, NAPOT } mode;
  reg_t lo, hi;  // the region [lo, hi)
  bool r, w, x, l;

  bool match4(reg_t addr) const { return mode != OFF && addr >= lo && addr + 4 <= hi; }
  // Without Smepmp's MML: the bits bind S and U, and M only when locked.
  bool access_ok(int type, reg_t priv, bool hlvx) const {
    if (priv == PRV_M && !l) return true;
    if (type == LOAD) return r && (!hlvx || x);
    return type == STORE ? w : x;
  }
};

model_entry_t tor(reg_t lo, reg_t hi, const char* perm, bool l = false) {
  std::string p(perm);
  return {model_entry_t::TOR, lo, hi, p.find('r') != p.npos, p.find('w') != p.npos, p.find('x') != p.npos, l};
}
// pmpaddr of a NAPOT region of 2^k bytes at base: (base | (2^(k-1) - 1)) >> 2,
// decoded back here into its range.
model_entry_t napot(reg_t pmpaddr, const char* perm) {
  int ones = __builtin_ctzll(~pmpaddr);
  reg_t size = reg_t(8) << ones;
  reg_t base = (pmpaddr & ~((reg_t(1) << ones) - 1)) << 2;
  model_entry_t e = tor(base, base + size, perm);
  e.mode = model_entry_t::NAPOT;
  return e;
}
model_entry_t na4(reg_t addr, const char* perm) {
  model_entry_t e = tor(addr, addr + 4, perm);
  e.mode = model_entry_t::NA4;
  return e;
}

bool decide(const std::vector<model_entry_t>& entries, reg_t addr, reg_t len, access_type type, reg_t priv,
            bool mml = false, bool mmwp = false) {
  return pmp_decide(
      entries.size(), [&](reg_t i) { return &entries[i]; }, addr, len, type, priv, false, mml, mmwp);
}

TEST(Pmp, FirstMatchingEntryDecides) {
  // Entry 0 (read-only, 0x1000..0x2000) overrides entry 1 (all, NAPOT 0..64 KiB).
  std::vector<model_entry_t> e = {tor(0x1000, 0x2000, "r"), napot((0x0000 | 0x7fff) >> 2, "rwx")};
  EXPECT_TRUE(decide(e, 0x1800, 8, LOAD, PRV_S));
  EXPECT_FALSE(decide(e, 0x1800, 8, STORE, PRV_S));
  EXPECT_TRUE(decide(e, 0x3000, 8, STORE, PRV_U));  // only entry 1 matches
  EXPECT_FALSE(decide(e, 0x10000, 4, LOAD, PRV_S)); // no entry: S and U denied
  EXPECT_TRUE(decide(e, 0x10000, 4, LOAD, PRV_M));  // no entry: M allowed
}

TEST(Pmp, PartialCoverIsDenied) {
  std::vector<model_entry_t> e = {na4(0x1004, "rwx"), tor(0, 0x100000, "rwx")};
  EXPECT_TRUE(decide(e, 0x1004, 4, LOAD, PRV_S));
  // 8 bytes at 0x1000: the first matching entry holds only the second word.
  EXPECT_FALSE(decide(e, 0x1000, 8, LOAD, PRV_S));
  EXPECT_FALSE(decide(e, 0x1004, 8, LOAD, PRV_M));  // even M: partial cover denies
  EXPECT_TRUE(decide(e, 0x1008, 8, LOAD, PRV_S));   // only the TOR entry
}

TEST(Pmp, LockedEntriesBindMachineMode) {
  std::vector<model_entry_t> e = {tor(0, 0x1000, "r", /*locked*/ true), tor(0x1000, 0x2000, "r")};
  EXPECT_FALSE(decide(e, 0x800, 4, STORE, PRV_M));
  EXPECT_TRUE(decide(e, 0x800, 4, LOAD, PRV_M));
  EXPECT_TRUE(decide(e, 0x1800, 4, STORE, PRV_M));  // unlocked: M passes
  EXPECT_FALSE(decide(e, 0x1800, 4, STORE, PRV_S));
}

TEST(Pmp, MachineModeDefaultsUnderMmwpAndMml) {
  std::vector<model_entry_t> none = {model_entry_t{model_entry_t::OFF, 0, 0, false, false, false, false}};
  EXPECT_TRUE(decide(none, 0x5000, 4, FETCH, PRV_M));
  EXPECT_FALSE(decide(none, 0x5000, 4, LOAD, PRV_M, false, /*mmwp*/ true));
  EXPECT_FALSE(decide(none, 0x5000, 4, FETCH, PRV_M, /*mml*/ true));
  EXPECT_TRUE(decide(none, 0x5000, 4, LOAD, PRV_M, /*mml*/ true));
  EXPECT_FALSE(decide(none, 0x5000, 0, LOAD, PRV_S));  // length 0 matches nothing
}

}  // namespace
