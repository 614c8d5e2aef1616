// The bus, sparse RAM, ROM and the device registry.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

#include "riscv/devices.h"

namespace {

// A device that records the offsets it is asked for.
struct probe_device_t : abstract_device_t {
  // Records the offset the bus passed and fills every requested byte with tag, so a loaded value
  // shows which device served the access.
  bool load(reg_t addr, size_t len, uint8_t* bytes) override {
    last = addr;
    memset(bytes, tag, len);
    return true;
  }
  // Only the offset is recorded; the stored bytes are ignored.
  bool store(reg_t addr, size_t, const uint8_t*) override {
    last = addr;
    return true;
  }
  explicit probe_device_t(uint8_t tag) : tag(tag) {}
  uint8_t tag;
  // All ones until the first access, so an untouched probe can be told apart from one asked for
  // offset 0.
  reg_t last = ~reg_t(0);
};

// The bus picks the device with the greatest base at or below the address and passes the address
// minus that base: 0x7fffffff reaches low as offset 0x7fffffff, and 0x80000000 reaches high as
// offset 0.
TEST(Bus, SelectsGreatestBaseAtOrBelowAndPassesOffset) {
  bus_t bus;
  probe_device_t low(1), high(2);
  bus.add_device(0, &low);
  bus.add_device(0x80000000, &high);
  uint8_t b = 0;
  ASSERT_TRUE(bus.load(0x7fffffff, 1, &b));
  EXPECT_EQ(b, 1);
  EXPECT_EQ(low.last, 0x7fffffffu);
  ASSERT_TRUE(bus.store(0x80000000, 1, &b));
  EXPECT_EQ(high.last, 0u);
  // Far beyond the last device: still that device, with a large offset.
  ASSERT_TRUE(bus.load(0xffffffff00000000, 1, &b));
  // A device has no upper bound on the bus: 0xffffffff00000000 - 0x80000000 gives offset
  // 0xfffffffe80000000 to high.
  EXPECT_EQ(high.last, 0xffffffff00000000 - 0x80000000);
  // find_device reports the chosen base alongside the device, here 0x80000000 for an address 0x10
  // above it.
  EXPECT_EQ(bus.find_device(0x80000010), std::make_pair(reg_t(0x80000000), (abstract_device_t*)&high));
}

// With no base at or below the address, load and store return false and find_device gives base 0
// with a null device.
TEST(Bus, NothingBelowTheLowestBase) {
  bus_t bus;
  uint8_t b = 0;
  EXPECT_FALSE(bus.load(0, 1, &b));  // empty bus
  probe_device_t dev(1);
  bus.add_device(0x1000, &dev);
  EXPECT_FALSE(bus.load(0xfff, 1, &b));
  EXPECT_FALSE(bus.store(0xfff, 1, &b));
  EXPECT_EQ(bus.find_device(0xfff), std::make_pair(reg_t(0), (abstract_device_t*)nullptr));
}

TEST(Bus, SecondDeviceAtABaseReplacesTheFirst) {
  bus_t bus;
  probe_device_t a(1), b(2);
  bus.add_device(0x2000, &a);
  bus.add_device(0x2000, &b);
  uint8_t v = 0;
  ASSERT_TRUE(bus.load(0x2004, 1, &v));
  EXPECT_EQ(v, 2);
}

// ADD_FAILURE runs only if construction of a bad size does not throw; 0, 4097 and 100 must all
// throw the same message.
TEST(Memory, SizeMustBeAPositiveMultipleOfAPage) {
  for (reg_t bad : {reg_t(0), reg_t(4097), reg_t(100)}) {
    try {
      mem_t m(bad);
      ADD_FAILURE() << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "memory size must be a positive multiple of 4 KiB");
    }
  }
  mem_t ok(4096);
  EXPECT_EQ(ok.size(), 4096u);
}

