// Platform-level interrupt controller: source priorities, per-context
// enables, thresholds and claim/complete, driving MEIP and SEIP.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>

#include "riscv/cfg.h"
#include "riscv/check.h"
#include "riscv/csrs.h"
#include "riscv/dts.h"
#include "riscv/platform.h"
#include "riscv/processor.h"
#include "riscv/simif.h"

using namespace csr_bits;

namespace {

// The register areas of the window, in address order, each up to the next
// one's start (the last up to the end of the window). The enable and context
// areas hold one block of per_context bytes per context.
enum plic_area_t { AREA_PRIORITY, AREA_PENDING, AREA_ENABLE, AREA_CONTEXT };
// per_context splits an area into equal blocks, so the block index is the context index.
struct plic_area_layout_t {
  plic_area_t area;
  reg_t base;
  reg_t per_context;  // 0: one block for all contexts
};
// For example, 0x2080 falls in the enable area at offset 0x80, which is context 1 at offset 0, and
// 0x200004 is the claim register of context 0.
constexpr plic_area_layout_t AREAS[] = {
    {AREA_PRIORITY, 0x0, 0},           // one word per source
    {AREA_PENDING, 0x1000, 0},         // one bit per source
    {AREA_ENABLE, 0x2000, 0x80},       // one bit per source
    {AREA_CONTEXT, 0x200000, 0x1000},  // threshold and claim/complete
};
// Offsets within a context's 0x1000-byte block.
constexpr reg_t CONTEXT_THRESHOLD = 0x0;
constexpr reg_t CONTEXT_CLAIM = 0x4;

// A register of the window: its area, the context its block belongs to and
// its offset in the area (in the context's block for a per-context area).
struct plic_register_t {
  plic_area_t area;
  size_t context;
  reg_t offset;
};

// The register at addr; nothing beyond the window or for a context that
// does not exist.
std::optional<plic_register_t> find_register(reg_t addr, size_t contexts) {
  if (addr >= PLIC_SIZE) return std::nullopt;
  // The walk goes back from the last area to the first whose base is not above addr, and
  // AREAS[0].base = 0 stops it; 0x201004 gives offset 0x1004, so context 1 and offset 4, its claim
  // register.
  size_t i = std::size(AREAS) - 1;
  while (addr < AREAS[i].base) i--;
  const plic_area_layout_t& a = AREAS[i];
  const reg_t offset = addr - a.base;
  // The priority and pending areas are shared, so they report context 0 and the whole offset.
  if (a.per_context == 0) return plic_register_t{a.area, 0, offset};
  const reg_t context = offset / a.per_context;
  // Gap addresses in a per-context area map to block indices past the last context; for example
  // 0x1f0000 gives enable block 0x3dc0 and returns nothing.
  if (context >= contexts) return std::nullopt;
  return plic_register_t{a.area, size_t(context), offset % a.per_context};
}

// Source id selects word id / 32 and bit id % 32, so id 33 is word 1, bit 1.
bool bit(const uint32_t* words, uint32_t id) { return (words[id / 32] >> (id % 32)) & 1; }
void set_bit(uint32_t* words, uint32_t id) { words[id / 32] |= uint32_t(1) << (id % 32); }
void clear_bit(uint32_t* words, uint32_t id) { words[id / 32] &= ~(uint32_t(1) << (id % 32)); }

// A source becomes pending in a context with the priority it has now, or
// stops being pending there and is no longer claimed.
void set_pending(plic_context_t& c, uint32_t id, bool pending, uint8_t prio) {
  if (pending) {
    set_bit(c.pending, id);
    c.pending_priority[id] = prio;
  } else {
    clear_bit(c.pending, id);
    c.pending_priority[id] = 0;
    clear_bit(c.claimed, id);
  }
}

}  // namespace

// num_ids counts source 0, and num_ids_word rounds up: ndev 31 gives 32 ids in (31 + 32) >> 5 = 1
// word, while ndev 32 gives 33 ids in 2 words. The contexts vector's indices are the block indices
// of the enable and context areas.
plic_t::plic_t(simif_t* sim, uint32_t ndev)
    : num_ids(ndev + 1), num_ids_word((ndev + 32) >> 5), max_prio(MAX_PRIORITY) {
  ISASIM_CHECK(ndev <= MAX_NDEV);
  for (const auto& [id, p] : sim->get_harts()) {
    contexts.emplace_back(p, true);
    if (p->extension_enabled('S')) contexts.emplace_back(p, false);
  }
}

// ---- register areas ------------------------------------------------------------------

uint32_t plic_t::priority_read(reg_t offset) const {
  // priority[0] is never written, so source 0 always reads priority 0; ids past num_ids also read
  // 0.
  const reg_t id = offset >> 2;
  return id < num_ids ? priority[id] : 0;
}

