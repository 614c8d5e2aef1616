// Slow paths: misaligned splitting, device routing and the debug region,
// instruction fetch across pages and from devices, TLB refill and flush
// rules, reservations.
#include <gtest/gtest.h>

#include "mmu_fixture.h"
#include "isa_bits.h"

namespace {

// A device that remembers every access (offset, length) and answers with
// bytes counting up from its offset.
struct probe_device_t : abstract_device_t {
  // Records the device-relative offset and length, then fills byte i with the low 8 bits of addr +
  // i; a 4-byte load at offset 4 yields 04 05 06 07, which reads as 0x07060504 on a little-endian
  // host.
  bool load(reg_t addr, size_t len, uint8_t* bytes) override {
    loads.push_back({addr, len});
    for (size_t i = 0; i < len; i++) bytes[i] = uint8_t(addr + i);
    return true;
  }
  // Only the first byte is kept, so checks on last_byte use one-byte stores.
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override {
    stores.push_back({addr, len});
    last_byte = bytes[0];
    return true;
  }
  std::vector<std::pair<reg_t, size_t>> loads, stores;
  uint8_t last_byte = 0;
};

// The page at RAM_BASE + 0x1000 ends at + 0x1fff, so an 8-byte access here puts 4 bytes on that
// page and 4 on the page at RAM_BASE + 0x2000 (0x80001ffc and 0x80002000 in the trace).
constexpr reg_t PAGE_END = RAM_BASE + 0x1ffc;  // 4 bytes before a page boundary

TEST(SlowPath, MisalignedLoadSplitsAtThePageBoundary) {
  mmu_fixture_t f("rv64imac_zicsr", /*misaligned*/ true);
  const uint8_t bytes[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  memcpy(f.host(PAGE_END), bytes, 4);
  memcpy(f.host(PAGE_END + 4), bytes + 4, 4);
  uint64_t v = 0;
  // Empty flags make this a plain load, and the fixture was built with misaligned access allowed,
  // so no trap is expected, only a split into two 4-byte halves.
  f.mmu().load_slow_path(PAGE_END, 8, reinterpret_cast<uint8_t*>(&v), {});
  EXPECT_EQ(v, 0x8877665544332211u);
  auto loads = f.lines("mem_load");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0], "mem_load  addr: 0x80001ffc, data: 0x0000000044332211, len: 4");
  EXPECT_EQ(loads[1], "mem_load  addr: 0x80002000, data: 0x0000000088776655, len: 4");
  // Each part refilled the TLB for its own page.
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, PAGE_END), PAGE_END >> 12);
  // PAGE_END >> 12 and (PAGE_END + 4) >> 12 differ by one, so both tags being present shows one
  // refill per half.
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, PAGE_END + 4), (PAGE_END + 4) >> 12);
}

// Runs once with misaligned access refused and once allowed; refused, every case traps as
// misaligned (4 for loads, 6 for stores), while allowed, plain accesses complete (-1) and the
// load-reserved and the store whose last argument is true trap as access faults (5 and 7).
TEST(SlowPath, MisalignmentRules) {
  for (bool allowed : {false, true}) {
    mmu_fixture_t f("rv64imac_zicsr", allowed);
    uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    xlate_flags_t lr;
    lr.lr = true;
    reg_t tval = 0;
    EXPECT_EQ(trap_cause([&] { f.mmu().load_slow_path(RAM_BASE + 2, 4, buf, {}); }, &tval), allowed ? -1 : 4);
    EXPECT_EQ(trap_cause([&] { f.mmu().load_slow_path(RAM_BASE + 2, 4, buf, lr); }, &tval), allowed ? 5 : 4);
    // tval was last written by the load-reserved trap, and in both modes it is the original
    // misaligned address, not a split point.
    EXPECT_EQ(tval, RAM_BASE + 2);
    // RAM_BASE + 4 with length 8 is misaligned by 4.
    EXPECT_EQ(trap_cause([&] { f.mmu().store_slow_path(RAM_BASE + 4, 8, buf, {}, true, false); }),
              allowed ? -1 : 6);
    EXPECT_EQ(trap_cause([&] { f.mmu().store_slow_path(RAM_BASE + 4, 8, buf, {}, true, true); }),
              allowed ? 7 : 6);
  }
}

