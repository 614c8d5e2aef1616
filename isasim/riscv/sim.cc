/*
 * Builds and runs the simulated machine. The constructor maps the given memories and the debug
 * module on the bus, then makes harts from the configuration's hart ids or, on the device-tree
 * road, from a generated or loaded blob whose /cpus node and device factories it parses. step()
 * and idle() run the harts in turns through end_slice, which ticks every kept device after the
 * last hart's turn. Physical addresses resolve through the bus below ADDRESS_LIMIT; host-target
 * accesses go through the debug MMU in 8-byte chunks. On the device-tree road each reset() maps a
 * fresh boot ROM carrying the blob.
 */
#include "riscv/sim.h"

#include <libfdt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

#include "riscv/check.h"
#include "riscv/dts.h"
#include "riscv/mmu.h"
#include "riscv/platform.h"
#include "riscv/processor.h"
#include "riscv/remote_bitbang.h"

volatile bool ctrlc_pressed = false;

// The largest size_t, so in step() current_step practically never reaches it and one hart keeps
// running.
const size_t sim_t::INTERLEAVE = ~size_t(0);

// Returns the same object as its simif_t base, dropping const.
simif_t* sim_interface(const sim_t* sim) { return const_cast<sim_t*>(sim); }

abstract_interrupt_controller_t* sim_intctrl(const sim_t* sim) { return sim->get_intctrl().get(); }

log_file_t::log_file_t(const char* path) {
  // With a null path, file stays null and get() hands out stderr.
  if (!path) return;
  file = fopen(path, "w");
  if (!file)
    throw std::runtime_error(std::string("Failed to open log file at `") + path +
                             "': " + strerror(errno));
}

log_file_t::~log_file_t() {
  if (file) fclose(file);
}

sim_t::sim_t(const cfg_t* cfg, bool halted, std::vector<std::pair<reg_t, abstract_mem_t*>> mems,
             const std::vector<device_factory_sargs_t>& plugin_device_factories,
             const std::vector<std::string>& args, const debug_module_config_t& dm_config,
             const char* log_path, bool dtb_enabled, const char* dtb_file, bool socket_enabled,
             FILE* cmd_file)
    : htif_t(args), cfg(cfg), mems(std::move(mems)), dtb_enabled(dtb_enabled), log_file(log_path),
      cmd_file(cmd_file),
      // The harts' and the console's text goes to standard error.
      sout_(std::cerr.rdbuf()), debug_module(this, dm_config) {
  // A memory at address 0 gives way to the debug module.
  for (auto& [base, mem] : this->mems) bus.add_device(base, mem);
  // Added after the memories so the debug module replaces any memory mapped at 0.
  bus.add_device(0, &debug_module);

  if (socket_enabled) {
    std::cerr
        << "Socket support requires compilation with boost asio; please rebuild the kestin-core "
           "project using \"configure --with-boost-asio\".\n";
    abort();
  }
  if (cfg->endianness != endianness_little) {
    std::cerr
        << "Big-endian support has not been prroperly enabled; please rebuild the kestin-core "
           "project using \"configure --enable-dual-endian\".\n";
    abort();
  }

  // The debug MMU serves read_chunk and write_chunk; it is deleted in the destructor.
  debug_mmu = new mmu_t(this, endianness_little, nullptr);

  if (!dtb_enabled) {
    for (uint64_t id : cfg->hartids) {
      processor_t* p = new processor_t(cfg->isa, cfg->priv, cfg, this, unsigned(id), halted,
                                       log_file.get(), sout_);
      procs.push_back(p);
      harts[id] = p;
    }
    // This road maps no platform devices and no boot ROM.
    return;
  }
  // The first two factories must stay clint then plic: make_dtb_harts_and_devices picks those by
  // position 0 and 1.
  std::vector<device_factory_sargs_t> factories = {
      {clint_factory, {}}, {plic_factory, {}}, {ns16550_factory, {}}};
  factories.insert(factories.end(), plugin_device_factories.begin(), plugin_device_factories.end());
  make_dtb_harts_and_devices(factories, dtb_file, halted);
}

