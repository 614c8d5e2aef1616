// Core-local interruptor: each hart's machine software-interrupt bit and
// timer compare register, and the shared timer.
#include <sys/time.h>

#include <algorithm>
#include <sstream>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/dts.h"
#include "riscv/platform.h"
#include "riscv/processor.h"
#include "riscv/simif.h"

using namespace csr_bits;

namespace {

// Register byte placement: byte i of an access at offset o of a w-byte
// register is register byte (o + i) mod w.
void read_bytes(reg_t value, reg_t addr, size_t len, unsigned w, uint8_t* bytes) {
  for (size_t i = 0; i < len; i++) bytes[i] = uint8_t(value >> (8 * ((addr + i) % w)));
}

// Only the addressed bytes change. For example, a one-byte store at offset 13 of an 8-byte
// register replaces bits 40 to 47 and keeps the rest.
void merge_bytes(reg_t& value, reg_t addr, size_t len, unsigned w, const uint8_t* bytes) {
  for (size_t i = 0; i < len; i++) {
    const unsigned shift = 8 * ((addr + i) % w);
    value = (value & ~(reg_t(0xff) << shift)) | (reg_t(bytes[i]) << shift);
  }
}

}  // namespace

clint_t::clint_t(simif_t* sim, uint64_t freq_hz, bool real_time)
    : sim(sim), freq_hz(freq_hz), real_time(real_time), mtime(0) {
  // The wall-clock reference is taken at construction, so real-time mtime counts from zero here.
  // tick(0) then brings every hart's time and MTIP up to date.
  struct timeval base;
  gettimeofday(&base, nullptr);
  real_time_ref_secs = base.tv_sec;
  real_time_ref_usecs = base.tv_usec;
  tick(0);
}

processor_t* clint_t::hart(reg_t id) const {
  const auto& harts = sim->get_harts();
  auto it = harts.find(id);
  return it == harts.end() ? nullptr : it->second;
}

bool clint_t::load(reg_t addr, size_t len, uint8_t* bytes) {
  // Wider accesses fail. A caller splits an 8-byte access over two 4-byte software-interrupt words
  // itself.
  if (len > 8) return false;
  // Brings mtime up to date before it is read, which matters in real-time mode.
  tick(0);

  if (addr < MTIMECMP_BASE) {
    if (len == 8) {
      // Two harts' words.
      return load(addr, 4, bytes) && load(addr + 4, 4, bytes + 4);
    }
    // There is one 4-byte word per hart, so offset 8 is hart 2. A hart id the simulator lacks
    // reads as 0.
    processor_t* p = hart(addr >> 2);
    const reg_t msip = p && (p->get_state()->mip->read() & MIP_MSIP) ? 1 : 0;
    read_bytes(msip, addr, len, 4, bytes);
  } else if (addr < MTIME_BASE) {
    // There are 8 bytes per hart, so offset MTIMECMP_BASE + 16 is hart 2's compare register.
    // Absent harts read 0.
    const reg_t id = (addr - MTIMECMP_BASE) >> 3;
    const reg_t cmp = hart(id) ? mtimecmp[id] : 0;
    read_bytes(cmp, addr, len, 8, bytes);
  } else if (addr < MTIME_END) {
    read_bytes(mtime, addr, len, 8, bytes);
  } else {
    // The rest of the window reads as zeros. An access that reaches past CLINT_SIZE fails, and the
    // test is arranged so that addr + len cannot overflow.
    if (addr > CLINT_SIZE || len > CLINT_SIZE - addr) return false;
    std::fill(bytes, bytes + len, 0);
  }
  return true;
}