void plic_t::priority_write(reg_t offset, uint32_t val) {
  const reg_t id = offset >> 2;
  // Values are masked to max_prio (15), so writing 0x13 stores 3.
  if (id > 0 && id < num_ids) priority[id] = uint8_t(val & max_prio);
}

uint32_t plic_t::pending_read(reg_t offset) const {
  const reg_t word = offset >> 2;
  if (word >= num_ids_word) return 0;
  uint32_t val = 0;
  // Each context keeps its own pending set, so the pending area reports their union.
  for (const auto& c : contexts) val |= c.pending[word];
  return val;
}

uint32_t plic_t::context_enable_read(const plic_context_t& c, reg_t offset) const {
  const reg_t word = offset >> 2;
  return word < num_ids_word ? c.enable[word] : 0;
}

// Only the bits that change are acted on: a newly enabled source whose line is high becomes
// pending at its current priority, and a newly disabled one stops pending and loses its claim.
void plic_t::context_enable_write(plic_context_t& c, reg_t offset, uint32_t val) {
  const reg_t word = offset >> 2;
  if (word >= num_ids_word) return;
  if (word == 0) val &= ~uint32_t(1);  // source 0 cannot be enabled

  const uint32_t old = c.enable[word];
  const uint32_t changed = old ^ val;
  for (uint32_t i = 0; i < 32; i++) {
    if (!((changed >> i) & 1)) continue;
    const uint32_t id = uint32_t(word) * 32 + i;
    if ((val >> i) & 1) {
      if (bit(level, id)) set_pending(c, id, true, priority[id]);
    } else {
      set_pending(c, id, false, 0);
    }
  }
  c.enable[word] = val;
  context_update(c);
}

bool plic_t::context_read(plic_context_t& c, reg_t offset, uint32_t* val) {
  switch (offset) {
    // Reading claim has side effects (see context_claim); other offsets in the block read 0 and
    // succeed.
    case CONTEXT_THRESHOLD: *val = c.priority_threshold; break;
    case CONTEXT_CLAIM: *val = context_claim(c); break;
    default: *val = 0; break;
  }
  return true;
}

bool plic_t::context_write(plic_context_t& c, reg_t offset, uint32_t val) {
  switch (offset) {
    case CONTEXT_THRESHOLD:
      // A new threshold can hide or reveal pending sources, so the interrupt bit is recomputed.
      c.priority_threshold = uint8_t(val & max_prio);
      context_update(c);
      return true;
    case CONTEXT_CLAIM:
      // Completion of a source this context has enabled.
      if (val < num_ids && bit(c.enable, val)) {
        clear_bit(c.claimed, val);
        context_update(c);
      }
      return true;
    default: return false;
  }
}

// ---- interrupt selection ----------------------------------------------------------------

uint32_t plic_t::context_best_pending(const plic_context_t& c) const {
  // Unclaimed pending ids are scanned in ascending order and the best is replaced only on a
  // strictly higher priority, so ties go to the lowest id. Sources 3 and 5 at priority 2 with
  // threshold 1 yield 3. Priority must exceed the threshold, so a priority-0 source is never
  // offered; 0 means none.
  uint32_t best = 0;
  uint8_t best_priority = 0;
  bool found = false;
  for (uint32_t w = 0; w < num_ids_word; w++) {
    const uint32_t candidates = c.pending[w] & ~c.claimed[w];
    if (!candidates) continue;
    for (uint32_t i = 0; i < 32; i++) {
      const uint32_t id = w * 32 + i;
      if (id >= num_ids || !((candidates >> i) & 1)) continue;
      if (!found || c.pending_priority[id] > best_priority) {
        found = true;
        best = id;
        best_priority = c.pending_priority[id];
      }
    }
  }
  return found && best_priority > c.priority_threshold ? best : 0;
}

void plic_t::context_update(plic_context_t& c) {
  // Only this context's bit, MEIP or SEIP of its hart, is written; the rest of mip is untouched.
  const reg_t mask = c.mmode ? MIP_MEIP : MIP_SEIP;
  c.proc->get_state()->mip->backdoor_write_with_mask(mask, context_best_pending(c) ? mask : 0);
}

uint32_t plic_t::context_claim(plic_context_t& c) {
  // The claimed source is excluded from selection until completion, which usually lowers the
  // interrupt bit when nothing else is eligible.
  const uint32_t best = context_best_pending(c);
  if (best) set_bit(c.claimed, best);
  context_update(c);
  return best;
}

void plic_t::set_interrupt_level(uint32_t id, int lvl) {
  // Source 0 and ids past ndev are ignored. The level bitmap keeps the line state so that a later
  // enable can find the source already high.
  if (id == 0 || id >= num_ids) return;
  if (lvl)
    set_bit(level, id);
  else
    clear_bit(level, id);

  // Only the first context that has the source enabled takes it.
  for (auto& c : contexts) {
    if (!bit(c.enable, id)) continue;
    set_pending(c, id, lvl != 0, priority[id]);
    context_update(c);
    break;
  }
}

