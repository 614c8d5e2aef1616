// Byte ranges and typed values over chunk transfers.
#include <gtest/gtest.h>

#include <random>

#include "fake_target.h"
#include "frontend/memif.h"
#include "riscv/trap.h"

namespace {

using calls_t = std::vector<chunk_call>;

// Each row lists the chunk calls expected, in order, with the default 8-byte chunks. For a write
// of 21 bytes at 0x1004 (last byte 0x1018), the head chunk 0x1000 and the tail chunk 0x1018 are
// only partly covered, so each is read and then written. The whole chunks 0x1008 and 0x1010 come
// last and are only written. A write of 20 ends inside whole chunk 0x1010, so it has no tail.
TEST(Memif, PartialChunksAreReadModifyWritten) {
  struct row {
    const char* what;
    char dir;
    addr_t addr;
    size_t len;
    calls_t expected;
  };
  const row rows[] = {
      {"read 3 inside one chunk", 'r', 0x1005, 3, {{'r', 0x1000, 8}}},
      {"write 3 inside one chunk", 'w', 0x1005, 3, {{'r', 0x1000, 8}, {'w', 0x1000, 8}}},
      {"write 20, head and middle", 'w', 0x1004, 20,
       {{'r', 0x1000, 8}, {'w', 0x1000, 8}, {'w', 0x1008, 8}, {'w', 0x1010, 8}}},
      {"write 21, head, tail, middle", 'w', 0x1004, 21,
       {{'r', 0x1000, 8}, {'w', 0x1000, 8}, {'r', 0x1018, 8}, {'w', 0x1018, 8},
        {'w', 0x1008, 8}, {'w', 0x1010, 8}}},
      {"read 21, head, tail, middle", 'r', 0x1004, 21,
       {{'r', 0x1000, 8}, {'r', 0x1018, 8}, {'r', 0x1008, 8}, {'r', 0x1010, 8}}},
      {"read of length 0", 'r', 0x1003, 0, {}},
      {"write of length 0", 'w', 0x1003, 0, {}},
  };
  for (const row& r : rows) {
    fake_memory_t mem;
    // Each byte holds the low byte of its own address, so a wrong offset or a clobbered neighbour
    // is visible.
    for (addr_t a = 0x1000; a < 0x1020; a++) mem.bytes[a] = static_cast<uint8_t>(a);
    memif_t memif(&mem);
    // The extra byte keeps the buffer non-empty, so data() points at storage even when len is 0;
    // writes store 0xee.
    std::vector<uint8_t> buf(r.len + 1, 0xee);
    if (r.dir == 'r') {
      memif.read(r.addr, r.len, buf.data());
      for (size_t i = 0; i < r.len; i++) EXPECT_EQ(buf[i], static_cast<uint8_t>(r.addr + i)) << r.what;
    } else {
      memif.write(r.addr, r.len, buf.data());
      for (addr_t a = 0x1000; a < 0x1020; a++) {
        // Bytes inside the range must read 0xee and every other byte keeps its pattern, which
        // proves the read-modify-write of head and tail chunks preserves neighbours.
        bool inside = a >= r.addr && a < r.addr + r.len;
        EXPECT_EQ(mem.get(a), inside ? 0xee : static_cast<uint8_t>(a)) << r.what << " at " << a;
      }
    }
    EXPECT_EQ(mem.calls, r.expected) << r.what;
  }
}

TEST(Memif, AllZeroMiddleIsCleared) {
  fake_memory_t mem;
  memif_t memif(&mem);
  // Sixteen zero bytes over whole chunks become one clear call instead of reads or writes.
  uint8_t zeros[16] = {};
  memif.write(0x2000, 16, zeros);
  EXPECT_EQ(mem.calls, (calls_t{{'c', 0x2000, 16}}));
}

TEST(Memif, TypedAccessorsCheckAlignment) {
  fake_memory_t mem;
  memif_t memif(&mem);
  mem.put64(0x3000, 0x8877665544332211ull);
  // 0x3002 is not a multiple of 4; this and the next two misaligned accesses must throw before any
  // chunk call.
  try {
    memif.read_uint32(0x3002);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "misaligned address");
  }
  EXPECT_THROW(memif.write_uint16(0x3001, target_endian<uint16_t>::zero), std::runtime_error);
  EXPECT_THROW(memif.read_int64(0x3004), std::runtime_error);
  EXPECT_TRUE(mem.calls.empty());
  EXPECT_EQ(memif.read_uint8(0x3003).raw_value(), 0x44);
  // put64 stored the bytes little-endian, so 0x3004..0x3007 hold 55 66 77 88, giving 0x88776655.
  EXPECT_EQ(from_target(memif.read_uint32(0x3004), endianness_little), 0x88776655u);
  EXPECT_EQ(from_target(memif.read_int16(0x3006), endianness_little), static_cast<int16_t>(0x8877));
  EXPECT_EQ(from_target(memif.read_uint64(0x3000), endianness_big), 0x1122334455667788ull);
  // A big-endian value puts its most significant byte, 0xa1, at the lowest address.
  memif.write_uint32(0x3000, to_target<uint32_t>(0xa1b2c3d4, endianness_big));
  EXPECT_EQ(mem.get(0x3000), 0xa1);
  EXPECT_EQ(mem.get(0x3003), 0xd4);
}