// The bytes are read before and after the refused store, so the test shows that a store crossing
// the end writes nothing, not even its in-range byte.
TEST(Memory, BoundsAndWrapAround) {
  mem_t m(8192);
  const uint8_t two[2] = {0xaa, 0xbb};
  EXPECT_TRUE(m.store(8190, 2, two));
  uint8_t before[2];
  ASSERT_TRUE(m.load(8190, 2, before));
  EXPECT_FALSE(m.store(8191, 2, two));  // one byte past the end
  uint8_t after[2];
  ASSERT_TRUE(m.load(8190, 2, after));
  EXPECT_EQ(0, memcmp(before, after, 2));
  uint8_t b;
  // addr + len wraps past 2^64: refused, not served from a small offset.
  EXPECT_FALSE(m.load(~reg_t(0), 2, &b));
  // ~0 - 7 + 16 wraps to 8, which is inside the memory, yet the access is refused.
  EXPECT_FALSE(m.load(~reg_t(0) - 7, 16, &b));
  // The end itself is a valid position for an empty access; one past it is not.
  EXPECT_TRUE(m.load(8192, 0, &b));   // empty access at the end
  EXPECT_FALSE(m.load(8193, 0, &b));  // beyond the end
}

// 8 bytes at 4092 cross the page boundary at 4096: bytes 1..4 land in the first page and 5..8 in
// the second, creating both.
TEST(Memory, AccessesSpanPagesAndCreateThemOnFirstTouch) {
  mem_t m(8192);
  EXPECT_EQ(m.page_count(), 0u);
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(m.store(4092, 8, bytes));
  EXPECT_EQ(m.page_count(), 2u);
  uint8_t back[8] = {};
  ASSERT_TRUE(m.load(4092, 8, back));
  EXPECT_EQ(0, memcmp(bytes, back, 8));
  EXPECT_EQ(*m.contents(4096), 5);  // the second page holds the high half

  // A load from an untouched page returns zeros and still creates the page.
  mem_t fresh(8192);
  uint8_t z[4] = {9, 9, 9, 9};
  ASSERT_TRUE(fresh.load(100, 4, z));
  EXPECT_EQ(z[0] | z[1] | z[2] | z[3], 0);
  EXPECT_EQ(fresh.page_count(), 1u);
}

// Absent pages are written as zeros without being created; only the stored page counts.
TEST(Memory, DumpWritesEveryByteAndCreatesNoPage) {
  mem_t m(3 * 4096);
  std::ostringstream empty;
  m.dump(empty);
  EXPECT_EQ(empty.str(), std::string(3 * 4096, '\0'));
  EXPECT_EQ(m.page_count(), 0u);

  const uint8_t v = 0x5a;
  ASSERT_TRUE(m.store(2 * 4096 + 7, 1, &v));
  std::ostringstream out;
  m.dump(out);
  std::string expect(3 * 4096, '\0');
  expect[2 * 4096 + 7] = 0x5a;
  EXPECT_EQ(out.str(), expect);
  EXPECT_EQ(m.page_count(), 1u);
}

// The image is 12 bytes: 8 + 4 fits exactly, 9 + 4 runs one byte past the end.
TEST(Rom, LoadsInsideTheImageOnlyAndNeverStores) {
  rom_device_t rom(std::vector<char>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  uint8_t b[4];
  ASSERT_TRUE(rom.load(8, 4, b));
  EXPECT_EQ(b[0], 8);
  EXPECT_EQ(b[3], 11);
  EXPECT_FALSE(rom.load(9, 4, b));
  EXPECT_FALSE(rom.load(~reg_t(0), 2, b));
  EXPECT_FALSE(rom.store(0, 1, b));
  EXPECT_FALSE(rom.store(8, 4, b));
  EXPECT_EQ(rom.contents()[0], 0);
}

// Builds nothing; only its address is used as the value registered under a name.
struct null_factory_t : device_factory_t {
  abstract_device_t* parse_from_fdt(const void*, const sim_t*, reg_t*, const std::vector<std::string>&) const override {
    return nullptr;
  }
  std::string generate_dts(const sim_t*, const std::vector<std::string>&) const override { return ""; }
};

// The registry is the process's own: each run of the case starts and ends
// without its test name in it.
struct Registry : ::testing::Test {
  // The map outlives each test, so both ends clear the name and a run never sees one left from
  // before.
  void SetUp() override { mmio_device_map().erase("test-dev"); }
  void TearDown() override { mmio_device_map().erase("test-dev"); }
};

TEST_F(Registry, NamesAreRegisteredOnce) {
  static null_factory_t first, second;
  register_mmio_device_factory("test-dev", &first);
  EXPECT_EQ(mmio_device_map().at("test-dev"), &first);
  // A second registration under a taken name throws and leaves the first factory in place.
  try {
    register_mmio_device_factory("test-dev", &second);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Plugin \"test-dev\" already registered");
  }
  EXPECT_EQ(mmio_device_map().at("test-dev"), &first);
}

}  // namespace