TEST(SlowPath, MisalignedStoreSplitsAndAFaultInThe2ndPartKeepsThe1st) {
  mmu_fixture_t f("rv64imac_zicsr", true);
  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  f.mmu().store_slow_path(PAGE_END, 8, bytes, {}, true, false);
  EXPECT_EQ(f.r32(PAGE_END), 0x04030201u);
  EXPECT_EQ(f.r32(PAGE_END + 4), 0x08070605u);
  auto stores = f.lines("mem_store");
  ASSERT_EQ(stores.size(), 2u);
  EXPECT_EQ(stores[0], "mem_store addr: 0x80001ffc, data: 0x0000000004030201, len: 4");
  EXPECT_EQ(stores[1], "mem_store addr: 0x80002000, data: 0x0000000008070605, len: 4");

  // Sv39: 0x5000 mapped writable, 0x6000 not.
  page_tables_t pt(f, 3, 9, 8, RAM_BASE + 0x10000);
  pt.map(0x5000, RAM_BASE + 0x20000, 0, V | R | W | A | D);
  f.csr_write(csr_num::satp, (reg_t(8) << 60) | ((RAM_BASE + 0x10000) >> 12));
  f.mode(PRV_S);
  reg_t tval = 0;
  // The 8 bytes cover 0x5ffc to 0x6003; the half at 0x5ffc translates, the half at 0x6000 has no
  // mapping and raises store page fault 15.
  EXPECT_EQ(trap_cause([&] { f.mmu().store_slow_path(0x5ffc, 8, bytes, {}, true, false); }, &tval), 15);
  // tval is the start of the faulting half, 0x6000, not the original address 0x5ffc.
  EXPECT_EQ(tval, 0x6000u);
  // 0x5ffc translates to RAM_BASE + 0x20000 + 0xffc, where the first half's bytes remain after the
  // fault.
  EXPECT_EQ(f.r32(RAM_BASE + 0x20ffc), 0x04030201u);

  // A probe checks translation only: unmapped faults, mapped changes nothing.
  EXPECT_EQ(trap_cause([&] { f.mmu().store_slow_path(0x6000, 4, nullptr, {}, false, true); }), 15);
  // Data is null here; the mapped probe returning without a trap while RAM_BASE + 0x20000 stays
  // zero shows nothing was read from the buffer or written.
  EXPECT_EQ(trap_cause([&] { f.mmu().store_slow_path(0x5000, 4, nullptr, {}, false, true); }), -1);
  EXPECT_EQ(f.r32(RAM_BASE + 0x20000), 0u);
}

TEST(SlowPath, DevicesOnTheBusAndTheDebugRegion) {
  mmu_fixture_t f("rv64imac_zicsr", true);
  probe_device_t dev, debug;
  // The device sees offsets relative to this base, so bus address 0x10000004 arrives as offset 4.
  f.sim.bus.add_device(0x10000000, &dev);
  // Mapped at base 0, this probe receives accesses in the debug region at 0x800 with offset equal
  // to the address.
  f.sim.bus.add_device(0, &debug);

  uint32_t v = 0;
  f.mmu().load_slow_path(0x10000004, 4, reinterpret_cast<uint8_t*>(&v), {});
  ASSERT_EQ(dev.loads.size(), 1u);
  EXPECT_EQ(dev.loads[0], std::make_pair(reg_t(4), size_t(4)));
  EXPECT_EQ(v, 0x07060504u);
  EXPECT_TRUE(f.lines("mem_load").empty());  // device loads are not traced

  // Misaligned: one byte at a time.
  f.mmu().load_slow_path(0x10000002, 4, reinterpret_cast<uint8_t*>(&v), {});
  // 0x10000002 is misaligned, so the 4 bytes arrive as four 1-byte loads (1 + 4 = 5 in total),
  // returning offsets 2 to 5, read as 0x05040302.
  EXPECT_EQ(dev.loads.size(), 5u);
  EXPECT_EQ(v, 0x05040302u);

  const uint8_t b = 0x5a;
  f.mmu().store_slow_path(0x10000010, 1, &b, {}, true, false);
  ASSERT_EQ(dev.stores.size(), 1u);
  EXPECT_EQ(dev.last_byte, 0x5a);
  EXPECT_TRUE(f.lines("mem_store").empty());  // device stores are not reported

  // The debug module's region, outside debug mode.
  reg_t tval = 0;
  // Outside debug mode an access to 0x800 becomes load access fault 5 with tval at the address,
  // and the device at base 0 is never called.
  EXPECT_EQ(trap_cause([&] { f.mmu().load_slow_path(0x800, 4, reinterpret_cast<uint8_t*>(&v), {}); }, &tval), 5);
  EXPECT_EQ(tval, 0x800u);
  EXPECT_EQ(trap_cause([&] { f.mmu().store_slow_path(0x800, 1, &b, {}, true, false); }), 7);
  EXPECT_TRUE(debug.loads.empty());
  // With debug_mode set, the same load reaches the device at base 0 and arrives as offset 0x800.
  f.st().debug_mode = true;
  f.mmu().load_slow_path(0x800, 4, reinterpret_cast<uint8_t*>(&v), {});
  ASSERT_EQ(debug.loads.size(), 1u);
  EXPECT_EQ(debug.loads[0].first, 0x800u);
}