TEST(Memif, RangeWrappingTheAddressSpaceFaults) {
  fake_memory_t mem;
  memif_t memif(&mem);
  uint8_t buf[16] = {1};
  try {
    // 0xfffffffffffffffc + 8 wraps past 2^64; the fault carries the start address.
    memif.read(0xfffffffffffffffcull, 8, buf);
    FAIL() << "no fault";
  } catch (const trap_load_access_fault& t) {
    EXPECT_EQ(t.get_tval(), 0xfffffffffffffffcull);
  }
  try {
    memif.write(0xfffffffffffffff8ull, 16, buf);
    FAIL() << "no fault";
  } catch (const trap_store_access_fault& t) {
    EXPECT_EQ(t.get_tval(), 0xfffffffffffffff8ull);
  }
  EXPECT_TRUE(mem.calls.empty());
  // The last eight bytes of the address space are a valid range.
  memif.write(0xfffffffffffffff8ull, 8, buf);
  memif.read(0xfffffffffffffff8ull, 8, buf);
  EXPECT_EQ(buf[0], 1);
}

// Random ranges against a byte model, with an alignment of 4 and chunks of
// up to 16 bytes; the fake checks every chunk call against the contract.
TEST(Memif, RandomRangesMatchAByteModel) {
  // A fixed seed makes every run replay the same sequence.
  std::mt19937_64 rng(7);
  fake_memory_t mem(4, 16);
  memif_t memif(&mem);
  std::vector<uint8_t> model(256);
  for (int round = 0; round < 2000; round++) {
    // addr is below 200 and len below 56, so every range stays within the 256-byte model.
    addr_t addr = rng() % 200;
    size_t len = rng() % 56;
    std::vector<uint8_t> buf(len);
    if (rng() & 1) {
      // About a quarter of the writes are all zeros, to exercise the clear path.
      bool zero = (rng() % 4) == 0;
      for (auto& b : buf) b = zero ? 0 : static_cast<uint8_t>(rng());
      memif.write(addr, len, buf.data());
      std::copy(buf.begin(), buf.end(), model.begin() + addr);
    } else {
      memif.read(addr, len, buf.data());
      ASSERT_TRUE(std::equal(buf.begin(), buf.end(), model.begin() + addr)) << addr << "+" << len;
    }
  }
  // A final sweep checks that the fake's bytes match the model everywhere, including bytes no read
  // touched.
  for (addr_t a = 0; a < 256; a++) ASSERT_EQ(mem.get(a), model[a]) << a;
}

}  // namespace
