// The golden-memory record of a vector load, through the exported REF API:
// the loaded register holds the REF's own memory, the record holds what
// golden memory had at the same addresses, and handing the record back
// writes golden data into the REF's memory.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "cosim/cosim_api.h"

namespace {

constexpr uint64_t kRamBase = 0x80000000;
constexpr uint64_t kRamSize = 0x100000;
constexpr uint64_t kData = 0x100;

struct Ref {
  void *h = dlopen(VOREL_LIBRARY_PATH, RTLD_LAZY | COSIM_REF_DEEPBIND);
  template <class F>
  F sym(const char *name) {
    return reinterpret_cast<F>(dlsym(h, name));
  }
};

void put_words(Ref &r, uint64_t addr, const std::vector<uint32_t> &w) {
  r.sym<cosim_memcpy_fn>("cosim_memcpy")(addr, const_cast<uint32_t *>(w.data()),
                                         w.size() * 4, COSIM_TO_REF);
}

TEST(VectorGoldenRecord, UnitStrideLoadRecordsGoldenData) {
  Ref r;
  ASSERT_NE(r.h, nullptr) << dlerror();
  r.sym<cosim_set_ramsize_fn>("cosim_set_ramsize")(kRamSize);
  r.sym<cosim_init_fn>("cosim_init")();
  r.sym<cosim_load_flash_fn>("cosim_load_flash")(nullptr, 0);

  // vsetivli zero, 2, e32, m1, tu, mu; vle32.v v8, (a0)
  put_words(r, kRamBase, {0xc1017057, 0x02056407});
  put_words(r, kRamBase + kData, {0x11111111, 0x22222222});
  // Golden memory differs from the REF's memory at the loaded words.
  static std::vector<uint8_t> golden(kRamSize, 0);
  const uint32_t g[2] = {0x33333333, 0x44444444};
  memcpy(golden.data() + kData, g, sizeof g);
  r.sym<cosim_put_gmaddr_fn>("cosim_put_gmaddr")(golden.data());

  CosimVecRegBlock b;
  auto regcpy = r.sym<cosim_regcpy_fn>("cosim_regcpy");
  regcpy(&b, COSIM_TO_DUT, false);
  b.pc = kRamBase;
  b.gpr[10] = kRamBase + kData;
  b.mstatus |= 0x600;  // vector unit on
  b.vr[8][0] = 0x0706050403020100ull;
  b.vr[8][1] = 0x0f0e0d0c0b0a0908ull;
  regcpy(&b, COSIM_TO_REF, false);
  auto exec = r.sym<cosim_exec_fn>("cosim_exec");
  exec(1);
  exec(1);

  regcpy(&b, COSIM_TO_DUT, false);
  EXPECT_EQ(b.vr[8][0], 0x2222222211111111ull);
  EXPECT_EQ(b.vr[8][1], 0x0f0e0d0c0b0a0908ull);  // tail undisturbed

  EXPECT_EQ(r.sym<cosim_get_vec_load_vdNum_fn>("cosim_get_vec_load_vdNum")(), 1);
  const uint64_t *dual = static_cast<const uint64_t *>(
      r.sym<cosim_get_vec_load_dual_goldenmem_reg_fn>("cosim_get_vec_load_dual_goldenmem_reg")());
  EXPECT_EQ(dual[0], 0x4444444433333333ull);
  EXPECT_EQ(dual[1], 0x0f0e0d0c0b0a0908ull);

  r.sym<cosim_update_vec_load_pmem_fn>("cosim_update_vec_load_pmem")();
  uint32_t now[2] = {};
  r.sym<cosim_memcpy_fn>("cosim_memcpy")(kRamBase + kData, now, sizeof now, COSIM_TO_DUT);
  EXPECT_EQ(now[0], 0x33333333u);
  EXPECT_EQ(now[1], 0x44444444u);
}

}  // namespace