TEST(SlowPath, RefusedDeviceAccessAndReservation) {
  mmu_fixture_t f("rv64imac_zicsr");
  rom_device_t rom(std::vector<char>(16, 0));
  f.sim.bus.add_device(0x20000000, &rom);
  uint64_t v = 0;
  // The ROM holds 16 bytes, so offset 0x10 lies past its end; the refused load becomes access
  // fault 5, and the refused store on the next line becomes 7.
  EXPECT_EQ(trap_cause([&] { f.mmu().load_slow_path(0x20000010, 8, reinterpret_cast<uint8_t*>(&v), {}); }), 5);
  EXPECT_EQ(trap_cause([&] { f.mmu().store_slow_path(0x20000000, 8, reinterpret_cast<uint8_t*>(&v), {}, true, false); }), 7);
  xlate_flags_t lr;
  lr.lr = true;
  // The ROM is not reservable; RAM is, and the reservation is its address.
  EXPECT_EQ(trap_cause([&] { f.mmu().load_slow_path(0x20000000, 8, reinterpret_cast<uint8_t*>(&v), lr); }), 5);
  // All ones means no reservation: the load-reserved that faulted on the ROM left none.
  EXPECT_EQ(f.mmu().get_reservation(), ~reg_t(0));
  f.mmu().load_slow_path(RAM_BASE + 0x40, 8, reinterpret_cast<uint8_t*>(&v), lr);
  EXPECT_EQ(f.mmu().get_reservation(), RAM_BASE + 0x40);
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, RAM_BASE + 0x40), ~reg_t(0));  // special accesses do not refill
}

TEST(Fetch, SecondHalfOnAnUnmappedPage) {
  mmu_fixture_t f("rv64imac_zicsr");
  page_tables_t pt(f, 3, 9, 8, RAM_BASE + 0x10000);
  pt.map(0x5000, RAM_BASE + 0x20000, 0, V | X | A);
  f.csr_write(csr_num::satp, (reg_t(8) << 60) | ((RAM_BASE + 0x10000) >> 12));
  f.mode(PRV_S);
  f.w32(RAM_BASE + 0x20ffc, 0x00130001);  // c.nop, then the low half of a 32-bit instruction
  icache_entry_t* e = f.mmu().lookup_icache(0x5ffc);
  // The low half is 0x0001, whose low two bits are not 11, so the entry decodes a 16-bit
  // instruction from 0x5ffc alone.
  EXPECT_EQ(e->data.insn.bits(), 0x0001u);
  EXPECT_EQ(e->tag, 0x5ffcu);
  // The entry links to the instruction cache slot for the following pc, 0x5ffc + 2.
  EXPECT_EQ(e->next, f.mmu().access_icache(0x5ffe));
  auto instr = f.lines("mem_instr");
  ASSERT_EQ(instr.size(), 1u);
  EXPECT_EQ(instr[0], "mem_instr addr: 0x80020ffc, data: 0x0000000000000001, len: 8");
  reg_t tval = 0;
  // The halfword at 0x5ffe is 0x0013, whose low bits 11 mark a 32-bit instruction, so its upper
  // half must come from 0x6000, which is unmapped; fetch page fault 12 reports the page boundary
  // as tval rather than the pc.
  EXPECT_EQ(trap_cause([&] { f.mmu().lookup_icache(0x5ffe); }, &tval), 12);
  EXPECT_EQ(tval, 0x6000u);
}

