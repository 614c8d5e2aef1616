// The external debug module: the memory window the harts reach in debug
// mode, the DMI registers, abstract commands and system-bus access.
#include "riscv/debug_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/debug_rom.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/simif.h"
#include "riscv/trap.h"

namespace {

// Encodings of the instructions the abstract-command program is built from,
// taken from the instruction table.
namespace enc {
#define DEFINE_INSN(name, match, mask, ext, form, family) constexpr uint32_t MATCH_##name = (match);
#include "riscv/insn_list.h"
#undef DEFINE_INSN
}  // namespace enc

constexpr uint32_t S0 = 8;
constexpr uint32_t ZERO = 0;

constexpr uint32_t itype(uint32_t match, uint32_t rd, uint32_t rs1, uint32_t imm) {
  return match | insn_t::RD.place(rd) | insn_t::RS1.place(rs1) | insn_t::IMM12.place(imm);
}
constexpr uint32_t stype(uint32_t match, uint32_t rs2, uint32_t rs1, uint32_t imm) {
  return match | insn_t::s_imm_bits(imm) | insn_t::RS1.place(rs1) | insn_t::RS2.place(rs2);
}
constexpr uint32_t csr_insn(uint32_t match, uint32_t rd, uint32_t rs1, uint32_t csr) {
  return match | insn_t::RD.place(rd) | insn_t::RS1.place(rs1) | insn_t::IMM12.place(csr);
}
constexpr uint32_t csrw(uint32_t csr, uint32_t rs1) {
  return csr_insn(enc::MATCH_csrrw, ZERO, rs1, csr);
}
constexpr uint32_t csrr(uint32_t rd, uint32_t csr) {
  return csr_insn(enc::MATCH_csrrs, rd, ZERO, csr);
}
constexpr uint32_t csrs(uint32_t csr, uint32_t rs1) {
  return csr_insn(enc::MATCH_csrrs, ZERO, rs1, csr);
}
constexpr uint32_t lui(uint32_t rd, uint32_t imm20) {
  return enc::MATCH_lui | insn_t::RD.place(rd) | insn_t::U20.place(imm20);
}
// jal x0 from one window address to another.
constexpr uint32_t jal_zero(uint32_t from, uint32_t to) {
  // The offset is taken in unsigned 32-bit arithmetic, so a backward jump wraps to its
  // two's-complement value, which j_imm_bits then places in the J-type immediate fields.
  const uint32_t off = to - from;
  return enc::MATCH_jal | insn_t::j_imm_bits(off);
}
constexpr uint32_t EBREAK = enc::MATCH_ebreak;

// read32 and write32 step through memory in 4-byte words, so the ROM must be a whole number of
// words for word-indexed access to stay inside it.
static_assert(sizeof(debug_rom_raw) % 4 == 0, "the debug ROM is whole words");

// Extracts bits hi..lo inclusive. The mask is built as (2 << (hi - lo)) - 1 so a full 32-bit field
// still works, because 2 << 31 wraps to 0 and 0 - 1 is all ones. Example: field(0xabcd, 7, 4)
// shifts to 0xabc and masks with 0xf, giving 0xc.
constexpr uint32_t field(uint32_t v, unsigned hi, unsigned lo) {
  return (v >> lo) & ((uint32_t(2) << (hi - lo)) - 1);
}
constexpr uint32_t bit32(bool b, unsigned pos) { return uint32_t(b) << pos; }

// Checks that [addr, addr + len) lies inside [base, base + size) without ever forming addr + len,
// which could overflow. Example: base 0x100, size 8, addr 0x106, len 4 gives 6 <= 4, which is
// false, so the access is refused.
bool within(reg_t addr, size_t len, reg_t base, reg_t size) {
  return addr >= base && len <= size && addr - base <= size - len;
}

}  // namespace

