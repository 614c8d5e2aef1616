// sim_t on the REF road and the device-tree road: harts from the
// configuration or the tree, the address limits, stepping, the boot ROM.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "elf_image.h"
#include "riscv/cfg.h"
#include "riscv/dts.h"
#include "riscv/memlayout.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/sim.h"
#include "riscv/trap.h"

namespace {

// A simulator over the given configuration with its memories, built on the
// REF road unless a device-tree flag or file is given.
class sim_fixture_t {
 public:
  explicit sim_fixture_t(cfg_t c, bool dtb = false, const char* dtb_file = nullptr) : cfg(std::move(c)) {
    mems = make_mems(cfg.mem_layout);
    sim = std::make_unique<sim_t>(&cfg, false, mems, std::vector<device_factory_sargs_t>{},
                                  std::vector<std::string>{}, debug_module_config_t(), nullptr, dtb, dtb_file,
                                  false, nullptr);
  }
  ~sim_fixture_t() {
    sim.reset();
    for (auto& [base, mem] : mems) delete mem;
  }
  // Makes reset() reachable: htif_t declares it protected.
  struct opener_t : sim_t {
    static void do_reset(sim_t& s) {
      void (sim_t::*reset_fn)() = &opener_t::reset;
      (s.*reset_fn)();
    }
    static void do_idle(sim_t& s) {
      void (sim_t::*idle_fn)() = &opener_t::idle;
      (s.*idle_fn)();
    }
  };