TEST(Fetch, FromADeviceTwoBytesAtATime) {
  mmu_fixture_t f("rv64imac_zicsr");
  probe_device_t dev;
  f.sim.bus.add_device(0x10000000, &dev);
  // The probe answers bytes 00 01 02 03 at offsets 0..3: low two bits 00 ->
  // compressed.  At offset 3: 03 04 | 05 06 -> a 32-bit instruction.
  icache_entry_t* e = f.mmu().lookup_icache(0x10000003);
  EXPECT_EQ(e->data.insn.bits(), 0x06050403u);
  // Two loads: the first halfword decides the length, and the second is read only because the
  // first marked a 32-bit instruction.
  ASSERT_EQ(dev.loads.size(), 2u);
  EXPECT_EQ(dev.loads[0], std::make_pair(reg_t(3), size_t(2)));
  EXPECT_EQ(dev.loads[1], std::make_pair(reg_t(5), size_t(2)));
  reg_t tval = 0;
  // A fetch from the debug region outside debug mode is instruction access fault 1.
  EXPECT_EQ(trap_cause([&] { f.mmu().lookup_icache(0x800); }, &tval), 1);  // debug region
  EXPECT_EQ(tval, 0x800u);
}

TEST(Tlb, AnIndexHoldsOnePage) {
  mmu_fixture_t f("rv64imac_zicsr");
  const reg_t a = RAM_BASE + 0x3000, b = a + 256 * 4096;  // same index
  f.mmu().load<uint32_t>(a);
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, a), a >> 12);
  f.mmu().store<uint32_t>(b, 7);
  EXPECT_EQ(f.mmu().tlb_tag(STORE, b), b >> 12);
  // The store refill for b cleared a's load tag, although the two accesses were of different
  // types.
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, a), ~reg_t(0));
  // A hit reads through the cached page.
  f.w32(b, 0x12345678);
  // The load of b hits through the page cached by the store, so it sees the value written straight
  // into host memory.
  EXPECT_EQ(f.mmu().load<uint32_t>(b), 0x12345678u);
  EXPECT_EQ(f.mmu().tlb_tag(STORE, b), b >> 12);  // same page: the store tag stays
}

TEST(Tlb, FlushesAndTheSatpWriteAfterAWalk) {
  mmu_fixture_t f("rv64imac_zicsr");
  f.mmu().load<uint32_t>(RAM_BASE);
  f.mmu().lookup_icache(RAM_BASE);
  // The instruction-cache flush leaves the data TLB entry in place; the sfence flush below clears
  // load and fetch tags and the instruction cache.
  f.mmu().flush_icache_on_fence_i();
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, RAM_BASE), RAM_BASE >> 12);
  EXPECT_EQ(f.mmu().access_icache(RAM_BASE)->tag, ~reg_t(0));
  f.mmu().lookup_icache(RAM_BASE);
  f.mmu().flush_tlb_on_sfence_vma();
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, RAM_BASE), ~reg_t(0));
  EXPECT_EQ(f.mmu().tlb_tag(FETCH, RAM_BASE), ~reg_t(0));
  EXPECT_EQ(f.mmu().access_icache(RAM_BASE)->tag, ~reg_t(0));

  // satp_changed_after_walk is set only when a walk has been seen and the flush is for satp rather
  // than vsatp; the sfence flush clears it again.
  f.mmu().flush_tlb_on_satp_update(false);
  EXPECT_FALSE(f.sim.satp_changed_after_walk);  // no walk yet
  f.sim.walk_seen = true;
  f.mmu().flush_tlb_on_satp_update(true);       // vsatp
  EXPECT_FALSE(f.sim.satp_changed_after_walk);
  f.mmu().flush_tlb_on_satp_update(false);
  EXPECT_TRUE(f.sim.satp_changed_after_walk);
  f.mmu().flush_tlb_on_sfence_vma();
  EXPECT_FALSE(f.sim.satp_changed_after_walk);
}

TEST(Tlb, MprvInMachineModeNeverCaches) {
  mmu_fixture_t f("rv64imac_zicsr");
  // Setting every MPP bit selects machine mode as the effective privilege while MPRV is set.
  f.csr_write(csr_num::mstatus,
              f.csr_read(csr_num::mstatus) | isa_bits::MSTATUS_MPRV | isa_bits::MSTATUS_MPP);
  ASSERT_TRUE(f.csr_read(csr_num::mstatus) & isa_bits::MSTATUS_MPRV);
  f.w32(RAM_BASE + 0x40, 99);
  EXPECT_EQ(f.mmu().load<uint32_t>(RAM_BASE + 0x40), 99u);
  f.mmu().store<uint32_t>(RAM_BASE + 0x40, 5);
  // tlb_tag is asked about RAM_BASE, the same page as RAM_BASE + 0x40; with MPRV set, neither
  // access left a tag.
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, RAM_BASE), ~reg_t(0));
  EXPECT_EQ(f.mmu().tlb_tag(STORE, RAM_BASE), ~reg_t(0));
}

