// The debug trigger bank: tdata1 forms of every trigger type, legalisation,
// the privilege and context gate, address/data matching, instruction
// counting and trap triggers, and the bank's chain and priority rules.
#include "riscv/triggers.h"

#include "riscv/check.h"
#include "riscv/csrs.h"
#include "riscv/processor.h"
#include "riscv/trap.h"

namespace triggers {

namespace {

constexpr reg_t bit(unsigned n) { return reg_t(1) << n; }
// Returns bits hi..lo of val, shifted down, so field(0xabcd, 11, 4) is 0xbc. A width of 64 uses a
// full mask, since shifting 1 by 64 is undefined.
constexpr reg_t field(reg_t val, unsigned hi, unsigned lo) {
  return (val >> lo) & ((hi - lo >= 63) ? ~reg_t(0) : (bit(hi - lo + 1) - 1));
}
constexpr reg_t put(reg_t v, unsigned lo) { return v << lo; }

// The type sits in the top four bits of tdata1, with dmode just below it. That is bits 63..60 and
// 59 for XLEN 64, and bits 31..28 and 27 for XLEN 32.
reg_t type_bits(unsigned xlen, unsigned type) { return reg_t(type) << (xlen - 4); }
unsigned dmode_bit(unsigned xlen) { return xlen - 5; }
unsigned written_type(unsigned xlen, reg_t val) { return unsigned(field(val, xlen - 1, xlen - 4)); }

bool has_letter(const processor_t* proc, char letter) {
  return proc->get_state()->misa->extension_enabled_const(letter);
}
bool h_enabled(const processor_t* proc) { return proc->extension_enabled('H'); }

// The legal value of a stored mhselect, with and without H.
constexpr uint32_t warlize_if_h[8] = {0, 1, 2, 0, 4, 5, 6, 4};
// Without H every stored mhselect reads back as 0 or 4. With H, 3 and 7 become 0 and 4. Neither
// table yields 3 or 7, the two values that have no entry in mhselect_table.
constexpr uint32_t warlize_no_h[8] = {0, 0, 0, 0, 4, 4, 4, 4};
using mi = mhselect_interpretation;
// Indexed by the legal mhselect. Each entry says what is compared and whether mhvalue is widened
// by a bit of mhselect.
const std::optional<mi> mhselect_table[8] = {
    mi{0, mi::IGNORE, std::nullopt}, mi{1, mi::MCONTEXT, true}, mi{2, mi::VMID, true}, std::nullopt,
    mi{4, mi::MCONTEXT, false},      mi{5, mi::MCONTEXT, true}, mi{6, mi::VMID, true}, std::nullopt,
};

// The textra layout of tdata3 for one XLEN.
struct textra_layout_t {
  // The top and bottom bit positions of each tdata3 field. sselect always takes bits 1..0.
  unsigned mhvalue_hi, mhvalue_lo, mhselect_hi, mhselect_lo, sbytemask_hi, sbytemask_lo, svalue_hi,
      svalue_lo;
};
constexpr textra_layout_t TEXTRA32 = {31, 26, 25, 23, 19, 18, 17, 2};
// For XLEN 64, mhvalue takes 13 bits at 63..51, sbytemask 4 bits at 39..36 and svalue 32 bits at
// 33..2.
constexpr textra_layout_t TEXTRA64 = {63, 51, 50, 48, 39, 36, 33, 2};

}  // namespace

// ---- trigger_t -------------------------------------------------------------------

reg_t trigger_t::tdata3_read(const processor_t* proc) const noexcept {
  // Reads back the legal mhselect rather than the stored one, with every other field cut to its
  // width. A stored mhselect of 3 on a hart with H therefore reads as 0.
  const unsigned xlen = proc->get_xlen();
  const textra_layout_t& l = xlen == 32 ? TEXTRA32 : TEXTRA64;
  const reg_t svalue_mask = xlen == 32 ? 0xffff : 0xffffffff;
  const uint32_t legal = interpret_mhselect(h_enabled(proc)).mhselect;
  return put(field(mhvalue, l.mhvalue_hi - l.mhvalue_lo, 0), l.mhvalue_lo) |
         put(legal, l.mhselect_lo) |
         put(field(sbytemask, l.sbytemask_hi - l.sbytemask_lo, 0), l.sbytemask_lo) |
         put(svalue & svalue_mask, l.svalue_lo) | sselect;
}

// mhselect is stored as written and legalized only on read and use. Without S, svalue and sselect
// stay 0, and an sselect above SSELECT_MAXVAL also becomes 0.
void trigger_t::tdata3_write(const processor_t* proc, reg_t val) noexcept {
  const unsigned xlen = proc->get_xlen();
  const textra_layout_t& l = xlen == 32 ? TEXTRA32 : TEXTRA64;
  const bool has_s = has_letter(proc, 'S');
  mhvalue = uint32_t(field(val, l.mhvalue_hi, l.mhvalue_lo));
  mhselect = uint32_t(field(val, l.mhselect_hi, l.mhselect_lo));
  sbytemask = uint32_t(field(val, l.sbytemask_hi, l.sbytemask_lo));
  svalue = has_s ? uint32_t(field(val, l.svalue_hi, l.svalue_lo)) : 0;
  const uint32_t sel = uint32_t(field(val, 1, 0));
  sselect = has_s && sel <= SSELECT_MAXVAL ? sel : 0;
}

// Checks that the stored value fits three bits and that its legal value has an entry.
mhselect_interpretation trigger_t::interpret_mhselect(bool h) const noexcept {
  ISASIM_CHECK(mhselect < 8);
  const uint32_t legal = h ? warlize_if_h[mhselect] : warlize_no_h[mhselect];
  ISASIM_CHECK(legal < 8);
  ISASIM_CHECK(mhselect_table[legal].has_value());
  return *mhselect_table[legal];
}

// U and S use the virtualised bit when v is set. Any other privilege, such as the value 2, fails
// the check.
bool trigger_t::mode_match(reg_t prv, bool v) const noexcept {
  switch (prv) {
    case PRV_U: return v ? vu : u;
    case PRV_S: return v ? vs : s;
    case PRV_M: return m;
  }
  ISASIM_CHECK(false);
  return false;
}

bool trigger_t::textra_match(processor_t* proc) const noexcept {
  const state_t* st = proc->get_state();
  const unsigned xlen = proc->get_xlen();
  ISASIM_CHECK(sselect <= SSELECT_MAXVAL);
  // sselect 1 compares scontext with svalue, and each set sbytemask bit k leaves byte k out, so
  // sbytemask 0b0001 gives the mask 0xffffff00. On XLEN 32 only the low 16 bits are compared. A
  // CSR that does not exist reads as 0.
  if (sselect == 1) {
    reg_t mask = 0xffffffff;
    for (unsigned k = 0; k < 4; k++)
      if (sbytemask & (1u << k)) mask &= ~(reg_t(0xff) << (8 * k));
    if (xlen == 32) mask &= 0xffff;
    const reg_t scontext = st->scontext ? st->scontext->read() : 0;
    if (((scontext & 0xffffffff) ^ svalue) & mask) return false;
  } else if (sselect == 2) {
    // sselect 2 compares the ASID field of satp (bits 30..22, or 59..44) with the low 9 or 16 bits
    // of svalue.
    const reg_t satp = st->satp ? st->satp->read() : 0;
    const reg_t asid = xlen == 32 ? field(satp, 30, 22) : field(satp, 59, 44);
    const reg_t want = svalue & (xlen == 32 ? 0x1ff : 0xffff);
    if (asid != want) return false;
  }

  const mhselect_interpretation mhs = interpret_mhselect(h_enabled(proc));
  const reg_t w_mask = xlen == 32 ? 0x7f : 0x3fff;
  // With widening, x is mhvalue shifted up one bit, with bit 2 of the legal mhselect below it:
  // mhvalue 5 with mhselect 5 gives 11. x is then compared with the low 7 or 14 bits of mcontext,
  // or with the VMID field of hgatp.
  const reg_t x =
      mhs.shift_mhvalue.value_or(false) ? (reg_t(mhvalue) << 1) | (mhs.mhselect >> 2) : mhvalue;
  switch (mhs.compare) {
    case mhselect_interpretation::IGNORE: return true;
    case mhselect_interpretation::MCONTEXT:
      return ((st->mcontext ? st->mcontext->read() : 0) & w_mask) == x;
    case mhselect_interpretation::VMID: {
      const reg_t hgatp = st->hgatp ? st->hgatp->read() : 0;
      const reg_t vmid = xlen == 32 ? field(hgatp, 28, 22) : field(hgatp, 57, 44);
      return vmid == (x & w_mask);
    }
  }
  return false;
}

bool trigger_t::common_match(processor_t* proc, bool use_prior) const noexcept {
  const state_t* st = proc->get_state();
  // use_prior makes the trigger see the privilege from before the last change. This is how trap
  // triggers see the mode the trap came from.
  const reg_t prv = use_prior ? st->prior_prv : st->prv;
  const bool v = use_prior ? st->prior_v : st->v;
  if (!mode_match(prv, v)) return false;
  if (!textra_match(proc)) return false;
  if (get_action() != ACTION_DEBUG_EXCEPTION) return true;

  // A breakpoint exception would be taken where it cannot be handled.
  if (has_letter(proc, 'S')) {
    // A breakpoint-exception trigger does not match where the breakpoint would be taken with its
    // handler's interrupts off. That covers M with MIE clear, HS with SIE clear when medeleg
    // delegates breakpoints, and VS with vsstatus.SIE clear when both medeleg and hedeleg do.
    const reg_t medeleg = st->medeleg ? st->medeleg->read() : 0;
    if (prv == PRV_M && !(st->mstatus->read() & csr_bits::MSTATUS_MIE)) return false;
    if (prv == PRV_S && !v && !(st->sstatus->read() & csr_bits::MSTATUS_SIE) &&
        (medeleg & bit(trap_breakpoint::CAUSE)))
      return false;
    if (prv == PRV_S && v) {
      const reg_t hedeleg = st->hedeleg ? st->hedeleg->read() : 0;
      const reg_t vsstatus = st->vsstatus ? st->vsstatus->read() : 0;
      if (!(vsstatus & csr_bits::MSTATUS_SIE) && (medeleg & bit(trap_breakpoint::CAUSE)) &&
          (hedeleg & bit(trap_breakpoint::CAUSE)))
        return false;
    }
  } else if (prv == PRV_M) {
    // Without S, a match in M needs tcontrol to exist with MTE set.
    const bool mte = st->csr_map.count(csr_num::tcontrol) && st->tcontrol &&
                     (st->tcontrol->read() & csr_bits::TCONTROL_MTE);
    if (!mte) return false;
  }
  return true;
}

action_t trigger_t::legalize_action(reg_t val, reg_t action_mask, reg_t dmode_mask) noexcept {
  // The field is shifted down by dividing by the mask's lowest bit, which for 0xf << 12 is 0x1000.
  // Values above ACTION_MAXVAL become a debug exception, as does debug-mode entry on a write
  // without dmode.
  const reg_t a = (val & action_mask) / (action_mask & ~(action_mask << 1));
  if (a > ACTION_MAXVAL) return ACTION_DEBUG_EXCEPTION;
  if (a == ACTION_DEBUG_MODE && !(val & dmode_mask)) return ACTION_DEBUG_EXCEPTION;
  return action_t(a);
}

void trigger_t::write_mode_bits(const processor_t* proc, bool new_m, bool new_s,
                                bool new_u) noexcept {
  // m is always kept. s and u are forced to 0 on a hart without S or U.
  m = new_m;
  s = has_letter(proc, 'S') ? new_s : false;
  u = has_letter(proc, 'U') ? new_u : false;
}

// ---- disabled -------------------------------------------------------------------

reg_t disabled_trigger_t::tdata1_read(const processor_t* proc) const noexcept {
  const unsigned xlen = proc->get_xlen();
  return type_bits(xlen, TYPE_DISABLED) | put(dmode, dmode_bit(xlen));
}

void disabled_trigger_t::tdata1_write(processor_t* proc, reg_t val, bool) noexcept {
  // Only dmode is kept; every other written bit is dropped.
  dmode = field(val, dmode_bit(proc->get_xlen()), dmode_bit(proc->get_xlen()));
}

// ---- mcontrol and mcontrol6 ---------------------------------------------------------

unsigned mcontrol_common_t::legalize_match(unsigned match, reg_t maskmax) noexcept {
  switch (match) {
    case MATCH_EQUAL:
    case MATCH_GE:
    case MATCH_LT:
    case MATCH_MASK_LOW:
    case MATCH_MASK_HIGH: return match;
    // NAPOT is kept only when maskmax is nonzero. NAPOT without it, and any unknown value, fall
    // back to EQUAL.
    case MATCH_NAPOT: return maskmax != 0 ? MATCH_NAPOT : MATCH_EQUAL;
    default: return MATCH_EQUAL;
  }
}

bool mcontrol_common_t::simple_match(unsigned xlen, reg_t value) const noexcept {
  const reg_t t = tdata2;
  const unsigned h = xlen / 2;
  const reg_t low = bit(h) - 1;
  switch (match) {
    case MATCH_EQUAL: return value == t;
    case MATCH_NAPOT: {
      // The trailing ones of t and the zero above them are ignored; with 63
      // or more trailing ones nothing is left to compare and every value
      // matches.
      const unsigned ones = ~t == 0 ? 64 : unsigned(__builtin_ctzll(~t));
      const unsigned ignored = ones + 1;
      const reg_t mask = ignored >= 64 ? 0 : ~reg_t(0) << ignored;
      return ((value ^ t) & mask) == 0;
    }
    case MATCH_GE: return value >= t;
    case MATCH_LT: return value < t;
    // For the mask forms, the upper half of tdata2 is the mask and the lower half is the value to
    // match. On XLEN 32, tdata2 0xff001200 under MASK_LOW matches any input whose bits 15..8 are
    // 0x12.
    case MATCH_MASK_LOW: return (value & (t >> h) & low) == (t & low);
    case MATCH_MASK_HIGH: return ((value & t) >> h) == (t & low);
  }
  ISASIM_CHECK(0);
  return false;
}

std::optional<match_result_t> mcontrol_common_t::detect_memory_access_match(
    processor_t* proc, operation_t operation, reg_t address, std::optional<reg_t> data) noexcept {
  // The trigger must watch this kind of access and pass the common gate. With select set it
  // compares the data, so an access without data cannot match. A match records hit as
  // immediately-after or before, following timing.
  const bool watched = operation == OPERATION_EXECUTE ? execute
                       : operation == OPERATION_STORE ? store
                                                      : load;
  if (!watched) return std::nullopt;
  if (!common_match(proc)) return std::nullopt;
  reg_t value;
  if (select) {
    if (!data) return std::nullopt;
    value = *data;
  } else {
    value = address;
  }
  const unsigned xlen = proc->get_xlen();
  if (xlen == 32) value &= 0xffffffff;
  if (!simple_match(xlen, value)) return std::nullopt;
  set_hit(timing ? HIT_IMMEDIATELY_AFTER : HIT_BEFORE);
  return match_result_t{timing ? TIMING_AFTER : TIMING_BEFORE, action};
}

reg_t mcontrol_t::tdata1_read(const processor_t* proc) const noexcept {
  const unsigned xlen = proc->get_xlen();
  // The layout is maskmax in six bits at XLEN-11, hit 20, select 19, timing 18, action 15..12,
  // chain 11, match 10..7, m 6, s 4, u 3, execute 2, store 1, load 0.
  return type_bits(xlen, TYPE_MCONTROL) | put(dmode, dmode_bit(xlen)) |
         put(maskmax & 0x3f, xlen - 11) | put(hit, 20) | put(select, 19) | put(timing, 18) |
         put(action, 12) | put(chain, 11) | put(match, 7) | put(m, 6) | put(s, 4) | put(u, 3) |
         put(execute, 2) | put(store, 1) | put(load, 0);
}

void mcontrol_t::tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept {
  const unsigned xlen = proc->get_xlen();
  ISASIM_CHECK(written_type(xlen, val) == TYPE_MCONTROL);
  dmode = val & bit(dmode_bit(xlen));
  hit = val & bit(20);
  select = val & bit(19);
  // timing is derived from the raw bits. select with load forces after; otherwise execute forces
  // before; otherwise the written bit counts. All three set gives after.
  if ((val & bit(19)) && (val & bit(0)))
    timing = true;
  else if (val & bit(2))
    timing = false;
  else
    timing = val & bit(18);
  action = legalize_action(val, 0xf << 12, bit(dmode_bit(xlen)));
  // chain is forced to 0 when the bank does not allow it.
  chain = allow_chain ? bool(val & bit(11)) : false;
  match = legalize_match(unsigned(field(val, 10, 7)), maskmax);
  write_mode_bits(proc, val & bit(6), val & bit(4), val & bit(3));
  execute = val & bit(2);
  store = val & bit(1);
  load = val & bit(0);
}

reg_t mcontrol6_t::tdata1_read(const processor_t* proc) const noexcept {
  const unsigned xlen = proc->get_xlen();
  const bool h = h_enabled(proc);
  // The two-bit hit is split, with bit 0 at 22 and bit 1 at 25. vs and vu are stored as written
  // but read as 0 without H.
  return type_bits(xlen, TYPE_MCONTROL6) | put(dmode, dmode_bit(xlen)) | put((hit >> 1) & 1, 25) |
         put(h && vs, 24) | put(h && vu, 23) | put(hit & 1, 22) | put(select, 21) |
         put(action, 12) | put(chain, 11) | put(match, 7) | put(m, 6) | put(s, 4) | put(u, 3) |
         put(execute, 2) | put(store, 1) | put(load, 0);
}

void mcontrol6_t::tdata1_write(processor_t* proc, reg_t val, bool allow_chain) noexcept {
  const unsigned xlen = proc->get_xlen();
  ISASIM_CHECK(written_type(xlen, val) == TYPE_MCONTROL6);
  dmode = val & bit(dmode_bit(xlen));
  vs = val & bit(24);
  vu = val & bit(23);
  hit = hit_t(((val >> 22) & 1) | (((val >> 25) & 1) << 1));
  select = val & bit(21);
  action = legalize_action(val, 0xf << 12, bit(dmode_bit(xlen)));
  chain = allow_chain ? bool(val & bit(11)) : false;
  const unsigned mt = unsigned(field(val, 10, 7));
  // Match values up to MASK_HIGH are kept as written, with no maskmax test; any other value
  // becomes EQUAL.
  match = mt <= MATCH_MASK_HIGH ? mt : MATCH_EQUAL;
  write_mode_bits(proc, val & bit(6), val & bit(4), val & bit(3));
  execute = val & bit(2);
  store = val & bit(1);
  load = val & bit(0);
  // timing is not writable. It is after only for a trigger that selects data on loads.
  timing = select && load;
}

// ---- icount -----------------------------------------------------------------------

reg_t icount_t::tdata1_read(const processor_t* proc) const noexcept {
  const unsigned xlen = proc->get_xlen();
  const bool h = h_enabled(proc);
  // Reads return the stashed count and pending rather than the live ones, so a read sees the
  // values as of the last stash. The count fills the 14 bits at 23..10.
  return type_bits(xlen, TYPE_ICOUNT) | put(dmode, dmode_bit(xlen)) | put(h && vs, 26) |
         put(h && vu, 25) | put(hit, 24) | put(count_read_value & 0x3fff, 10) | put(m, 9) |
         put(pending_read_value, 8) | put(s, 7) | put(u, 6) | put(action, 0);
}

void icount_t::tdata1_write(processor_t* proc, reg_t val, bool) noexcept {
  const unsigned xlen = proc->get_xlen();
  ISASIM_CHECK(written_type(xlen, val) == TYPE_ICOUNT);
  // dmode can be set only while the hart is in debug mode. The written count and pending set both
  // the live values and their read copies.
  dmode = proc->get_state()->debug_mode ? bool(val & bit(dmode_bit(xlen))) : false;
  vs = val & bit(26);
  vu = val & bit(25);
  hit = val & bit(24);
  count = count_read_value = unsigned(field(val, 23, 10));
  pending = pending_read_value = val & bit(8);
  const bool new_m = val & bit(9);
  write_mode_bits(proc, new_m, val & bit(7), val & bit(6));
  // action is bits 5..0, so its mask's lowest bit is 1 and no shift applies.
  action = legalize_action(val, 0x3f, bit(dmode_bit(xlen)));
}

void icount_t::stash_read_values() {
  count_read_value = count;
  pending_read_value = pending;
}

std::optional<match_result_t> icount_t::detect_icount_fire(processor_t* proc) noexcept {
  // A pending count fires once: pending is cleared and hit is set, with before timing.
  if (!common_match(proc) || !pending) return std::nullopt;
  pending = false;
  hit = true;
  return match_result_t{TIMING_BEFORE, action};
}

void icount_t::detect_icount_decrement(processor_t* proc) noexcept {
  // Each matching step lowers a nonzero count, and the step that takes it from 1 to 0 sets
  // pending. With count 2, detect_icount_match decrements on its first two calls and fires on the
  // third. A count of 0 stays idle.
  if (!common_match(proc) || count == 0) return;
  if (count == 1) pending = true;
  count--;
}

// ---- itrigger and etrigger --------------------------------------------------------

void trap_common_t::write_common(processor_t* proc, reg_t val) noexcept {
  const unsigned xlen = proc->get_xlen();
  // hit sits at XLEN-6 (bit 58 or 26), with vs 12, vu 11, m 9, s 7, u 6 and action 5..0.
  hit = val & bit(xlen - 6);
  dmode = val & bit(dmode_bit(xlen));
  vs = val & bit(12);
  vu = val & bit(11);
  write_mode_bits(proc, val & bit(9), val & bit(7), val & bit(6));
  action = legalize_action(val, 0x3f, bit(dmode_bit(xlen)));
}

reg_t trap_common_t::read_common(const processor_t* proc, unsigned type) const noexcept {
  const unsigned xlen = proc->get_xlen();
  const bool h = h_enabled(proc);
  return type_bits(xlen, type) | put(dmode, dmode_bit(xlen)) | put(hit, xlen - 6) |
         put(h && vs, 12) | put(h && vu, 11) | put(m, 9) | put(s, 7) | put(u, 6) | put(action, 0);
}

std::optional<match_result_t> trap_common_t::detect_trap_match(processor_t* proc,
                                                               const trap_t& t) noexcept {
  // Matches against the privilege from before the trap. The cause is split into its interrupt bit
  // and code, and codes at or above XLEN fail the check, which keeps the shift in simple_match in
  // range. A match always has after timing.
  if (!common_match(proc, true)) return std::nullopt;
  const unsigned xlen = proc->get_xlen();
  const reg_t cause = t.get_cause();
  const bool interrupt = (cause >> (xlen - 1)) & 1;
  const reg_t code = cause & ~bit(xlen - 1);
  ISASIM_CHECK(code < xlen);
  if (!simple_match(interrupt, code)) return std::nullopt;
  hit = true;
  return match_result_t{TIMING_AFTER, action};
}

reg_t itrigger_t::tdata1_read(const processor_t* proc) const noexcept {
  return read_common(proc, TYPE_ITRIGGER) | put(nmi, 10);
}

void itrigger_t::tdata1_write(processor_t* proc, reg_t val, bool) noexcept {
  ISASIM_CHECK(written_type(proc->get_xlen(), val) == TYPE_ITRIGGER);
  write_common(proc, val);
  nmi = val & bit(10);
}

bool itrigger_t::simple_match(bool interrupt, reg_t code) const {
  if (!interrupt) return false;
  // Interrupt code 0 is decided by the nmi bit, and any other code by that bit of tdata2, so
  // tdata2 0x80 matches interrupt 7.
  if (code == 0) return nmi;
  return (tdata2 >> code) & 1;
}

reg_t etrigger_t::tdata1_read(const processor_t* proc) const noexcept {
  return read_common(proc, TYPE_ETRIGGER);
}

void etrigger_t::tdata1_write(processor_t* proc, reg_t val, bool) noexcept {
  ISASIM_CHECK(written_type(proc->get_xlen(), val) == TYPE_ETRIGGER);
  write_common(proc, val);
}

bool etrigger_t::simple_match(bool interrupt, reg_t code) const {
  // Exceptions only, so a tdata2 with bit 3 set matches breakpoints (cause 3).
  if (interrupt) return false;
  return (tdata2 >> code) & 1;
}

// ---- the bank ----------------------------------------------------------------------

module_t::module_t(unsigned count) {
  triggers.reserve(count);
  // Every slot starts disabled. The bank owns these objects and the destructor frees them.
  for (unsigned i = 0; i < count; i++) triggers.push_back(new disabled_trigger_t);
}

module_t::~module_t() {
  for (trigger_t* t : triggers) delete t;
}

reg_t module_t::tdata1_read(unsigned index) const noexcept {
  return triggers[index]->tdata1_read(proc);
}

bool module_t::tdata1_write(unsigned index, reg_t val) noexcept {
  const bool in_debug = proc->get_state()->debug_mode;
  const unsigned xlen = proc->get_xlen();
  const reg_t dmode_mask = bit(dmode_bit(xlen));
  // A trigger with dmode set can be changed only in debug mode. A refused write returns false and
  // changes nothing.
  if (triggers[index]->get_dmode() && !in_debug) return false;

  bool allow_chain = true;
  // When the next trigger is debug-only, chain may be set only by a write with dmode set.
  if (index + 1 < triggers.size() && triggers[index + 1]->get_dmode())
    allow_chain = val & dmode_mask;

  // Outside debug mode, dmode is stripped from the written value. A trigger that a non-debug
  // predecessor chains into cannot be made debug-only.
  const reg_t v = in_debug ? val : val & ~dmode_mask;
  if (index > 0 && !triggers[index - 1]->get_dmode() && triggers[index - 1]->get_chain() &&
      (v & dmode_mask))
    return false;

  // The type comes from the written value and picks a new object, and an unknown type gives a
  // disabled trigger. tdata2 and tdata3 are read before the old object is deleted and written back
  // after the new tdata1, so a type change keeps them, with tdata3 in its legalized read form.
  const unsigned type = written_type(xlen, val);
  const reg_t saved_tdata2 = triggers[index]->tdata2_read();
  const reg_t saved_tdata3 = triggers[index]->tdata3_read(proc);
  delete triggers[index];
  trigger_t* t;
  switch (type) {
    case TYPE_MCONTROL: t = new mcontrol_t; break;
    case TYPE_ICOUNT: t = new icount_t; break;
    case TYPE_ITRIGGER: t = new itrigger_t; break;
    case TYPE_ETRIGGER: t = new etrigger_t; break;
    case TYPE_MCONTROL6: t = new mcontrol6_t; break;
    default: t = new disabled_trigger_t; break;
  }
  triggers[index] = t;
  t->tdata1_write(proc, v, allow_chain);
  t->tdata2_write(saved_tdata2);
  t->tdata3_write(proc, saved_tdata3);
  proc->trigger_updated(triggers);
  return true;
}

reg_t module_t::tdata2_read(unsigned index) const noexcept {
  return triggers[index]->tdata2_read();
}

bool module_t::tdata2_write(unsigned index, reg_t val) noexcept {
  // The same dmode rule applies as for tdata1, and the hart's flags are rebuilt after the write.
  if (triggers[index]->get_dmode() && !proc->get_state()->debug_mode) return false;
  triggers[index]->tdata2_write(val);
  proc->trigger_updated(triggers);
  return true;
}

reg_t module_t::tdata3_read(unsigned index) const noexcept {
  return triggers[index]->tdata3_read(proc);
}

bool module_t::tdata3_write(unsigned index, reg_t val) noexcept {
  if (triggers[index]->get_dmode() && !proc->get_state()->debug_mode) return false;
  triggers[index]->tdata3_write(proc, val);
  proc->trigger_updated(triggers);
  return true;
}

reg_t module_t::tinfo_read(unsigned) const noexcept { return TINFO_VALUE; }

namespace {
// Keeps the answer with the highest action; the earlier one on a tie.
void keep_winner(std::optional<match_result_t>& winner,
                 const std::optional<match_result_t>& candidate) {
  // The strict comparison keeps the earlier trigger on a tie.
  if (candidate && (!winner || candidate->action > winner->action)) winner = candidate;
}
}  // namespace

std::optional<match_result_t> module_t::detect_memory_access_match(
    operation_t operation, reg_t address, std::optional<reg_t> data) noexcept {
  // In debug mode there is no match. A trigger with chain set only gates the next one: its own
  // match is never kept, and its miss skips the next trigger, plus each later one while the
  // skipped ones chain on. With triggers 0 (chained) and 1, trigger 1's match counts only if
  // trigger 0 matched too.
  if (proc->get_state()->debug_mode) return std::nullopt;
  std::optional<match_result_t> winner;
  bool chain_ok = true;
  for (trigger_t* t : triggers) {
    if (!chain_ok) {
      chain_ok = !t->get_chain();
      continue;
    }
    const auto result = t->detect_memory_access_match(proc, operation, address, data);
    if (result) {
      if (!t->get_chain()) keep_winner(winner, result);
    } else {
      chain_ok = !t->get_chain();
    }
  }
  return winner;
}

std::optional<match_result_t> module_t::detect_icount_match() noexcept {
  // Every trigger gets its chance to fire first. If the winner enters debug mode, no count is
  // decremented on this step. Read values are stashed on every call made outside debug mode.
  if (proc->get_state()->debug_mode) return std::nullopt;
  std::optional<match_result_t> winner;
  for (trigger_t* t : triggers) keep_winner(winner, t->detect_icount_fire(proc));
  if (!(winner && winner->action == ACTION_DEBUG_MODE))
    for (trigger_t* t : triggers) t->detect_icount_decrement(proc);
  for (trigger_t* t : triggers) t->stash_read_values();
  return winner;
}

std::optional<match_result_t> module_t::detect_trap_match(const trap_t& t) noexcept {
  if (proc->get_state()->debug_mode) return std::nullopt;
  std::optional<match_result_t> winner;
  // Every trigger is tried, and the highest action wins.
  for (trigger_t* trig : triggers) keep_winner(winner, trig->detect_trap_match(proc, t));
  return winner;
}

}  // namespace triggers