void sim_t::make_dtb_harts_and_devices(const std::vector<device_factory_sargs_t>& factories,
                                       const char* dtb_file, bool halted) {
  if (dtb_file) {
    std::ifstream in(dtb_file, std::ios::binary);
    if (!in.good()) {
      std::cerr << "can't find dtb file: " << dtb_file << std::endl;
      exit(-1);
    }
    // Reads the whole file into dtb; dts is then made from that blob, so dts and dtb describe the
    // same tree.
    dtb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The blob is checked before the device-tree compiler sees it.
    check_dtb(dtb_file);
    dts = dtb_to_dts(dtb);
  } else {
    std::string device_nodes;
    for (const auto& [factory, sargs] : factories)
      device_nodes += factory->generate_dts(this, sargs);
    dts = make_dts(INSNS_PER_RTC_TICK, CPU_HZ, cfg, mems, device_nodes);
    dtb = dts_to_dtb(dts);
    check_dtb(nullptr);
  }

  const void* fdt = dtb.data();

  const int cpus = fdt_get_offset(fdt, "/cpus");
  const int cpu_map = fdt_get_offset(fdt, "/cpus/cpu-map");
  // Without a /cpus node the function returns before parsing harts or devices.
  if (cpus < 0) return;

  size_t k = 0;
  for (int cpu = fdt_get_first_subnode(fdt, cpus); cpu >= 0; cpu = fdt_get_next_subnode(fdt, cpu)) {
    // cpu-map is a child of /cpus but not a hart.
    if (cpu == cpu_map) continue;
    if (k != procs.size()) {
      std::cerr << "Kestin only supports contiguous CPU IDs in the DTS" << std::endl;
      exit(1);
    }
    const char* isa = nullptr;
    if (fdt_parse_isa(fdt, cpu, &isa) != 0) {
      std::cerr << "core (" << k << ") has an invalid or missing 'riscv,isa'\n";
      exit(1);
    }
    uint32_t id = 0;
    if (fdt_parse_hartid(fdt, cpu, &id) != 0) {
      std::cerr << "core (" << k << ") has an invalid or missing `reg` (hartid)\n";
      exit(1);
    }
    processor_t* p = new processor_t(isa, cfg->priv, cfg, this, id, halted, log_file.get(), sout_);
    procs.push_back(p);
    harts[id] = p;

    reg_t pmp_num = 0;
    // A missing or bad PMP count means no PMP entries.
    if (fdt_parse_pmp_num(fdt, cpu, &pmp_num) != 0) pmp_num = 0;
    p->set_pmp_num(pmp_num);
    reg_t pmp_granularity = 0;
    if (fdt_parse_pmp_alignment(fdt, cpu, &pmp_granularity) == 0)
      p->set_pmp_granularity(pmp_granularity);

    const char* mmu_type = nullptr;
    const bool have_type = fdt_parse_mmu_type(fdt, cpu, &mmu_type) == 0 && mmu_type;
    // The default when mmu-type is absent: one past the largest mode means no translation. Names
    // below are matched by prefix, and riscv,sbare keeps this default.
    p->set_mmu_capability(IMPL_MMU_SV57 + 1);  // no translation mode
    if (have_type) {
      if (strncmp(mmu_type, "riscv,sv32", 10) == 0) {
        p->set_mmu_capability(IMPL_MMU_SV32);
      } else if (strncmp(mmu_type, "riscv,sv39", 10) == 0) {
        p->set_mmu_capability(IMPL_MMU_SV39);
      } else if (strncmp(mmu_type, "riscv,sv48", 10) == 0) {
        p->set_mmu_capability(IMPL_MMU_SV48);
      } else if (strncmp(mmu_type, "riscv,sv57", 10) == 0) {
        p->set_mmu_capability(IMPL_MMU_SV57);
      } else if (strncmp(mmu_type, "riscv,sbare", 11) != 0) {
        std::cerr << "core (" << k << ") has an invalid 'mmu-type': " << mmu_type << ").\n";
        exit(1);
      }
    }
    k++;
  }

  for (size_t j = 0; j < factories.size(); j++) {
    const auto& [factory, sargs] = factories[j];
    reg_t base = 0;
    // A factory whose node is not in the tree gives null and maps nothing.
    abstract_device_t* made = factory->parse_from_fdt(fdt, this, &base, sargs);
    if (!made) continue;
    std::shared_ptr<abstract_device_t> dev(made);
    if (base == 0) {
      // Address 0 belongs to the debug module.
      std::cerr << "A device at address 0 conflicts with the debug module\n";
      exit(1);
    }
    add_device(base, dev);
    // dynamic_pointer_cast leaves clint or plic null if the device at that position is of another
    // type.
    if (j == 0) clint = std::dynamic_pointer_cast<clint_t>(dev);
    if (j == 1) plic = std::dynamic_pointer_cast<plic_t>(dev);
  }
}