  cfg_t cfg;
  std::vector<std::pair<reg_t, abstract_mem_t*>> mems;
  std::unique_ptr<sim_t> sim;
};

cfg_t ref_like_cfg(std::vector<uint64_t> hartids = {0}, reg_t ram = 0x100000) {
  cfg_t c;
  c.isa = "rv64imaczicsr_zifencei";
  c.pmpregions = 0;
  c.num_triggers = 0;
  c.mem_layout = {mem_cfg_t(0x80000000, ram)};
  c.hartids = std::move(hartids);
  return c;
}

TEST(SimRefRoad, HartsFromTheConfiguration) {
  sim_fixture_t f(ref_like_cfg({0}));
  ASSERT_EQ(f.sim->nprocs(), 1u);
  EXPECT_EQ(f.sim->get_harts().at(0), f.sim->get_core(0));
  EXPECT_EQ(f.sim->get_core(0)->get_max_xlen(), 64u);
  EXPECT_TRUE(f.sim->get_devices().empty());
  EXPECT_TRUE(f.sim->get_dts().empty());

  sim_fixture_t g(ref_like_cfg({3, 3}));
  ASSERT_EQ(g.sim->nprocs(), 2u) << "a repeated id makes two harts";
  EXPECT_EQ(g.sim->get_harts().size(), 1u);
  EXPECT_EQ(g.sim->get_harts().at(3), g.sim->get_core(1)) << "the map holds the later one";
  EXPECT_EQ(g.sim->get_core(0)->get_id(), 3u);

  cfg_t rv32 = ref_like_cfg({0, 1});
  rv32.isa = "rv32imac";
  sim_fixture_t h(rv32);
  ASSERT_EQ(h.sim->nprocs(), 2u);
  EXPECT_EQ(h.sim->get_core(1)->get_max_xlen(), 32u);
  EXPECT_EQ(h.sim->get_core(1)->get_id(), 1u);
}

TEST(SimRefRoad, AddressLimits) {
  cfg_t c = ref_like_cfg();
  c.mem_layout = {mem_cfg_t(0x80000000, 0x100000), mem_cfg_t(0x100000000, 0x1000)};
  sim_fixture_t f(c);
  EXPECT_NE(f.sim->addr_to_mem(0x80000000), nullptr);
  EXPECT_NE(f.sim->addr_to_mem(0x800fffff), nullptr);
  EXPECT_EQ(f.sim->addr_to_mem(0x80100000), nullptr) << "one past the RAM";
  EXPECT_EQ(f.sim->addr_to_mem(0x100000000), nullptr) << "mapped, but at 2^32";
  EXPECT_EQ(f.sim->addr_to_mem(0x7fffffff), nullptr);
  // A pointer into the page: consecutive bytes within one page.
  EXPECT_EQ(f.sim->addr_to_mem(0x80000010), f.sim->addr_to_mem(0x80000000) + 0x10);

  auto rom = std::make_shared<rom_device_t>(std::vector<char>{1, 2, 3, 4, 5, 6, 7, 8});
  f.sim->add_device(0xfffffff8, rom);
  uint8_t buf[8] = {};
  EXPECT_TRUE(f.sim->mmio_load(0xfffffffc, 4, buf));
  EXPECT_EQ(buf[0], 5);
  EXPECT_FALSE(f.sim->mmio_load(0xfffffffd, 4, buf)) << "last byte at 2^32";
  EXPECT_FALSE(f.sim->mmio_load(~reg_t(0) - 1, 4, buf)) << "wraps";
  EXPECT_FALSE(f.sim->mmio_store(0xfffffffd, 4, buf));
  EXPECT_EQ(f.sim->addr_to_mem(0xfffffff8), nullptr) << "a device is not memory";
}

// Pages made so far in all memories of f.
size_t pages_made(const sim_fixture_t& f) {
  size_t n = 0;
  for (const auto& [base, mem] : f.mems) n += dynamic_cast<const mem_t&>(*mem).page_count();
  return n;
}

TEST(SimRefRoad, RamExtentAndProbeComeFromTheBusAlone) {
  cfg_t c = ref_like_cfg();
  c.mem_layout = {mem_cfg_t(0x80000000, 0x10000), mem_cfg_t(0x80010000, 0x1000),
                  mem_cfg_t(0x90000000, 0x10000), mem_cfg_t(0xffff0000, 0x20000)};
  sim_fixture_t f(c);
  // A device inside the third memory takes the addresses from its base on.
  f.sim->add_device(0x90008000, std::make_shared<rom_device_t>(std::vector<char>(8)));

  struct extent_row {
    reg_t addr, extent;
    const char* what;
  } extents[] = {
      {0x80000000, 0x11000, "across two adjacent memories"},
      {0x8000fff8, 0x1008, "the last doubleword of one memory and the next memory"},
      {0x80010ff8, 8, "the last doubleword"},
      {0x80011000, 0, "past the end"},
      {0x7ffff000, 0, "below the memory: the debug module's range"},
      {0x90000000, 0x8000, "up to the device"},
      {0x90008000, 0, "the device"},
      {0xffff0000, 0x10000, "up to 2^32"},
      {0x100000000, 0, "at 2^32"},
  };
  for (const extent_row& r : extents) EXPECT_EQ(f.sim->ram_extent(r.addr), r.extent) << r.what;

  struct probe_row {
    reg_t addr, len, plain;
    bool absent;
    const char* what;
  } probes[] = {
      {0x80000000, 0x11000, 0x11000, false, "exactly the memories"},
      {0x80000000, 0x100000000, 0x11000, true, "past the end of a memory"},
      {0x90000000, 0x10000, 0x8000, false, "a device: not known without an access"},
      {0x7ffff000, 0x2000, 0, false, "the debug module"},
      {0xffff0000, 0x20000, 0x10000, true, "2^32 and above"},
  };
  for (const probe_row& r : probes) {
    const chunk_probe_t p = f.sim->probe(r.addr, r.len);
    EXPECT_EQ(p.plain, r.plain) << r.what;
    EXPECT_EQ(p.absent, r.absent) << r.what;
  }
  EXPECT_EQ(pages_made(f), 0u) << "answered without making a page";

  // The answers agree with addr_to_mem at the edges.
  for (const extent_row& r : extents) {
    if (r.extent) {
      EXPECT_NE(f.sim->addr_to_mem(r.addr + r.extent - 1), nullptr) << r.what;
    }
    EXPECT_EQ(f.sim->addr_to_mem(r.addr + r.extent), nullptr) << r.what;
  }
}

TEST(SimRefRoad, ProgramBoundToFaultIsRefusedBeforeAnyPageIsMade) {
  // 1 MiB of RAM at 0x80000000: the first doubleword past it is 0x80100000.
  struct row {
    uint64_t paddr, filesz, memsz;
    const char* what;
  } rows[] = {
      {0x800ff000, 0x10, 0x2000, "file bytes inside, zero fill across the end"},
      {0x80000000, 4, 0x100000000, "4 GiB of zero fill"},
  };
  for (const row& r : rows) {
    sim_fixture_t f(ref_like_cfg());
    const std::vector<uint8_t> elf = elf_of({{r.paddr, r.filesz, r.memsz}});
    reg_t entry;
    try {
      load_elf_image(elf.data(), elf.size(), &f.sim->memif(), &entry, 0);
      ADD_FAILURE() << r.what << ": loaded";
    } catch (const mem_trap_t& t) {
      EXPECT_EQ(t.get_tval(), 0x80100000u) << r.what;
    }
    EXPECT_EQ(pages_made(f), 0u) << r.what << ": nothing written";
  }

  // Up to the last byte of RAM the segment loads.
  sim_fixture_t f(ref_like_cfg());
  const std::vector<uint8_t> elf = elf_of({{0x800ff000, 0x10, 0x1000}});
  reg_t entry;
  load_elf_image(elf.data(), elf.size(), &f.sim->memif(), &entry, 0);
  uint64_t v = 0;
  f.sim->read_chunk(0x800ff008, 8, &v);
  EXPECT_EQ(v, 0xa0a0a0a0a0a0a0a0u);
  f.sim->read_chunk(0x800ffff8, 8, &v);
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(pages_made(f), 1u);
}

TEST(SimRefRoad, StepRunsTheHartAndChunksGoThroughTheTrace) {
  sim_fixture_t f(ref_like_cfg());
  processor_t* p = f.sim->get_core(0);
  // addi a0, a0, 1 (0x00150513) four times at 0x80000000.
  for (int i = 0; i < 4; i++) f.sim->write_chunk(0x80000000 + 8 * i, 8, "\x13\x05\x15\x00\x13\x05\x15\x00");
  // Loading is the host's doing, not a guest store.
  EXPECT_TRUE(f.sim->store_trace.empty());
  EXPECT_TRUE(f.sim->fetch_tracker.empty());
  EXPECT_TRUE(f.sim->ptw_tracker.empty());
  EXPECT_FALSE(f.sim->host_write);
  p->get_state()->pc = 0x80000000;
  f.sim->step(0);
  EXPECT_EQ(p->get_state()->pc, 0x80000000u);
  f.sim->step(5);
  EXPECT_EQ(p->get_state()->pc, 0x80000014u);
  EXPECT_EQ(p->get_state()->xpr[10], 5u);
  EXPECT_EQ(f.sim->current_hart_index(), 0u);

  uint64_t v = 0;
  f.sim->read_chunk(0x80000008, 8, &v);
  EXPECT_EQ(v, 0x0015051300150513u);
}

#ifdef TRACKER_PROGRAM
// tracker.S on the hart of a REF-like top: after the guest has stored to far
// more pages than the trackers keep one by one, fetches from code it never
// stored to still meet nothing; a store into code that is then fetched is
// seen; fence.i empties the fetch tracker and the new code runs.
TEST(SimRefRoad, StoresIntoCodeAreSeenAfterALargeFootprint) {
  constexpr reg_t RAM = 0x80000000;
  constexpr reg_t SWEEP = RAM, PATCH = RAM + 0x100, PATCH_FENCED = RAM + 0x200, SLOT = RAM + 0x300;
  constexpr reg_t DONE = 0x40;  // spin of an entry, past its start
  sim_fixture_t f(ref_like_cfg({0}, 0x1000000));
  std::ifstream in(TRACKER_PROGRAM, std::ios::binary);
  std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), SLOT - RAM);
  image.resize((image.size() + 7) / 8 * 8);
  for (size_t i = 0; i < image.size(); i += 8) f.sim->write_chunk(RAM + i, 8, image.data() + i);
  ASSERT_TRUE(f.sim->fetch_tracker.empty());

  processor_t* p = f.sim->get_core(0);
  state_t* st = p->get_state();
  // Runs from entry with the registers given until the spin at stop.
  auto run = [&](reg_t entry, reg_t stop, std::initializer_list<std::pair<int, reg_t>> regs) {
    st->pc = entry;
    for (auto [r, v] : regs) st->xpr[r] = v;
    for (int i = 0; i < 100000 && st->pc != stop; i++) f.sim->step(1);
    ASSERT_EQ(st->pc, stop);
  };

  // 2 MiB past the code, one store in each of 3000 pages.
  const reg_t data = RAM + 0x200000;
  run(SWEEP, SWEEP + DONE, {{10, data}, {11, data + 3000 * 4096}});
  EXPECT_FALSE(f.sim->fetch_tracker.empty());
  EXPECT_FALSE(f.sim->fetch_tracker.hit) << "no fetch met a stored doubleword";
  run(SLOT, SWEEP + DONE, {{12, SWEEP + DONE}});
  EXPECT_EQ(st->xpr[10], 1u);
  EXPECT_FALSE(f.sim->fetch_tracker.hit);

  // li a0, 2 over the slot, without fence.i.  The slot may still sit in the
  // instruction cache; once that is emptied (the trackers are not), the
  // next fetch reads the stored bytes, and the fetch tracker sees it.
  const reg_t li_a0_2 = 0x00200513, li_a0_3 = 0x00300513;
  run(PATCH, PATCH + DONE, {{11, SLOT}, {12, PATCH + DONE}, {13, li_a0_2}});
  p->get_mmu()->flush_icache();
  run(SLOT, SWEEP + DONE, {{12, SWEEP + DONE}});
  EXPECT_EQ(st->xpr[10], 2u);
  EXPECT_TRUE(f.sim->fetch_tracker.hit) << "the fetch read a doubleword stored since fence.i";

  // With fence.i between the store and the jump: the new code runs and the
  // fetch tracker, emptied by fence.i, meets nothing.
  f.sim->fetch_tracker.hit = false;
  run(PATCH_FENCED, PATCH_FENCED + DONE, {{11, SLOT}, {12, PATCH_FENCED + DONE}, {13, li_a0_3}});
  EXPECT_EQ(st->xpr[10], 3u);
  EXPECT_FALSE(f.sim->fetch_tracker.hit);
  EXPECT_TRUE(f.sim->fetch_tracker.empty());
}
#endif