TEST(Tlb, Rv32AddressesAreCutTo32Bits) {
  mmu_fixture_t f("rv32imac_zicsr");
  f.w32(RAM_BASE + 0x10, 0xabcd);
  // The upper 32 bits of the effective address are dropped before the access, so this reads the
  // word written at RAM_BASE + 0x10.
  EXPECT_EQ(f.mmu().load<uint32_t>(0xffffffff00000000 | (RAM_BASE + 0x10)), 0xabcdu);
}

}  // namespace

namespace {

struct counting_tracer_t : memtracer_t {
  // Claiming every range makes each load, store and fetch reach trace(), which records address,
  // size and type.
  bool interested_in_range(reg_t, reg_t, access_type) override { return true; }
  void trace(reg_t addr, size_t bytes, access_type type) override { seen.push_back({addr, bytes, type}); }
  void clean_invalidate(reg_t, size_t, bool, bool) override {}
  struct access_t {
    reg_t addr;
    size_t bytes;
    access_type type;
  };
  std::vector<access_t> seen;
};

// Registering the tracer flushes the caches, and afterwards the traced pages are not cached: three
// accesses give three records and leave every tag empty.
TEST(Tracers, SeeEveryAccessAndKeepPagesOutOfTheCaches) {
  mmu_fixture_t f("rv64imac_zicsr");
  f.mmu().load<uint32_t>(RAM_BASE + 0x40);
  counting_tracer_t t;
  f.mmu().register_memtracer(&t);
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, RAM_BASE), ~reg_t(0));  // registering flushed
  f.mmu().load<uint32_t>(RAM_BASE + 0x40);
  f.mmu().store<uint16_t>(RAM_BASE + 0x80, 1);
  f.mmu().lookup_icache(RAM_BASE);
  ASSERT_EQ(t.seen.size(), 3u);
  EXPECT_EQ(t.seen[0].addr, RAM_BASE + 0x40);
  EXPECT_EQ(t.seen[0].type, LOAD);
  // store<uint16_t> is traced as 2 bytes.
  EXPECT_EQ(t.seen[1].bytes, 2u);
  EXPECT_EQ(t.seen[1].type, STORE);
  EXPECT_EQ(t.seen[2].type, FETCH);
  EXPECT_EQ(f.mmu().tlb_tag(LOAD, RAM_BASE), ~reg_t(0));
  EXPECT_EQ(f.mmu().tlb_tag(STORE, RAM_BASE), ~reg_t(0));
  EXPECT_EQ(f.mmu().access_icache(RAM_BASE)->tag, ~reg_t(0));  // fetched again next time
}

TEST(PointerMasking, MaskedBitsAndExtension) {
  mmu_fixture_t f("rv64imac_zicsr_smnpm");
  f.csr_write(csr_num::menvcfg, f.csr_read(csr_num::menvcfg) | (reg_t(2) << 32));  // PMM: 7 bits
  ASSERT_EQ((f.csr_read(csr_num::menvcfg) >> 32) & 3, 2u);
  f.mode(PRV_S);
  // Bare translation: the masked bits read as zeros.
  EXPECT_EQ(f.mmu().generate_access_info(0xfe00000080000040, LOAD, {}).masked_vaddr, 0x0000000080000040u);
  // Fetch addresses are not masked and keep every bit.
  EXPECT_EQ(f.mmu().generate_access_info(0xfe00000080000040, FETCH, {}).masked_vaddr, 0xfe00000080000040u);
  // Paged: bit 56 is copied into them.
  f.csr_write(csr_num::satp, (reg_t(8) << 60) | ((RAM_BASE + 0x10000) >> 12));
  // 0x01ffffffffff1000 has bit 56 set, so bits 63 to 57 become ones, giving 0xffffffffffff1000.
  EXPECT_EQ(f.mmu().generate_access_info(0x01ffffffffff1000, STORE, {}).masked_vaddr, 0xffffffffffff1000u);
  // MXR turns masking off.
  f.csr_write(csr_num::mstatus, f.csr_read(csr_num::mstatus) | isa_bits::MSTATUS_MXR);
  // With MXR set, the address passes through unchanged.
  EXPECT_EQ(f.mmu().generate_access_info(0x01ffffffffff1000, LOAD, {}).masked_vaddr, 0x01ffffffffff1000u);
}

}  // namespace