bool clint_t::store(reg_t addr, size_t len, const uint8_t* bytes) {
  if (len > 8) return false;

  if (addr < MTIMECMP_BASE) {
    if (len == 8) return store(addr, 4, bytes) && store(addr + 4, 4, bytes + 4);
    // Only a store starting at the word's first byte has any effect, and bit 0 alone sets or
    // clears MSIP. A byte store at offset 1 is ignored.
    if (addr % 4 == 0) {
      reg_t value = 0;
      merge_bytes(value, addr, len, 4, bytes);
      if (processor_t* p = hart(addr >> 2))
        p->get_state()->mip->backdoor_write_with_mask(MIP_MSIP, (value & 1) ? MIP_MSIP : 0);
    }
  } else if (addr < MTIME_BASE) {
    const reg_t id = (addr - MTIMECMP_BASE) >> 3;
    if (hart(id)) merge_bytes(mtimecmp[id], addr, len, 8, bytes);
  } else if (addr < MTIME_END) {
    merge_bytes(mtime, addr, len, 8, bytes);
  } else {
    if (addr > CLINT_SIZE || len > CLINT_SIZE - addr) return false;
  }
  // Run after the write, so a new mtimecmp or mtime raises or clears MTIP at once.
  tick(0);
  return true;
}

void clint_t::tick(reg_t rtc_ticks) {
  if (real_time) {
    struct timeval now;
    gettimeofday(&now, nullptr);
    // In real-time mode the elapsed microseconds are scaled to ticks: 1,500,000 µs at 10 MHz gives
    // mtime 15,000,000. rtc_ticks is ignored in this mode.
    const uint64_t usecs = uint64_t(now.tv_sec - real_time_ref_secs) * 1000000 +
                           uint64_t(now.tv_usec - real_time_ref_usecs);
    // 128 bits: at 10 MHz a 64-bit product would wrap after three weeks.
    mtime = reg_t((unsigned __int128)usecs * freq_hz / 1000000);
  } else {
    mtime += rtc_ticks;
  }

  for (const auto& [id, p] : sim->get_harts()) {
    // Every hart's time register follows mtime. MTIP stays set exactly while mtime is at or above
    // that hart's compare value.
    p->get_state()->time->sync(mtime);
    p->get_state()->mip->backdoor_write_with_mask(MIP_MTIP, mtime >= mtimecmp[id] ? MIP_MTIP : 0);
  }
}

// ---- factory ---------------------------------------------------------------------

clint_factory_t::clint_factory_t() { register_mmio_device_factory("clint", this); }

abstract_device_t* clint_factory_t::parse_from_fdt(const void* fdt, const sim_t* sim, reg_t* base,
                                                   const std::vector<std::string>&) const {
  // Either compatible string is accepted. When both are absent, no CLINT is made.
  if (fdt_parse_clint(fdt, base, "riscv,clint0") != 0 &&
      fdt_parse_clint(fdt, base, "sifive,clint0") != 0)
    return nullptr;
  simif_t* s = sim_interface(sim);
  return new clint_t(s, clint_t::FREQ_HZ, s->get_cfg().real_time_clint);
}

std::string clint_factory_t::generate_dts(const sim_t* sim, const std::vector<std::string>&) const {
  const cfg_t& cfg = sim_interface(sim)->get_cfg();
  std::ostringstream s;
  s << std::hex << "    clint@" << CLINT_BASE << " {\n"
    << "      compatible = \"riscv,clint0\";\n"
    << "      interrupts-extended = <" << std::dec;
  // Each hart gets interrupts 3 (machine software) and 7 (machine timer) of its interrupt
  // controller.
  for (size_t i = 0; i < cfg.hartids.size(); i++)
    s << "&CPU" << i << "_intc 3 &CPU" << i << "_intc 7 ";
  s << ">;\n"
    << std::hex << "      reg = <0x" << (CLINT_BASE >> 32) << " 0x" << (CLINT_BASE & 0xffffffff)
    << " 0x" << (CLINT_SIZE >> 32) << " 0x" << (CLINT_SIZE & 0xffffffff) << ">;\n"
    << "    };\n";
  return s.str();
}

// Building this global object at static initialization registers the factory under "clint".
const device_factory_t* clint_factory = new clint_factory_t();