// Counts the ticks it is given.
struct tick_counter_t : abstract_device_t {
  bool load(reg_t, size_t, uint8_t*) override { return false; }
  bool store(reg_t, size_t, const uint8_t*) override { return false; }
  void tick(reg_t n) override { ticks.push_back(n); }
  std::vector<reg_t> ticks;
};

TEST(SimStandaloneRoad, IdleRunsABoundedSliceThenTicks) {
  sim_fixture_t f(ref_like_cfg({0, 1}));
  auto counter = std::make_shared<tick_counter_t>();
  f.sim->add_device(0x20000000, counter);
  // addi a0, a0, 1; j -4 at 0x80000000, on both harts.
  f.sim->write_chunk(0x80000000, 8, "\x13\x05\x15\x00\x6f\xf0\xdf\xff");
  for (size_t i = 0; i < 2; i++) f.sim->get_core(i)->get_state()->pc = 0x80000000;

  sim_fixture_t::opener_t::do_idle(*f.sim);
  EXPECT_EQ(f.sim->get_core(0)->get_state()->xpr[10], sim_t::IDLE_SLICE / 2) << "one slice, then back";
  EXPECT_EQ(f.sim->get_core(1)->get_state()->xpr[10], 0u);
  EXPECT_EQ(f.sim->current_hart_index(), 1u);
  EXPECT_TRUE(counter->ticks.empty()) << "devices tick after the last hart";

  sim_fixture_t::opener_t::do_idle(*f.sim);
  EXPECT_EQ(f.sim->get_core(1)->get_state()->xpr[10], sim_t::IDLE_SLICE / 2);
  EXPECT_EQ(f.sim->current_hart_index(), 0u);
  EXPECT_EQ(counter->ticks, (std::vector<reg_t>{sim_t::IDLE_SLICE / 100}));

  // step() keeps to the current hart: the slice of the REF is unbounded.
  EXPECT_EQ(sim_t::INTERLEAVE, ~size_t(0));
  f.sim->step(20000);
  EXPECT_EQ(f.sim->get_core(0)->get_state()->xpr[10], sim_t::IDLE_SLICE / 2 + 10000);
  EXPECT_EQ(f.sim->current_hart_index(), 0u);
}