void sim_t::check_dtb(const char* dtb_file) {
  const void* fdt = dtb.data();
  // A blob shorter than its header, or than the size its header gives, is
  // refused before libfdt reads it.
  int err = dtb.size() < sizeof(fdt_header) ? -FDT_ERR_TRUNCATED : fdt_check_header(fdt);
  // A header may claim more bytes than were read; that is treated as truncation too.
  if (err == 0 && fdt_totalsize(fdt) > dtb.size()) err = -FDT_ERR_TRUNCATED;
  if (!err) return;
  std::cerr << "Failed to read DTB from ";
  if (dtb_file)
    std::cerr << "`" << dtb_file << "'";
  else
    std::cerr << "auto-generated DTS string";
  std::cerr << ": " << fdt_strerror(err) << ".\n";
  exit(-1);
}

sim_t::~sim_t() {
  for (processor_t* p : procs) delete p;
  delete debug_mmu;
}

void sim_t::add_device(reg_t base, std::shared_ptr<abstract_device_t> dev) {
  bus.add_device(base, dev.get());
  devices.push_back(std::move(dev));
}

void sim_t::end_slice(reg_t rtc_ticks) {
  current_step = 0;
  // Only the hart whose turn ends is asked to yield its load reservation.
  if (current_proc < procs.size()) procs[current_proc]->get_mmu()->yield_load_reservation();
  if (++current_proc >= procs.size()) {
    current_proc = 0;
    // Devices tick once per full round, after the last hart's turn, not after each hart.
    for (auto& dev : devices) dev->tick(rtc_ticks);
  }
}

void sim_t::step(size_t n) {
  if (procs.empty()) return;
  for (size_t done = 0, slice = 0; done < n; done += slice) {
    // A slice never passes the end of the current hart's turn; for example with n = 5000 and
    // current_step = 0 the slice is all 5000.
    slice = std::min(n - done, INTERLEAVE - current_step);
    procs[current_proc]->step(slice);
    current_step += slice;
    if (current_step == INTERLEAVE) end_slice(INTERLEAVE / INSNS_PER_RTC_TICK);
  }
}

int sim_t::run() {
  // Asking for a log without debug still switches the harts into debug mode.
  if (!debug && log) set_procs_debug(true);
  auto it = harts.find(0);
  if (it == harts.end()) {
    std::cerr << "The simulator needs a hart with id 0 to run a program\n";
    return 1;
  }
  // Hart 0's widest XLEN sets expected_xlen before the host-target loop starts.
  expected_xlen = it->second->get_max_xlen();
  return htif_t::run();
}

void sim_t::idle() {
  if (done()) return;
  if (debug || ctrlc_pressed) {
    interactive();
  } else {
    // A bounded slice, then the host-target loop looks at tohost again; the
    // slice counts as the hart's whole turn.
    step(IDLE_SLICE);
    // With IDLE_SLICE 5000 and INSNS_PER_RTC_TICK 100 the devices get 50 ticks after the last
    // hart's slice; end_slice also moves to the next hart.
    end_slice(IDLE_SLICE / INSNS_PER_RTC_TICK);
  }
  if (remote_bitbang) remote_bitbang->tick();
}

void sim_t::reset() {
  if (dtb_enabled) set_rom();
}

void sim_t::set_rom() {
  // procs.at(0) throws if there are no harts.
  const bool rv32 = procs.at(0)->get_max_xlen() == 32;
  const reg_t start_pc = cfg->entry_pc.value_or(get_entry_point());
  // auipc puts the ROM base in t0, a1 = base + 32 points at the blob right after these eight
  // words, a0 gets the hart id, and the load at base + 24 fetches start_pc from words[6..7]; on
  // RV32 lw reads only the low half.
  const uint32_t words[8] = {0x00000297,                        // auipc t0, 0
                             0x02028593,                        // addi a1, t0, 32
                             0xf1402573,                        // csrr a0, mhartid
                             rv32 ? 0x0182a283u : 0x0182b283u,  // lw/ld t0, 24(t0)
                             0x00028067,                        // jr t0
                             0,
                             uint32_t(start_pc),
                             uint32_t(start_pc >> 32)};
  std::vector<char> rom(reinterpret_cast<const char*>(words),
                        reinterpret_cast<const char*>(words) + sizeof words);
  rom.insert(rom.end(), dtb.begin(), dtb.end());
  constexpr size_t align = 4096;
  // Pads to a whole number of 4096-byte pages; for example 32 bytes of code plus a 1500-byte blob
  // gives 1532, rounded to 4096.
  rom.resize((rom.size() + align - 1) / align * align, 0);
  add_device(BOOT_ROM_BASE, std::make_shared<rom_device_t>(std::move(rom)));
}