// The program buffer holds progbufsize words, plus one more word when impebreak is supported. For
// example, 2 words with impebreak gives 12 bytes. The buffer sits directly below the data
// registers, and the abstract program's start is pulled down from DEBUG_ABSTRACT_END by the same
// byte count.
debug_module_t::debug_module_t(simif_t* sim, const debug_module_config_t& config)
    : config(config),
      program_buffer_bytes(4 * config.progbufsize + (config.support_impebreak ? 4 : 0)),
      debug_progbuf_start(DEBUG_DATA_START - program_buffer_bytes),
      debug_abstract_start(DEBUG_ABSTRACT_END - program_buffer_bytes), sim(sim),
      response_offset(AUTH_RESPONSE_OFFSET) {
  // Oversized buffers are rejected before anything is allocated, and the process exits.
  if (config.progbufsize > MAX_PROGBUFSIZE) {
    fprintf(stderr, "error: a program buffer of %u words exceeds the %u the debug module carries\n",
            config.progbufsize, MAX_PROGBUFSIZE);
    exit(1);
  }
  // The last entry of hartids is taken as the largest id, and that value sizes the per-hart
  // tables. An empty list counts as largest id 0.
  const std::vector<uint64_t>& ids = sim->get_cfg().hartids;
  const uint64_t last = ids.empty() ? 0 : ids.back();
  if (last > MAX_HART_ID) {
    fprintf(stderr, "Hart IDs must not exceed %u (%zu harts with max hart ID %zu requested)\n",
            MAX_HART_ID, ids.size(), size_t(last));
    exit(1);
  }
  // hart_state is indexed directly by hart id and gets the smallest power of two above the largest
  // id: largest id 5 gives 8 entries, and 0 gives 1. hart_array_mask gets exactly largest id + 1
  // entries.
  size_t table = 1;
  while (table <= last) table <<= 1;
  hart_state.assign(table, hart_debug_state{});
  hart_array_mask.assign(last + 1, false);

  // The trailing () zero-fills the new buffer, so unwritten program-buffer words read as 0.
  program_buffer.reset(new uint8_t[program_buffer_bytes]());
  // The extra word after the last program-buffer word is an ebreak, so a program that runs past
  // the buffer's end traps back into debug mode.
  if (config.support_impebreak) write32(program_buffer.get(), config.progbufsize, EBREAK);
  // The whereto word is a jal from its own address to the start of the abstract program.
  write32(debug_rom_whereto, 0, jal_zero(DEBUG_ROM_WHERETO, debug_abstract_start));
  // System-bus accesses go through a separate little-endian mmu that is given no processor.
  sba_mmu = std::make_unique<mmu_t>(sim, endianness_little, nullptr);
  reset();
}

debug_module_t::~debug_module_t() = default;

// Returns the DMI-visible state to its initial values: pending halts are cleared on every hart,
// and dmcontrol, dmstatus, abstractcs, abstractauto and sbcs are rebuilt from the configuration.
// hart_state is left untouched.
void debug_module_t::reset() {
  for (const auto& [id, hart] : sim->get_harts()) hart->pending_halt = processor_t::HR_NONE;

  dmcontrol = {};
  dmstatus = {};
  dmstatus.impebreak = config.support_impebreak;
  // With no authentication required, the debugger counts as authenticated from the start.
  dmstatus.authenticated = !config.require_authentication;
  dmstatus.version = 2;

  abstractcs = {};
  abstractcs.datacount = DEBUG_DATA_SIZE / 4;
  abstractcs.progbufsize = config.progbufsize;
  abstractauto = {};

  sbcs = {};
  // The supported access widths follow the configured maximum. For example, 32 enables 8-, 16- and
  // 32-bit access but not 64-bit. A maximum of 0 leaves sbversion 0 and every width off.
  const uint32_t w = config.max_sba_data_width;
  if (w != 0) {
    sbcs.sbversion = 1;
    sbcs.sbasize = 64;
    sbcs.sbaccess64 = w >= 64;
    sbcs.sbaccess32 = w >= 32;
    sbcs.sbaccess16 = w >= 16;
    sbcs.sbaccess8 = w >= 8;
  }
  // Each reset draws a new challenge.
  challenge = uint32_t(random());
}

// ---- selection ---------------------------------------------------------------------

unsigned debug_module_t::hart_count() const { return unsigned(sim->get_cfg().hartids.size()); }

// hartsel is a position in the hartids list, not an id. A position past the list's end falls back
// to id 0.
unsigned debug_module_t::selected_hart_id() const {
  const auto& ids = sim->get_cfg().hartids;
  return dmcontrol.hartsel < ids.size() ? unsigned(ids[dmcontrol.hartsel]) : 0;
}

hart_debug_state& debug_module_t::selected_hart_state() { return hart_state[selected_hart_id()]; }

// A hart is selected when hartsel names it, or when hasel is set and its hart-array-mask bit is
// set.
bool debug_module_t::hart_selected(unsigned id) const {
  return id == selected_hart_id() ||
         (dmcontrol.hasel && id < hart_array_mask.size() && hart_array_mask[id]);
}

// Only ids 0 and 1 can be marked unavailable, through DM_CUSTOM. Every other id always reports
// available.
bool debug_module_t::hart_available(unsigned id) const {
  return id > 1 || hart_available_state[id];
}

// ---- memory window -----------------------------------------------------------------