// ---- bus accesses -------------------------------------------------------------------------

bool plic_t::load_word(reg_t addr, uint32_t* val) {
  const std::optional<plic_register_t> r = find_register(addr, contexts.size());
  if (!r) return false;
  switch (r->area) {
    case AREA_PRIORITY: *val = priority_read(r->offset); break;
    case AREA_PENDING: *val = pending_read(r->offset); break;
    case AREA_ENABLE: *val = context_enable_read(contexts[r->context], r->offset); break;
    case AREA_CONTEXT: return context_read(contexts[r->context], r->offset, val);
  }
  return true;
}

bool plic_t::store_word(reg_t addr, uint32_t val) {
  const std::optional<plic_register_t> r = find_register(addr, contexts.size());
  if (!r) return false;
  switch (r->area) {
    case AREA_PRIORITY: priority_write(r->offset, val); break;
    case AREA_PENDING: break;  // read-only: the write is ignored
    case AREA_ENABLE: context_enable_write(contexts[r->context], r->offset, val); break;
    case AREA_CONTEXT: return context_write(contexts[r->context], r->offset, val);
  }
  return true;
}

bool plic_t::load(reg_t addr, size_t len, uint8_t* bytes) {
  // An 8-byte access is split into two words; if the first fails, the second is not attempted. On
  // a store, the first word is already written when the second fails.
  if (len == 8) return load(addr, 4, bytes) && load(addr + 4, 4, bytes + 4);
  if (len != 4) return false;
  uint32_t val;
  if (!load_word(addr, &val)) return false;
  // For a word-aligned addr, (addr + i) % 4 = i, so bytes go out in little-endian order.
  for (size_t i = 0; i < 4; i++) bytes[i] = uint8_t(val >> (8 * ((addr + i) % 4)));
  return true;
}

bool plic_t::store(reg_t addr, size_t len, const uint8_t* bytes) {
  if (len == 8) return store(addr, 4, bytes) && store(addr + 4, 4, bytes + 4);
  if (len != 4) return false;
  uint32_t val = 0;
  for (size_t i = 0; i < 4; i++) val |= uint32_t(bytes[i]) << (8 * ((addr + i) % 4));
  return store_word(addr, val);
}

// ---- factory ------------------------------------------------------------------------------

plic_factory_t::plic_factory_t() { register_mmio_device_factory("plic", this); }

abstract_device_t* plic_factory_t::parse_from_fdt(const void* fdt, const sim_t* sim, reg_t* base,
                                                  const std::vector<std::string>&) const {
  // A node with either compatible string is accepted.
  uint32_t ndev;
  if (fdt_parse_plic(fdt, base, &ndev, "riscv,plic0") != 0 &&
      fdt_parse_plic(fdt, base, &ndev, "sifive,plic-1.0.0") != 0)
    return nullptr;
  // More sources than the bitmaps hold is fatal.
  if (ndev > plic_t::MAX_NDEV) {
    fprintf(stderr, "PLIC: riscv,ndev = %u is more than the %u sources the controller holds\n",
            ndev, plic_t::MAX_NDEV);
    exit(1);
  }
  return new plic_t(sim_interface(sim), ndev);
}

std::string plic_factory_t::generate_dts(const sim_t* sim, const std::vector<std::string>&) const {
  const cfg_t& cfg = sim_interface(sim)->get_cfg();
  std::ostringstream s;
  // Each hart adds two specifiers, 11 and 9, the standard machine and supervisor external
  // interrupt numbers. The CPU index prints in decimal, everything else in hex: ndev 0x1f = 31 and
  // max-priority 0xf.
  s << std::hex << "    PLIC: plic@" << PLIC_BASE << " {\n"
    << "      compatible = \"riscv,plic0\";\n"
    << "      #address-cells = <2>;\n"
    << "      interrupts-extended = <" << std::dec;
  for (size_t i = 0; i < cfg.hartids.size(); i++)
    s << "&CPU" << i << "_intc 11 &CPU" << i << "_intc 9 ";
  s << ">;\n"
    << std::hex << "      reg = <0x" << (PLIC_BASE >> 32) << " 0x" << (PLIC_BASE & 0xffffffff)
    << " 0x" << (PLIC_SIZE >> 32) << " 0x" << (PLIC_SIZE & 0xffffffff) << ">;\n"
    << "      riscv,ndev = <0x1f>;\n"
    << "      riscv,max-priority = <0x" << plic_t::MAX_PRIORITY << ">;\n"
    << "      #interrupt-cells = <1>;\n"
    << "      interrupt-controller;\n"
    << "    };\n";
  return s.str();
}

// Constructing the factory at load time registers it under "plic".
const device_factory_t* plic_factory = new plic_factory_t();