void sim_t::set_histogram(bool value) {
  histogram_enabled = value;
  for (processor_t* p : procs) p->set_histogram(value);
}

void sim_t::set_procs_debug(bool value) {
  for (processor_t* p : procs) p->set_debug(value);
}

void sim_t::configure_log(bool enable_log, bool enable_commitlog) {
  log = enable_log;
  if (enable_commitlog)
    for (processor_t* p : procs) p->enable_log_commits();
}

char* sim_t::addr_to_mem(reg_t paddr) {
  if (paddr >= ADDRESS_LIMIT) return nullptr;
  auto [base, dev] = bus.find_device(paddr);
  auto* mem = dynamic_cast<abstract_mem_t*>(dev);
  // Null when the bus holds no memory there or paddr lies past that memory's end.
  if (!mem || paddr - base >= mem->size()) return nullptr;
  return mem->contents(paddr - base);
}

reg_t sim_t::ram_extent(reg_t paddr) {
  reg_t at = paddr;
  while (at < ADDRESS_LIMIT) {
    auto [base, dev] = bus.find_device(at);
    auto* mem = dynamic_cast<abstract_mem_t*>(dev);
    if (!mem || at - base >= mem->size()) break;
    // The memory serves up to its end, the next device's base or the limit.
    reg_t n = std::min(mem->size() - (at - base), ADDRESS_LIMIT - at);
    // Stops at the next device's base even when more memory follows, so the loop takes another
    // round there; for example memory from 0x80000000 of 0x1000 bytes and paddr 0x80000800 gives
    // 0x800 unless a device starts sooner.
    if (auto [next, next_dev] = bus.next_device(at); next_dev) n = std::min(n, next - at);
    at += n;
  }
  return at - paddr;
}

chunk_probe_t sim_t::probe(addr_t taddr, uint64_t len) {
  const reg_t ram = ram_extent(taddr);
  // The whole range is RAM, so nothing is absent.
  if (ram >= len) return {len, false};
  const reg_t at = taddr + ram;
  // Only an edge on a chunk boundary is sure to fault there: a chunk that
  // starts in memory is served by that memory whole.
  if (at % chunk_align() != 0) return {ram, false};
  // ADDRESS_LIMIT is a multiple of 8, so a run of RAM up to it ends on a chunk boundary and
  // reaches this check.
  if (at >= ADDRESS_LIMIT) return {ram, true};
  auto [base, dev] = bus.find_device(at);
  auto* mem = dynamic_cast<abstract_mem_t*>(dev);
  return {ram, !dev || (mem && at - base >= mem->size())};
}

bool sim_t::mmio_load(reg_t paddr, size_t len, uint8_t* bytes) {
  // Refuses a range that wraps around or whose last byte reaches ADDRESS_LIMIT; for example 4
  // bytes at 0xfffffffc pass, 5 do not.
  if (paddr + len < paddr || paddr + len - 1 >= ADDRESS_LIMIT) return false;
  return bus.load(paddr, len, bytes);
}

bool sim_t::mmio_store(reg_t paddr, size_t len, const uint8_t* bytes) {
  if (paddr + len < paddr || paddr + len - 1 >= ADDRESS_LIMIT) return false;
  return bus.store(paddr, len, bytes);
}

void sim_t::proc_reset(unsigned id) { debug_module.proc_reset(id); }

void sim_t::read_chunk(addr_t taddr, size_t len, void* dst) {
  // chunk_align and chunk_max_size are both 8, so every chunk is exactly 8 bytes.
  ISASIM_CHECK(len == 8);
  const uint64_t value = debug_mmu->load<uint64_t>(taddr);
  memcpy(dst, &value, 8);
}

void sim_t::write_chunk(addr_t taddr, size_t len, const void* src) {
  ISASIM_CHECK(len == 8);
  uint64_t value;
  memcpy(&value, src, 8);
  // Loading a program and the host-target interface's writes are not
  // guest stores: they stay out of the store trace and the trackers.
  struct host_write_t {
    bool& flag;
    explicit host_write_t(bool& flag) : flag(flag) { flag = true; }
    ~host_write_t() { flag = false; }
  } host(host_write);
  debug_mmu->store<uint64_t>(taddr, value);
}