TEST(SimRefRoadDeathTest, ChunksAreEightBytes) {
  sim_fixture_t f(ref_like_cfg());
  uint32_t v = 0;
  EXPECT_DEATH(f.sim->read_chunk(0x80000000, 4, &v), "len == 8");
}

TEST(SimRefRoad, ResetWithoutDeviceTreeMapsNothing) {
  sim_fixture_t f(ref_like_cfg());
  sim_fixture_t::opener_t::do_reset(*f.sim);
  EXPECT_TRUE(f.sim->get_devices().empty());
  uint8_t b[4];
  EXPECT_FALSE(f.sim->mmio_load(0x1000, 4, b));
}

TEST(SimRefRoad, LogFileThatCannotBeOpened) {
  try {
    log_file_t l("/nonexistent-dir/log");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Failed to open log file at `/nonexistent-dir/log': No such file or directory");
  }
  log_file_t none(nullptr);
  EXPECT_EQ(none.get(), stderr);
}

TEST(SimDeviceTreeRoad, GeneratedTreeBootRomAndDevices) {
  cfg_t c = ref_like_cfg({0});
  sim_fixture_t f(c, true);
  ASSERT_EQ(f.sim->nprocs(), 1u);
  EXPECT_NE(f.sim->get_clint(), nullptr);
  EXPECT_NE(f.sim->get_intctrl(), nullptr);
  EXPECT_EQ(f.sim->get_devices().size(), 3u) << "CLINT, PLIC and UART";
  EXPECT_NE(f.sim->get_dts().find("riscv,isa"), std::string::npos);

  sim_fixture_t::opener_t::do_reset(*f.sim);
  // The boot ROM of a 64-bit hart with entry 0x80000000, as words.
  const uint32_t want[8] = {0x00000297, 0x02028593, 0xf1402573, 0x0182b283,
                            0x00028067, 0x00000000, 0x80000000, 0x00000000};
  for (int i = 0; i < 8; i++) {
    uint32_t w = 0;
    ASSERT_TRUE(f.sim->mmio_load(0x1000 + 4 * i, 4, reinterpret_cast<uint8_t*>(&w)));
    EXPECT_EQ(w, want[i]) << "word " << i;
  }
  std::string blob(f.sim->get_dtb().size(), '\0');
  ASSERT_TRUE(f.sim->mmio_load(0x1020, blob.size(), reinterpret_cast<uint8_t*>(blob.data())));
  EXPECT_EQ(blob, f.sim->get_dtb());
}

// A tree with two cpus given as a blob file: the harts, their translation
// modes and no platform devices.
TEST(SimDeviceTreeRoad, HartsFromABlobFile) {
  const std::string dts =
      "/dts-v1/;\n/ {\n  #address-cells = <2>;\n  #size-cells = <2>;\n"
      "  cpus {\n    #address-cells = <1>;\n    #size-cells = <0>;\n"
      "    cpu@0 { device_type = \"cpu\"; reg = <0>; riscv,isa = \"rv64imac\"; mmu-type = \"riscv,sv39\"; };\n"
      "    cpu@1 { device_type = \"cpu\"; reg = <1>; riscv,isa = \"rv32imac\"; };\n"
      "  };\n};\n";
  const std::string path = testing::TempDir() + "/two-harts-" + std::to_string(getpid()) + ".dtb";
  {
    std::ofstream out(path, std::ios::binary);
    out << dts_to_dtb(dts);
  }
  sim_fixture_t f(ref_like_cfg(), true, path.c_str());
  ASSERT_EQ(f.sim->nprocs(), 2u);
  EXPECT_TRUE(f.sim->get_core(0)->supports_impl(IMPL_MMU_SV39));
  EXPECT_FALSE(f.sim->get_core(0)->supports_impl(IMPL_MMU_SV48));
  EXPECT_FALSE(f.sim->get_core(1)->supports_impl(IMPL_MMU)) << "no mmu-type: no translation";
  EXPECT_EQ(f.sim->get_core(1)->get_max_xlen(), 32u);
  EXPECT_TRUE(f.sim->get_devices().empty());
}

TEST(SimDeviceTreeRoadDeathTest, UnreadableBlobs) {
  EXPECT_EXIT(sim_fixture_t(ref_like_cfg(), true, "/nonexistent.dtb"), testing::ExitedWithCode(255),
              "can't find dtb file: /nonexistent.dtb");
  const std::string path = testing::TempDir() + "/garbage-" + std::to_string(getpid()) + ".dtb";
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(64, 'x');
  }
  EXPECT_EXIT(sim_fixture_t(ref_like_cfg(), true, path.c_str()), testing::ExitedWithCode(255),
              "Failed to read DTB from `" + path + "': ");
}

}  // namespace