uint32_t debug_module_t::read32(const uint8_t* memory, unsigned index) const {
  // Words are assembled little-endian, whatever the host's byte order.
  const uint8_t* p = memory + 4 * index;
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void debug_module_t::write32(uint8_t* memory, unsigned index, uint32_t value) {
  uint8_t* p = memory + 4 * index;
  for (int i = 0; i < 4; i++) p[i] = uint8_t(value >> (8 * i));
}

// Finds the first region holding every byte of the access and returns pointers at the matching
// offset. The write pointer is null for read-only regions. An access that only partly overlaps a
// region matches nothing.
debug_module_t::window_bytes_t debug_module_t::window_bytes(reg_t addr, size_t len,
                                                            bool for_store) {
  // The regions of the window that hold bytes, in the order an access is
  // matched; a store reaches only the data registers and the program buffer.
  const struct {
    reg_t start;
    size_t size;
    const uint8_t* read;
    uint8_t* write;
  } regions[] = {
      {DEBUG_ROM_ENTRY, sizeof(debug_rom_raw), debug_rom_raw, nullptr},
      {DEBUG_ROM_WHERETO, sizeof(debug_rom_whereto), debug_rom_whereto, nullptr},
      {DEBUG_ROM_FLAGS, DEBUG_ROM_FLAGS_SIZE, debug_rom_flags, nullptr},
      {debug_abstract_start, sizeof(debug_abstract), debug_abstract, nullptr},
      {DEBUG_DATA_START, DEBUG_DATA_SIZE, dmdata, dmdata},
      {debug_progbuf_start, program_buffer_bytes, program_buffer.get(), program_buffer.get()},
  };
  for (const auto& r : regions) {
    // Read-only regions are skipped for stores, so a store to a ROM address falls through to the
    // notification addresses handled in store().
    if (for_store && !r.write) continue;
    if (!within(addr, len, r.start, r.size)) continue;
    const reg_t at = addr - r.start;
    return {r.read + at, r.write ? r.write + at : nullptr};
  }
  return {nullptr, nullptr};
}

// Copies from the window, or returns false when the bytes lie in no region.
bool debug_module_t::load(reg_t addr, size_t len, uint8_t* bytes) {
  const window_bytes_t w = window_bytes(addr, len, false);
  if (!w.read) return false;
  memcpy(bytes, w.read, len);
  return true;
}

// The debug ROM reports a hart by storing its id as one 4-byte word. Any other length is ignored.
bool debug_module_t::notified_hart(size_t len, const uint8_t* bytes, unsigned* id) const {
  if (len != 4) return false;
  const uint32_t value = read32(bytes, 0);
  // A guest may store anything here: only an id the tables hold is taken.
  if (value >= hart_state.size()) return false;
  *id = value;
  return true;
}

// Stores to the data registers or the program buffer land in memory. Every other accepted store is
// a notification from code running in the debug ROM, keyed by the store address.
bool debug_module_t::store(reg_t addr, size_t len, const uint8_t* bytes) {
  if (const window_bytes_t w = window_bytes(addr, len, true); w.write) {
    memcpy(w.write, bytes, len);
    return true;
  }
  unsigned id;
  switch (addr) {
    // Only a hart's first halted notification halts its group; repeated notifications while halted
    // skip that step.
    case DEBUG_ROM_HALTED: {
      if (!notified_hart(len, bytes, &id)) return false;
      hart_debug_state& h = hart_state[id];
      if (!h.halted) {
        h.halted = true;
        // Group 0 means no group. Every other hart in the same group that is not halted and is
        // available gets a group halt request.
        if (h.haltgroup != 0) {
          for (const auto& [other_id, hart] : sim->get_harts()) {
            if (other_id >= hart_state.size()) continue;
            const hart_debug_state& o = hart_state[other_id];
            if (!o.halted && o.haltgroup == h.haltgroup && hart_available(unsigned(other_id)))
              hart->pending_halt = processor_t::HR_GROUP;
          }
        }
      }
      // A halted notification from the selected hart whose GO flag is already clear means the
      // abstract program has finished. busy itself is cleared later, in run_test_idle.
      if (id == selected_hart_id() && !(debug_rom_flags[id] & (1 << DEBUG_ROM_FLAG_GO)))
        abstract_command_completed = true;
      return true;
    }
    // The hart has taken up its GO flag. Clearing the flag keeps the abstract program from being
    // started again.
    case DEBUG_ROM_GOING:
      if (!notified_hart(len, bytes, &id)) return false;
      debug_rom_flags[id] &= ~(1 << DEBUG_ROM_FLAG_GO);
      return true;
    // The hart is leaving debug mode: it is marked running, its resume is acknowledged, and its
    // resume request flag is dropped.
    case DEBUG_ROM_RESUMING:
      if (!notified_hart(len, bytes, &id)) return false;
      hart_state[id].halted = false;
      hart_state[id].resumeack = true;
      debug_rom_flags[id] &= ~(1 << DEBUG_ROM_FLAG_RESUME);
      return true;
    // An exception inside the abstract program is recorded only when no earlier error is pending,
    // so the first error wins.
    case DEBUG_ROM_EXCEPTION:
      if (abstractcs.cmderr == CMDERR_NONE) abstractcs.cmderr = CMDERR_EXCEPTION;
      return true;
  }
  return false;
}

// ---- DMI -----------------------------------------------------------------------------

void debug_module_t::compute_dmstatus() {
  // The all* flags start true and the any* flags start false, and each selected hart then clears
  // or sets them. With no hart selected, every all* flag stays true, including allnonexistant.
  dmstatus.allnonexistant = dmstatus.allunavail = dmstatus.allrunning = dmstatus.allhalted =
      dmstatus.allresumeack = true;
  dmstatus.anyunavail = dmstatus.anyrunning = dmstatus.anyhalted = dmstatus.anyresumeack = false;
  for (const auto& [id, hart] : sim->get_harts()) {
    if (!hart_selected(unsigned(id)) || id >= hart_state.size()) continue;
    const hart_debug_state& h = hart_state[id];
    dmstatus.allnonexistant = false;
    if (h.resumeack)
      dmstatus.anyresumeack = true;
    else
      dmstatus.allresumeack = false;
    if (!hart_available(unsigned(id))) {
      dmstatus.allhalted = false;
      dmstatus.anyunavail = true;
      dmstatus.allrunning = false;
    } else if (h.halted) {
      dmstatus.allrunning = false;
      dmstatus.anyhalted = true;
      dmstatus.allunavail = false;
    } else {
      dmstatus.anyrunning = true;
      dmstatus.allhalted = false;
      dmstatus.allunavail = false;
    }
  }
  // anynonexistant depends only on hartsel pointing past the hart list, not on the loop.
  dmstatus.anynonexistant = dmcontrol.hartsel >= hart_count();
}

bool debug_module_t::dmi_read(unsigned address, uint32_t* value) {
  uint32_t result = 0;
  const unsigned datacount = abstractcs.datacount;
  // The data registers cover DM_DATA0 through DM_DATA0 + datacount - 1.
  if (address >= DM_DATA0 && address < DM_DATA0 + datacount) {
    const unsigned i = address - DM_DATA0;
    // While a command is busy, a data read returns all ones and records a busy error if no error
    // is pending.
    if (abstractcs.busy) {
      result = 0xffffffff;
      if (abstractcs.cmderr == CMDERR_NONE) abstractcs.cmderr = CMDERR_BUSY;
    } else {
      result = read32(dmdata, i);
      // A read can rerun the last command. For example, with autoexecdata 0b10, reading data1
      // re-executes it.
      if (abstractauto.autoexecdata & (1u << i)) perform_abstract_command();
    }
  } else if (address >= DM_PROGBUF0 && address < DM_PROGBUF0 + config.progbufsize) {
    const unsigned i = address - DM_PROGBUF0;
    // Unlike a busy data read, a busy program-buffer read leaves cmderr unchanged.
    if (abstractcs.busy) {
      result = 0xffffffff;
    } else {
      result = read32(program_buffer.get(), i);
      if (abstractauto.autoexecprogbuf & (1u << i)) perform_abstract_command();
    }
  } else {
    switch (address) {
      case DM_DMCONTROL:
        // The 20-bit hartsel is split: its low 10 bits go to 25:16 and its high 10 bits to 15:6.
        // Example: hartsel 0x401 sets bit 16 and bit 6.
        result = bit32(dmcontrol.haltreq, 31) | bit32(dmcontrol.resumereq, 30) |
                 bit32(dmcontrol.hartreset, 29) | bit32(dmcontrol.hasel, 26) |
                 (field(dmcontrol.hartsel, 9, 0) << 16) | (field(dmcontrol.hartsel, 19, 10) << 6) |
                 bit32(dmcontrol.ndmreset, 1) | bit32(dmcontrol.dmactive, 0);
        break;
      case DM_DMSTATUS: {
        compute_dmstatus();
        // The selected hart's havereset flag is reported twice, at bits 19 and 18.
        const bool havereset = selected_hart_state().havereset;
        result = bit32(dmstatus.impebreak, 22) | bit32(havereset, 19) | bit32(havereset, 18) |
                 bit32(dmstatus.allresumeack, 17) | bit32(dmstatus.anyresumeack, 16) |
                 bit32(dmstatus.allnonexistant, 15) | bit32(dmstatus.anynonexistant, 14) |
                 bit32(dmstatus.allunavail, 13) | bit32(dmstatus.anyunavail, 12) |
                 bit32(dmstatus.allrunning, 11) | bit32(dmstatus.anyrunning, 10) |
                 bit32(dmstatus.allhalted, 9) | bit32(dmstatus.anyhalted, 8) |
                 bit32(dmstatus.authenticated, 7) | bit32(dmstatus.authbusy, 6) |
                 (dmstatus.version & 0xf);
        break;
      }
      case DM_HARTINFO:
        result = (1u << 20) | (1u << 16) | (datacount << 12) | DEBUG_DATA_START;
        break;
      case DM_HAWINDOWSEL: result = hawindowsel; break;
      // The window covers 32 positions of the hartids list, starting at hawindowsel * 32. Bit i is
      // set when the hart at that position has its mask bit set. For example, hawindowsel 1 covers
      // positions 32 to 63.
      case DM_HAWINDOW: {
        const auto& ids = sim->get_cfg().hartids;
        for (unsigned i = 0; i < 32; i++) {
          const size_t p = size_t(hawindowsel) * 32 + i;
          if (p < ids.size() && ids[p] < hart_array_mask.size() && hart_array_mask[ids[p]])
            result |= 1u << i;
        }
        break;
      }
      case DM_ABSTRACTCS:
        result = (field(abstractcs.progbufsize, 4, 0) << 24) | bit32(abstractcs.busy, 12) |
                 (field(abstractcs.cmderr, 2, 0) << 8) | field(abstractcs.datacount, 3, 0);
        break;
      // COMMAND always reads back as 0.
      case DM_COMMAND: result = 0; break;
      case DM_ABSTRACTAUTO:
        result = (abstractauto.autoexecprogbuf << 16) | (abstractauto.autoexecdata & 0xfff);
        break;
      case DM_CUSTOM:
        result = bit32(hart_available_state[0], 0) | bit32(hart_available_state[1], 1);
        break;
      case DM_AUTHDATA: result = challenge; break;
      case DM_DMCS2: result = uint32_t(field(selected_hart_state().haltgroup, 4, 0)) << 2; break;
      case DM_SBADDRESS3: result = sbaddress[3]; break;
      case DM_SBCS:
        result = (field(sbcs.sbversion, 2, 0) << 29) | bit32(sbcs.sbbusyerror, 22) |
                 bit32(sb_busy(), 21) | bit32(sbcs.sbreadonaddr, 20) |
                 (field(sbcs.sbaccess, 2, 0) << 17) | bit32(sbcs.sbautoincrement, 16) |
                 bit32(sbcs.sbreadondata, 15) | (field(sbcs.sberror, 2, 0) << 12) |
                 (field(sbcs.sbasize, 6, 0) << 5) | bit32(sbcs.sbaccess128, 4) |
                 bit32(sbcs.sbaccess64, 3) | bit32(sbcs.sbaccess32, 2) | bit32(sbcs.sbaccess16, 1) |
                 bit32(sbcs.sbaccess8, 0);
        break;
      case DM_SBADDRESS0:
      case DM_SBADDRESS1:
      case DM_SBADDRESS2: result = sbaddress[address - DM_SBADDRESS0]; break;
      // Reading sbdata0 while the bus is idle and error-free can start the next read when
      // sbreadondata is set, which allows streaming reads. Reading during a bus access sets
      // sbbusyerror instead.
      case DM_SBDATA0:
        result = sbdata[0];
        if (sb_busy()) {
          sbcs.sbbusyerror = true;
        } else if (sbcs.sberror == SBERROR_NONE && sbcs.sbreadondata) {
          sb_read_start();
        }
        break;
      case DM_SBDATA1:
      case DM_SBDATA2:
      case DM_SBDATA3:
        result = sbdata[address - DM_SBDATA0];
        if (sb_busy()) sbcs.sbbusyerror = true;
        break;
      default: return false;
    }
  }
  *value = result;
  return true;
}

bool debug_module_t::dmi_write(unsigned address, uint32_t value) {
  // Before authentication succeeds, only dmcontrol and authdata writes are accepted.
  if (!dmstatus.authenticated && address != DM_DMCONTROL && address != DM_AUTHDATA) return false;

  const unsigned datacount = abstractcs.datacount;
  if (address >= DM_DATA0 && address < DM_DATA0 + datacount) {
    const unsigned i = address - DM_DATA0;
    if (abstractcs.busy) {
      if (abstractcs.cmderr == CMDERR_NONE) abstractcs.cmderr = CMDERR_BUSY;
    } else {
      write32(dmdata, i, value);
      if (abstractauto.autoexecdata & (1u << i)) perform_abstract_command();
    }
    return true;
  }
  // A program-buffer write during a busy command is dropped without an error.
  if (address >= DM_PROGBUF0 && address < DM_PROGBUF0 + config.progbufsize) {
    const unsigned i = address - DM_PROGBUF0;
    if (!abstractcs.busy) {
      write32(program_buffer.get(), i, value);
      if (abstractauto.autoexecprogbuf & (1u << i)) perform_abstract_command();
    }
    return true;
  }

  switch (address) {
    case DM_DMCONTROL: {
      // Setting dmactive while it is clear resets the module first. Clearing dmactive, or writing
      // before authentication, ignores every other field.
      if ((value & 1) && !dmcontrol.dmactive) reset();
      dmcontrol.dmactive = value & 1;
      if (!dmcontrol.dmactive || !dmstatus.authenticated) return true;
      dmcontrol.haltreq = value & (1u << 31);
      dmcontrol.resumereq = value & (1u << 30);
      dmcontrol.hartreset = value & (1u << 29);
      dmcontrol.ndmreset = value & (1u << 1);
      dmcontrol.hasel = config.support_hasel ? bool(value & (1u << 26)) : false;
      // hartsel is reassembled from its two halves and clamped to the last list position. For
      // example, with 4 harts, a written 9 becomes 3. With no harts there is no clamp.
      uint32_t hartsel = field(value, 25, 16) | (field(value, 15, 6) << 10);
      const unsigned n = hart_count();
      if (n > 0 && hartsel > n - 1) hartsel = n - 1;
      dmcontrol.hartsel = hartsel;
      for (const auto& [id, hart] : sim->get_harts()) {
        if (!hart_selected(unsigned(id)) || id >= hart_state.size()) continue;
        const bool available = hart_available(unsigned(id));
        if (value & (1u << 28)) hart_state[id].havereset = false;
        // pending_halt is rewritten on every dmcontrol write, so writing haltreq 0 withdraws an
        // earlier halt request from each selected hart.
        hart->pending_halt =
            dmcontrol.haltreq && available ? processor_t::HR_REGULAR : processor_t::HR_NONE;
        if (dmcontrol.resumereq && available) {
          debug_rom_flags[id] |= 1 << DEBUG_ROM_FLAG_RESUME;
          hart_state[id].resumeack = false;
        }
        // hartreset resets only selected, available harts. ndmreset below resets every hart,
        // whether or not it is selected.
        if (dmcontrol.hartreset && available) hart->reset();
      }
      if (dmcontrol.ndmreset)
        for (const auto& [id, hart] : sim->get_harts()) hart->reset();
      return true;
    }
    // Keeps only as many low bits as the largest mask index needs. For example, a 6-entry mask
    // gives top 5, so k is 3 and the low 3 bits are kept. A one-entry mask forces 0.
    case DM_HAWINDOWSEL: {
      const size_t top = hart_array_mask.size() - 1;
      unsigned k = 0;
      while (k < 64 && (top >> k) != 0) k++;
      hawindowsel = uint16_t(value & ((uint32_t(1) << k) - 1));
      return true;
    }
    case DM_HAWINDOW: {
      const auto& ids = sim->get_cfg().hartids;
      for (unsigned i = 0; i < 32; i++) {
        const size_t p = size_t(hawindowsel) * 32 + i;
        if (p < ids.size() && ids[p] < hart_array_mask.size())
          hart_array_mask[ids[p]] = (value >> i) & 1;
      }
      return true;
    }
    // cmderr is write-1-to-clear. Example: cmderr 3 with 1 written to bits 10:8 leaves 2.
    case DM_ABSTRACTCS: abstractcs.cmderr &= ~field(value, 10, 8); return true;
    case DM_COMMAND:
      command = value;
      perform_abstract_command();
      return true;
    case DM_ABSTRACTAUTO:
      abstractauto.autoexecprogbuf = field(value, 31, 16);
      abstractauto.autoexecdata = field(value, 11, 0);
      return true;
    case DM_CUSTOM:
      hart_available_state[0] = value & 1;
      hart_available_state[1] = value & 2;
      return true;
    // The expected response is challenge + response_offset, wrapped to 32 bits. A wrong response
    // revokes authentication and draws a new challenge. When authentication is not required,
    // writes here change nothing.
    case DM_AUTHDATA:
      if (config.require_authentication) {
        if (value == uint32_t(challenge + response_offset)) {
          dmstatus.authenticated = true;
        } else {
          dmstatus.authenticated = false;
          challenge = uint32_t(random());
        }
      }
      return true;
    case DM_DMCS2:
      // The group is only changed when bit 1 is set and bit 11 is clear. It is the 5-bit field at
      // 6:2, applied to the selected hart.
      if ((value & (1u << 1)) && !(value & (1u << 11)) && config.support_haltgroups)
        selected_hart_state().haltgroup = uint8_t(field(value, 6, 2));
      return true;
    // sbversion, sbasize and the width flags cannot be written. sberror is write-1-to-clear, and
    // sbbusyerror is cleared by writing 1 to bit 22.
    case DM_SBCS:
      sbcs.sbreadonaddr = value & (1u << 20);
      sbcs.sbaccess = field(value, 19, 17);
      sbcs.sbautoincrement = value & (1u << 16);
      sbcs.sbreadondata = value & (1u << 15);
      sbcs.sberror &= ~field(value, 14, 12);
      if (value & (1u << 22)) sbcs.sbbusyerror = false;
      return true;
    case DM_SBADDRESS3:
    case DM_SBADDRESS0:
    case DM_SBADDRESS1:
    case DM_SBADDRESS2:
    case DM_SBDATA0:
    case DM_SBDATA1:
    case DM_SBDATA2:
    case DM_SBDATA3: {
      // During a bus access, all of these writes are dropped and sbbusyerror is set.
      if (sb_busy()) {
        sbcs.sbbusyerror = true;
        return true;
      }
      // sbaddress3 is tested first. The remaining addresses up to DM_SBADDRESS2 are address words,
      // and the rest are data words.
      if (address == DM_SBADDRESS3)
        sbaddress[3] = value;
      else if (address <= DM_SBADDRESS2)
        sbaddress[address - DM_SBADDRESS0] = value;
      else
        sbdata[address - DM_SBDATA0] = value;
      // Only writing sbaddress0 (with sbreadonaddr set) or sbdata0 starts a bus access. For a
      // 64-bit write, sbdata1 must therefore be written before sbdata0.
      if (address == DM_SBADDRESS0 && sbcs.sberror == SBERROR_NONE && sbcs.sbreadonaddr &&
          !sbcs.sbbusyerror)
        sb_read_start();
      if (address == DM_SBDATA0 && sbcs.sberror == SBERROR_NONE && !sbcs.sbbusyerror)
        sb_write_start();
      return true;
    }
  }
  return false;
}

// ---- abstract commands ---------------------------------------------------------------

void debug_module_t::perform_abstract_command() {
  // A pending error blocks every new command until it is cleared through ABSTRACTCS.
  if (abstractcs.cmderr != CMDERR_NONE) return;
  if (abstractcs.busy) {
    abstractcs.cmderr = CMDERR_BUSY;
    return;
  }
  if (dmcontrol.hartsel <= 1 && !hart_available_state[dmcontrol.hartsel]) {
    abstractcs.cmderr = CMDERR_HALTRESUME;
    return;
  }
  // Only command type 0, register access, is supported.
  const uint32_t cmdtype = field(command, 31, 24);
  if (cmdtype != 0) {
    abstractcs.cmderr = CMDERR_NOTSUP;
    return;
  }
  if (!selected_hart_state().halted) {
    abstractcs.cmderr = CMDERR_HALTRESUME;
    return;
  }

  const uint32_t aarsize = field(command, 22, 20);
  const bool postexec = command & (1u << 18);
  const bool transfer = command & (1u << 17);
  const bool write = command & (1u << 16);
  const uint32_t regno = field(command, 15, 0);

  // The longest program is 11 words: an FP CSR access needs 5 words of FS setup, 2 for the access,
  // 3 to restore and 1 to finish. So 12 slots are enough.
  uint32_t words[12];
  unsigned n = 0;
  auto emit = [&](uint32_t w) { words[n++] = w; };
  const uint32_t data = DEBUG_DATA_START;

  if (transfer) {
    // Odd regno values from 0xc000 up are answered at once, without the hart and without setting
    // busy. Example: writing data0 = 100 with regno 0xc003 sets custom_base to 97, and a later
    // read of 0xc005 gives 5 + 97 = 102. Even values from 0xc000 up fall into no range and are
    // reported as unsupported.
    if (regno >= 0xc000 && (regno & 1)) {
      // Custom registers answer at once, without the hart.
      abstractcs.cmderr = CMDERR_NONE;
      if (write)
        custom_base = read32(dmdata, 0) - (regno - 0xc000);
      else {
        write32(dmdata, 0, (regno - 0xc000) + custom_base);
        write32(dmdata, 1, 0);
      }
      return;
    }
    const bool fpr = regno >= 0x1020 && regno <= 0x103f;
    const bool gpr = regno >= 0x1000 && regno <= 0x101f;
    const bool csr = regno <= 0x0fff;
    // aarsize 2 selects 32-bit access and 3 selects 64-bit access. Any other size, or a register
    // class the configuration disables, is unsupported.
    if ((csr && !config.support_abstract_csr_access) ||
        (fpr && !config.support_abstract_fpr_access) || !(csr || fpr || gpr) ||
        (aarsize != 2 && aarsize != 3)) {
      abstractcs.cmderr = CMDERR_NOTSUP;
      return;
    }
    const bool wide = aarsize == 3;
    // FP registers and the FP CSRs need mstatus.FS turned on around the access. s0 is saved in
    // dscratch0 and mstatus in dscratch1, and both are restored afterwards.
    const bool fs_on =
        regno == csr_num::fflags || regno == csr_num::frm || regno == csr_num::fcsr || fpr;
    if (fs_on) {
      emit(csrw(csr_num::dscratch0, S0));
      emit(csrr(S0, csr_num::mstatus));
      emit(csrw(csr_num::dscratch1, S0));
      // lui shifts its immediate left by 12, so MSTATUS_FS is passed shifted right by 12 to come
      // back out at its own bit positions.
      emit(lui(S0, uint32_t(csr_bits::MSTATUS_FS >> 12)));
      emit(csrs(csr_num::mstatus, S0));
    }
    // A CSR moves through s0, using the data address as an absolute immediate from x0. s0 is saved
    // and restored through dscratch0 here unless the FS wrapper already does it.
    if (csr) {
      if (!fs_on) emit(csrw(csr_num::dscratch0, S0));
      if (write) {
        emit(itype(wide ? enc::MATCH_ld : enc::MATCH_lw, S0, ZERO, data));
        emit(csrw(regno, S0));
      } else {
        emit(csrr(S0, regno));
        emit(stype(wide ? enc::MATCH_sd : enc::MATCH_sw, S0, ZERO, data));
      }
      if (!fs_on) emit(csrr(S0, csr_num::dscratch0));
    } else if (fpr) {
      const uint32_t f = regno - 0x1020;
      if (write)
        emit(itype(wide ? enc::MATCH_fld : enc::MATCH_flw, f, ZERO, data));
      else
        emit(stype(wide ? enc::MATCH_fsd : enc::MATCH_fsw, f, ZERO, data));
    } else {
      // GPRs load or store directly at the data address. Writing s0 also copies the new value into
      // dscratch0.
      const uint32_t x = regno - 0x1000;
      if (write) {
        emit(itype(wide ? enc::MATCH_ld : enc::MATCH_lw, x, ZERO, data));
        if (x == S0) emit(csrw(csr_num::dscratch0, S0));
      } else {
        emit(stype(wide ? enc::MATCH_sd : enc::MATCH_sw, x, ZERO, data));
      }
    }
    if (fs_on) {
      emit(csrr(S0, csr_num::dscratch1));
      emit(csrw(csr_num::mstatus, S0));
      emit(csrr(S0, csr_num::dscratch0));
    }
  }
  // With postexec, the last word is a jal from its own address, debug_abstract_start + 4 * n, into
  // the program buffer. Otherwise it is an ebreak.
  if (postexec)
    emit(jal_zero(debug_abstract_start + 4 * n, debug_progbuf_start));
  else
    emit(EBREAK);
  for (unsigned i = 0; i < n; i++) write32(debug_abstract, i, words[i]);

  // Setting GO starts the selected hart on the program. busy stays set until that hart reports
  // halted with GO clear and rti_remaining has counted down to zero.
  debug_rom_flags[selected_hart_id()] |= 1 << DEBUG_ROM_FLAG_GO;
  rti_remaining = config.abstract_rti;
  abstract_command_completed = false;
  abstractcs.busy = true;
}

// ---- Run-Test/Idle and the system bus ---------------------------------------------------

void debug_module_t::run_test_idle() {
  // Each call is one idle cycle. For example, with abstract_rti 2, a finished command needs two
  // calls before busy clears.
  if (rti_remaining != 0) rti_remaining--;
  if (rti_remaining == 0 && abstractcs.busy && abstract_command_completed) abstractcs.busy = false;
  // A bus read or write runs once its wait count, set to SB_WAIT at the start, reaches zero. The
  // address is advanced only after an access without error.
  if (sb_read_wait != 0 && --sb_read_wait == 0) {
    sb_read();
    if (sbcs.sberror == SBERROR_NONE) sb_autoincrement();
  }
  if (sb_write_wait != 0 && --sb_write_wait == 0) {
    sb_write();
    if (sbcs.sberror == SBERROR_NONE) sb_autoincrement();
  }
}

void debug_module_t::sb_autoincrement() {
  if (!sbcs.sbautoincrement || config.max_sba_data_width == 0) return;
  // Advances the low address word by the access size in bytes: sb_access_bits() / 8.
  sbaddress[0] += sb_access_bits() / 8;
}

void debug_module_t::sb_read_start() {
  // Starting while the bus is busy, or while sbbusyerror is already set, starts nothing and leaves
  // sbbusyerror set.
  if (sb_busy() || sbcs.sbbusyerror)
    sbcs.sbbusyerror = true;
  else
    sb_read_wait = SB_WAIT;
}

void debug_module_t::sb_write_start() {
  if (sb_busy() || sbcs.sbbusyerror)
    sbcs.sbbusyerror = true;
  else
    sb_write_wait = SB_WAIT;
}

bool debug_module_t::sb_address(reg_t* address) {
  // Access sizes above 3 are refused, as is any width larger than the configured maximum, and both
  // set BADSIZE. Only address words 0 and 1 form the address.
  if (sbcs.sbaccess > 3 || sb_access_bits() > config.max_sba_data_width) {
    sbcs.sberror = SBERROR_BADSIZE;
    return false;
  }
  *address = (reg_t(sbaddress[1]) << 32) | sbaddress[0];
  return true;
}

void debug_module_t::sb_read() {
  reg_t address;
  if (!sb_address(&address)) return;
  try {
    switch (sbcs.sbaccess) {
      case 0: sbdata[0] = sba_mmu->load<uint8_t>(address); break;
      case 1: sbdata[0] = sba_mmu->load<uint16_t>(address); break;
      case 2: sbdata[0] = sba_mmu->load<uint32_t>(address); break;
      case 3: {
        // A 64-bit read fills sbdata0 with the low half and sbdata1 with the high half.
        const uint64_t v = sba_mmu->load<uint64_t>(address);
        sbdata[0] = uint32_t(v);
        sbdata[1] = uint32_t(v >> 32);
        break;
      }
    }
  } catch (mem_trap_t&) {
    sbcs.sberror = SBERROR_BUSERROR;
  }
}

void debug_module_t::sb_write() {
  reg_t address;
  if (!sb_address(&address)) return;
  try {
    switch (sbcs.sbaccess) {
      case 0: sba_mmu->store<uint8_t>(address, uint8_t(sbdata[0])); break;
      case 1: sba_mmu->store<uint16_t>(address, uint16_t(sbdata[0])); break;
      case 2: sba_mmu->store<uint32_t>(address, sbdata[0]); break;
      case 3: sba_mmu->store<uint64_t>(address, (uint64_t(sbdata[1]) << 32) | sbdata[0]); break;
    }
  } catch (mem_trap_t&) {
    sbcs.sberror = SBERROR_BUSERROR;
  }
}

// A reset hart is marked running and as having been reset, and it leaves its halt group. Ids
// outside the table are ignored.
void debug_module_t::proc_reset(unsigned id) {
  if (id >= hart_state.size()) return;
  hart_state[id].halted = false;
  hart_state[id].havereset = true;
  hart_state[id].haltgroup = 0;
}
