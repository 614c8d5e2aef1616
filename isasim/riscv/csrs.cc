// The CSR classes: access checks, write legalisation, side effects and
// commit-log records.
#include "riscv/csrs.h"

#include <cstdio>
#include <cstdlib>

#include "riscv/check.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"
#include "riscv/trap.h"
#include "riscv/triggers.h"

using namespace csr_bits;

namespace {

// Throws an illegal-instruction trap that carries the instruction bits. Because it is
// [[noreturn]], callers can chain checks as plain ifs: the first check that fails ends the whole
// permission check.
[[noreturn]] void illegal(insn_t insn) { throw trap_illegal_instruction(false, insn.bits()); }
// Same as illegal, but raises the virtual-instruction trap. Checks use it when an access fails
// only because V is set, so that a hypervisor can handle it.
[[noreturn]] void virtual_insn(insn_t insn) { throw trap_virtual_instruction(false, insn.bits()); }

// A misa letter in the current misa value.
bool misa_has(const state_t* state, char letter) { return state->misa->extension_enabled(letter); }

// Flushes the translation cache through the hart's MMU. If get_mmu returns null the flush is
// skipped, so callers never test for an MMU themselves.
void flush_tlb(processor_t* hart) {
  if (mmu_t* mmu = hart->get_mmu()) mmu->flush_tlb();
}

// A privilege below M.
bool below_m(const state_t* state) { return state->prv < PRV_M; }

// The counter enables of a counter view, bit `bit` of mcounteren,
// hcounteren and scounteren.
bool counter_enabled(const csr_t_p& counteren, unsigned bit) {
  // Only the low 32 bits of the counteren are examined, so bit must be 0 to 31. For example, with
  // bit 1 and a counteren value of 0b110, the shift gives 0b11 and the function returns 1.
  return ((counteren->read() & 0xffffffff) >> bit) & 1;
}
// The three layers are checked in a fixed order: mcounteren first (illegal), then hcounteren under
// V (virtual), then scounteren in U or VU (virtual if V, else illegal). The order decides which
// trap wins when several enables are clear. For example, in VU-mode with both mcounteren and
// hcounteren clear, illegal is raised, not virtual.
void check_counter_enables(const state_t* state, insn_t insn, unsigned bit) {
  // M-mode is never blocked by mcounteren. Below M the hart's mcounteren bit must be set.
  const bool m_ok = state->prv == PRV_M || counter_enabled(state->mcounteren, bit);
  const bool h_ok = !state->v || counter_enabled(state->hcounteren, bit);
  // scounteren is consulted only in U-mode, or VU-mode since prv is then U, and only when S is in
  // misa. In every other case it counts as enabled.
  const bool s_ok =
      !(misa_has(state, 'S') && state->prv == PRV_U) || counter_enabled(state->scounteren, bit);
  if (!m_ok) illegal(insn);
  if (!h_ok) virtual_insn(insn);
  // A clear scounteren bit gives a virtual-instruction trap when V is set. In plain U-mode it is
  // an illegal instruction.
  if (!s_ok) {
    if (state->v) virtual_insn(insn);
    illegal(insn);
  }
}

// The state-enable rule of registers guarded by a bit of stateen0 at every
// lower level (fcsr with Zfinx, jvt).
void check_stateen0(const state_t* state, insn_t insn, reg_t bit) {
  // The checks follow the same layered order as the counter enables. A clear mstateen0 bit below M
  // is illegal. A clear hstateen0 bit under V is a virtual-instruction trap. A clear sstateen0 bit
  // in U or VU is virtual under V and illegal otherwise.
  if (below_m(state) && !(state->mstateen[0]->read() & bit)) illegal(insn);
  if (state->v && !(state->hstateen[0]->read() & bit)) virtual_insn(insn);
  if (misa_has(state, 'S') && state->prv == PRV_U && !(state->sstateen[0]->read() & bit)) {
    if (state->v) virtual_insn(insn);
    illegal(insn);
  }
}

}  // namespace

// ---------------------------------------------------------------- csr_t

csr_t::csr_t(processor_t* const proc, const reg_t addr)
    : hart(proc), state(proc->get_state()), number(addr), min_priv(get_field(addr, 0x300)),
      read_only(get_field(addr, 0xc00) == 3) {}

csr_t::~csr_t() {}

// The privilege level required here is min_priv, taken from bits 9:8 of the CSR number. The
// read-only flag marks numbers whose bits 11:10 are 3. Both are fixed in the constructor, and
// every override that chains to this method inherits these rules.
void csr_t::verify_permissions(insn_t insn, bool write) const {
  // HS-mode counts above VS-mode.
  const unsigned priv = state->prv == PRV_S && !state->v ? PRV_HS : state->prv;
  // An H-level register (min_priv PRV_HS) without H in misa, or an S-level register without S, is
  // illegal at every privilege, M included. These tests come before the privilege comparison.
  if (min_priv == PRV_HS && !misa_has(state, 'H')) illegal(insn);
  if (min_priv == PRV_S && !misa_has(state, 'S')) illegal(insn);
  // A write to a read-only number is illegal even from M-mode. It is tested before the privilege
  // comparison, so it never turns into a virtual-instruction trap.
  if (write && read_only) illegal(insn);
  // priv is raised to PRV_HS for S-mode with V clear, so HS-mode ranks above VS-mode. When the
  // privilege is too low under V and the register is HS level or below, a virtual-instruction trap
  // is raised. M-level registers, or any failure with V clear, give illegal instead.
  if (priv < min_priv) {
    if (state->v && min_priv <= PRV_HS) virtual_insn(insn);
    illegal(insn);
  }
}

// Every architectural write passes through here. The subclass's unlogged_write legalises and
// stores the value, then returns whether a record should be made under this register's number.
// Classes that forward to another register's write return false, so only the target's own record
// appears and nothing is logged twice.
void csr_t::write(const reg_t val) noexcept {
  if (unlogged_write(val)) log_write();
}

// By default the logged value is the value read back after the write. Split halves and counters
// override this, because what they store differs from what the write means.
reg_t csr_t::written_value() const noexcept { return read(); }

// Nothing is computed unless commit logging is on, so written_value overrides are not evaluated
// otherwise.
void csr_t::log_write() const noexcept {
  if (hart->get_log_commits_enabled()) log_special_write(number, written_value());
}

// The key shifts the CSR address left by four and ORs in COMMIT_LOG_CSR, keeping CSR records apart
// from other record kinds in the same map. The 64-bit value sits in the first word of a 128-bit
// slot, and the second word is zero.
void csr_t::log_special_write(const reg_t address, const reg_t val) const noexcept {
  if (hart->get_log_commits_enabled())
    state->reg_write_log[(address << 4) | COMMIT_LOG_CSR] = float128_t{{val, 0}};
}

// ------------------------------------------------------- generic classes

basic_csr_t::basic_csr_t(processor_t* const proc, const reg_t addr, const reg_t init)
    : csr_t(proc, addr), value(init) {}

// Stores val with no legalisation and always asks for a log record. Subclasses mask the value
// first and then call this.
bool basic_csr_t::unlogged_write(const reg_t val) noexcept {
  value = val;
  return true;
}

masked_csr_t::masked_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                           const reg_t init)
    : basic_csr_t(proc, addr, init), mask(mask) {}

// Only bits set in mask take the new value, and the rest keep what read() shows. For example, with
// mask 0x0f, current 0xa5 and val 0x3c, the result is 0x0c | 0xa0 = 0xac. read() may be
// overridden, so the kept bits come from the subclass's view of the register.
bool masked_csr_t::unlogged_write(const reg_t val) noexcept {
  return basic_csr_t::unlogged_write((val & mask) | (read() & ~mask));
}

// The wrapper takes orig's CSR number, so permission checks and instruction decoding see the
// non-virtual number even when V redirects reads and writes to virt.
virtualized_csr_t::virtualized_csr_t(processor_t* const proc, csr_t_p orig, csr_t_p virt)
    : csr_t(proc, orig->number), nonvirtual_csr(orig), virtual_csr(virt) {}

// V is sampled at each access, so the same object shows HS state or VS state depending on the
// current mode.
reg_t virtualized_csr_t::read() const noexcept { return readvirt(state->v); }

// Lets a caller pick the side explicitly, whatever the current V.
reg_t virtualized_csr_t::readvirt(bool virt) const noexcept {
  return virt ? virtual_csr->read() : nonvirtual_csr->read();
}

bool virtualized_csr_t::unlogged_write(const reg_t val) noexcept {
  // Logged under the number of the register that V selects.
  if (state->v)
    virtual_csr->write(val);
  else
    nonvirtual_csr->write(val);
  // The inner register's write has already logged under its own number. Returning false avoids a
  // second record under the wrapper's number.
  return false;
}

// --------------------------------------------------------- trap registers

epc_csr_t::epc_csr_t(processor_t* const proc, const reg_t addr) : csr_t(proc, addr), value(0) {}

// Bit 0 is dropped when the value is stored. Bit 1 is hidden only on read when Zca is off. A
// stored address with bit 1 set therefore reads as aligned, and shows its bit 1 again if Zca is
// turned back on.
reg_t epc_csr_t::read() const noexcept {
  return value & (hart->extension_enabled(EXT_ZCA) ? ~reg_t(0) : ~reg_t(2));
}

// Bit 0 can never be set, so an exception return always targets an even address.
bool epc_csr_t::unlogged_write(const reg_t val) noexcept {
  value = val & ~reg_t(1);
  return true;
}

tvec_csr_t::tvec_csr_t(processor_t* const proc, const reg_t addr) : csr_t(proc, addr), value(0) {}

reg_t tvec_csr_t::read() const noexcept { return value; }

// Both low mode bits are cleared, so the stored base is 4-byte aligned and the register always
// reads back with mode 0.
bool tvec_csr_t::unlogged_write(const reg_t val) noexcept {
  // Only direct mode is stored.
  value = val & ~reg_t(3);
  return true;
}

// Starts at 0. Its only legalisation is the read-side copying of the interrupt flag.
cause_csr_t::cause_csr_t(processor_t* const proc, const reg_t addr) : basic_csr_t(proc, addr, 0) {}

// The flag bit is copied, not moved. For example, with max_xlen 64, xlen 32 and a stored value of
// 0x8000000000000007, read returns 0x8000000080000007. The stored word is unchanged.
reg_t cause_csr_t::read() const noexcept {
  const reg_t val = basic_csr_t::read();
  // The interrupt flag is stored at the top of the widest XLEN; show it at
  // the top of the current one too.
  const unsigned max_xlen = hart->get_max_xlen();
  const unsigned xlen = hart->get_xlen();
  // When the hart runs at its widest XLEN, the stored value is returned as it is.
  if (max_xlen > xlen) return val | ((val >> (max_xlen - 1)) << (xlen - 1));
  return val;
}

// ------------------------------------------------------------ status family

base_status_csr_t::base_status_csr_t(processor_t* const proc, const reg_t addr)
    : csr_t(proc, addr), supervisor_paging(proc->get_state()->misa->extension_enabled_const('S') &&
                                           proc->supports_impl(IMPL_MMU)),
      sstatus_write_mask(compute_sstatus_write_mask()),
      sstatus_read_mask(sstatus_write_mask | MSTATUS_UBE | MSTATUS_UXL |
                        (proc->get_const_xlen() == 32 ? MSTATUS32_SD : MSTATUS64_SD)) {}

// Evaluated in the constructor and stored as sstatus_write_mask. It reads supervisor_paging, so
// that member must already be initialised when the constructor runs.
reg_t base_status_csr_t::compute_sstatus_write_mask() const noexcept {
  const bool has_s = misa_has(state, 'S');
  // Zfinx keeps FS at 0.
  const bool has_fs = (has_s || misa_has(state, 'F')) && !hart->extension_enabled(EXT_ZFINX);
  // VS is writable only when the vector unit reports a nonzero VLEN.
  const bool has_vs = hart->VU().get_vlen() != 0;
  return (has_s ? MSTATUS_SIE | MSTATUS_SPIE | MSTATUS_SPP : 0) | (has_fs ? MSTATUS_FS : 0) |
         (has_vs ? MSTATUS_VS : 0) | (hart->any_custom_extensions() ? MSTATUS_XS : 0) |
         (supervisor_paging ? MSTATUS_SUM | MSTATUS_MXR : 0) |
         (hart->extension_enabled(EXT_ZICFILP) ? MSTATUS_SPELP : 0) |
         (hart->extension_enabled(EXT_SSDBLTRP) ? MSTATUS_SDT : 0);
}

// SD is set when any of FS, VS or XS has both of its bits set. For example, FS=3 sets SD, while
// FS=2 with VS=0 and XS=0 clears it. SD is never taken from the written value.
reg_t base_status_csr_t::adjust_sd(const reg_t val) const noexcept {
  // SD sits at the top of the calling hart's XLEN.
  const reg_t sd_bit = hart->get_xlen() == 64 ? MSTATUS64_SD : MSTATUS32_SD;
  if ((val & MSTATUS_FS) == MSTATUS_FS || (val & MSTATUS_VS) == MSTATUS_VS ||
      (val & MSTATUS_XS) == MSTATUS_XS)
    return val | sd_bit;
  return val & ~sd_bit;
}

// These are the fields whose change alters the effective privilege or permissions of translated
// accesses. SUM and MXR are included only with supervisor paging.
reg_t base_status_csr_t::tlb_flush_mask() const noexcept {
  return MSTATUS_MPP | MSTATUS_MPRV | (supervisor_paging ? MSTATUS_SUM | MSTATUS_MXR : 0);
}

// The comparison is against the current read(), so callers must call this before storing the new
// value.
void base_status_csr_t::maybe_flush_tlb(const reg_t newval) noexcept {
  if ((read() ^ newval) & tlb_flush_mask()) flush_tlb(hart);
}

// The initial value reads state->misa, so misa must exist before mstatus is constructed.
mstatus_csr_t::mstatus_csr_t(processor_t* const proc, const reg_t addr)
    : base_status_csr_t(proc, addr), value(compute_mstatus_initial_value()) {}

// MPP starts at U when U exists, otherwise at M. On RV64, UXL and SXL are set to 2 for the modes
// that exist. For example, RV64 with U and S starts with MPP=U and UXL=SXL=2. Any XLEN other than
// 32 or 64 with U or S aborts.
reg_t mstatus_csr_t::compute_mstatus_initial_value() const noexcept {
  const bool has_u = state->misa->extension_enabled_const('U');
  const bool has_s = state->misa->extension_enabled_const('S');
  const unsigned xlen = hart->get_xlen();
  if ((has_u || has_s) && xlen != 32 && xlen != 64) abort();
  // UXL and SXL exist only on RV64.
  const reg_t xl = xlen == 64 ? 2 : 0;
  reg_t val = set_field(0, MSTATUS_MPP, has_u ? PRV_U : PRV_M);
  if (has_u) val = set_field(val, MSTATUS_UXL, xl);
  if (has_s) val = set_field(val, MSTATUS_SXL, xl);
  if (hart->extension_enabled(EXT_SMDBLTRP)) val |= MSTATUS_MDT;
  return val;
}

// The steps run in order: legalise MPP, build the writable mask from the current misa and
// extensions, merge, clear FS when F is absent, flush the TLB if needed, then store with SD
// recomputed. SD lies outside every mask, so only adjust_sd ever sets it.
bool mstatus_csr_t::unlogged_write(const reg_t val) noexcept {
  const bool has_h = misa_has(state, 'H');
  // A privilege the hart cannot enter is replaced by the value legalize_privilege returns, before
  // masking.
  const reg_t mpp = hart->legalize_privilege(get_field(val, MSTATUS_MPP));
  const reg_t mask =
      sstatus_write_mask | MSTATUS_MIE | MSTATUS_MPIE | MSTATUS_MPP | MSTATUS_TW |
      (misa_has(state, 'U') ? MSTATUS_MPRV : 0) | (misa_has(state, 'S') ? MSTATUS_TSR : 0) |
      (supervisor_paging ? MSTATUS_TVM : 0) | (has_h ? MSTATUS_MPV | MSTATUS_GVA : 0) |
      (hart->extension_enabled(EXT_SMDBLTRP) ? MSTATUS_MDT : 0) |
      (hart->extension_enabled(EXT_ZICFILP) ? MSTATUS_SPELP | MSTATUS_MPELP : 0) |
      (hart->extension_enabled(EXT_SSDBLTRP) ? MSTATUS_SDT : 0);
  // The legalised MPP is put back into val before masking. Bits outside mask keep the stored
  // value.
  reg_t new_mstatus = (set_field(val, MSTATUS_MPP, mpp) & mask) | (value & ~mask);
  // Without F (Zfinx included) FS stays Off; with F it is written as given.
  if (!misa_has(state, 'F')) new_mstatus &= ~MSTATUS_FS;
  // Runs before the store, because it compares against the old value, and only after the FS
  // clearing, so the flush decision uses the final bits.
  maybe_flush_tlb(new_mstatus);
  value = adjust_sd(new_mstatus);
  return true;
}

// Holds no value of its own. Every read and write goes to the shared mstatus object.
sstatus_proxy_csr_t::sstatus_proxy_csr_t(processor_t* const proc, const reg_t addr,
                                         mstatus_csr_t_p mstatus)
    : base_status_csr_t(proc, addr), mstatus(mstatus) {}

// Reads mstatus's stored field directly through the sstatus read mask. SDT is visible only while
// menvcfg.DTE is set.
reg_t sstatus_proxy_csr_t::read() const noexcept {
  const bool dte = state->menvcfg->read() & ENVCFG_DTE;
  const reg_t read_mask = sstatus_read_mask & ~(dte ? 0 : MSTATUS_SDT);
  return mstatus->value & read_mask;
}

// The result goes through mstatus->write, so mstatus's own masking, TLB check, SD recompute and
// logging all apply. Returning false keeps the record under mstatus's number only.
bool sstatus_proxy_csr_t::unlogged_write(const reg_t val) noexcept {
  const bool dte = state->menvcfg->read() & ENVCFG_DTE;
  const reg_t adj_write_mask = sstatus_write_mask & ~(dte ? 0 : MSTATUS_SDT);
  // The sstatus write mask must fit in the low 32 bits, and ISASIM_CHECK enforces this.
  ISASIM_CHECK((adj_write_mask & 0xffffffffU) == adj_write_mask);
  reg_t new_mstatus = (val & adj_write_mask) | (mstatus->value & ~adj_write_mask);
  // Setting SDT forces SIE clear in the same write. For example, writing SDT=1 with SIE=1 stores
  // SIE=0.
  if (new_mstatus & MSTATUS_SDT) new_mstatus &= ~MSTATUS_SIE;
  mstatus->write(new_mstatus);
  return false;
}

// Starts as a copy of mstatus's sstatus-visible bits, so state->mstatus must be constructed first.
vsstatus_csr_t::vsstatus_csr_t(processor_t* const proc, const reg_t addr)
    : base_status_csr_t(proc, addr), value(proc->get_state()->mstatus->read() & sstatus_read_mask) {
}

// Unlike sstatus, DTE here comes from henvcfg, not menvcfg.
reg_t vsstatus_csr_t::read() const noexcept {
  const bool dte = state->henvcfg->read() & ENVCFG_DTE;
  return value & (sstatus_read_mask & ~(dte ? 0 : MSTATUS_SDT));
}

// The same SDT and SIE rule as sstatus applies. The TLB check runs only while V is set, and with V
// clear a change never flushes. SD is recomputed from the stored value's own FS, VS and XS.
bool vsstatus_csr_t::unlogged_write(const reg_t val) noexcept {
  const bool dte = state->henvcfg->read() & ENVCFG_DTE;
  const reg_t write_mask = sstatus_write_mask & ~(dte ? 0 : MSTATUS_SDT);
  reg_t newval = (val & write_mask) | (value & ~write_mask);
  if (newval & MSTATUS_SDT) newval &= ~MSTATUS_SIE;
  if (state->v) maybe_flush_tlb(newval);
  value = adjust_sd(newval);
  return true;
}

// Keeps typed pointers to both sides alongside the base wrapper's pointers, because dirty and
// enabled need the status-specific classes.
sstatus_csr_t::sstatus_csr_t(processor_t* const proc, sstatus_proxy_csr_t_p orig,
                             vsstatus_csr_t_p virt)
    : virtualized_csr_t(proc, orig, virt), nonvirtual_sstatus(orig), virtual_sstatus(virt) {}

// Only FS and VS can be marked. A field is marked only if it is currently enabled, and the
// function returns early when every requested field is already Dirty on each side that matters.
// For example, with dirties = FS|VS, FS enabled and VS Off, only FS is marked.
void sstatus_csr_t::dirty(const reg_t dirties) {
  // A field that is Off stays Off: dirtying it from outside changes nothing.
  reg_t fields = 0;
  for (const reg_t field : {MSTATUS_FS, MSTATUS_VS})
    if ((dirties & field) && enabled(field)) fields |= field;
  if (!fields) return;

  // Under V both the non-virtual and the virtual status must already be Dirty to skip the writes.
  // With V clear the virtual side is ignored.
  const bool orig_dirty = (nonvirtual_sstatus->read() & fields) == fields;
  const bool virt_dirty = !state->v || (virtual_sstatus->read() & fields) == fields;
  if (orig_dirty && virt_dirty) return;

  // These writes go through the proxy and vsstatus write paths, so masks, SD recomputation and
  // logging apply as for any CSR write.
  nonvirtual_sstatus->write(nonvirtual_sstatus->read() | fields);
  if (state->v) virtual_sstatus->write(virtual_sstatus->read() | fields);
}

// Any nonzero field state counts as enabled. Under V the field must be nonzero in both sstatus and
// vsstatus.
bool sstatus_csr_t::enabled(const reg_t which) {
  if ((nonvirtual_sstatus->read() & which) == 0) return false;
  return !state->v || (virtual_sstatus->read() & which) != 0;
}

mnstatus_csr_t::mnstatus_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, 0) {}

// Stores val with no masking, legalisation or NMIE rule, and returns whatever the basic store
// returns.
bool mnstatus_csr_t::bare_write(const reg_t val) noexcept {
  return basic_csr_t::unlogged_write(val);
}

// Only MNPP, MNPV (with H) and NMIE can change. For example, with NMIE currently 1 the mask leaves
// NMIE out, so writing 0 keeps it at 1. With NMIE at 0, writing 1 sets it.
bool mnstatus_csr_t::unlogged_write(const reg_t val) noexcept {
  const reg_t mnpp = hart->legalize_privilege(get_field(val, MNSTATUS_MNPP));
  // NMIE can be set but never cleared by a write.
  const reg_t mask = MNSTATUS_MNPP | (misa_has(state, 'H') ? MNSTATUS_MNPV : 0) |
                     ((read() & MNSTATUS_NMIE) ? 0 : MNSTATUS_NMIE);
  // Everything in val except MNPV, NMIE and the legalised MNPP is dropped before the mask is
  // applied. The mask then decides which of those may change.
  const reg_t requested =
      (val & (MNSTATUS_MNPV | MNSTATUS_NMIE)) | set_field(0, MNSTATUS_MNPP, mnpp);
  return basic_csr_t::unlogged_write((requested & mask) | (read() & ~mask));
}

// The low-half view of a 64-bit register on RV32. Reads, permission checks and the logged value
// all come from full_csr.
rv32_low_csr_t::rv32_low_csr_t(processor_t* const proc, const reg_t addr, csr_t_p full_csr)
    : csr_t(proc, addr), full_csr(full_csr) {}

reg_t rv32_low_csr_t::read() const noexcept { return full_csr->read() & 0xffffffffU; }

// Both halves use the full register's permission rules.
void rv32_low_csr_t::verify_permissions(insn_t insn, bool write) const {
  full_csr->verify_permissions(insn, write);
}

// Calls full_csr's unlogged_write directly, so the full register's number is never logged, and the
// record is made under this half's number. For example, with the full register's written_value at
// 0x0000000500000009 and val 0x12, the full register receives 0x0000000500000012.
bool rv32_low_csr_t::unlogged_write(const reg_t val) noexcept {
  return full_csr->unlogged_write((full_csr->written_value() >> 32 << 32) | (val & 0xffffffffU));
}

reg_t rv32_low_csr_t::written_value() const noexcept {
  return full_csr->written_value() & 0xffffffffU;
}

// The high-half counterpart: bits 63:32 of full_csr.
rv32_high_csr_t::rv32_high_csr_t(processor_t* const proc, const reg_t addr, csr_t_p full_csr)
    : csr_t(proc, addr), full_csr(full_csr) {}

reg_t rv32_high_csr_t::read() const noexcept { return (full_csr->read() >> 32) & 0xffffffffU; }

void rv32_high_csr_t::verify_permissions(insn_t insn, bool write) const {
  full_csr->verify_permissions(insn, write);
}

// For example, with the full register's written_value at 0x0000000500000009 and val 0x7, the full
// register receives 0x0000000700000009.
bool rv32_high_csr_t::unlogged_write(const reg_t val) noexcept {
  return full_csr->unlogged_write((val << 32) | (full_csr->written_value() & 0xffffffffU));
}

reg_t rv32_high_csr_t::written_value() const noexcept {
  return (full_csr->written_value() >> 32) & 0xffffffffU;
}

// ------------------------------------------------------------------ misa

namespace {
// Letter A maps to bit 0, so misa_bit('C') is 1 << 2.
constexpr reg_t misa_bit(char letter) { return reg_t(1) << (letter - 'A'); }
}  // namespace

// Starts with every letter of max_isa. write_mask starts at 0.
misa_csr_t::misa_csr_t(processor_t* const proc, const reg_t addr, const reg_t max_isa)
    : basic_csr_t(proc, addr, max_isa), initial_isa(max_isa), write_mask(0) {}

// Clears feature when depends_on is absent from val. For example, a value with D but without F
// comes back with D cleared.
reg_t misa_csr_t::dependency(const reg_t val, const char feature,
                             const char depends_on) const noexcept {
  return (val & misa_bit(depends_on)) ? val : (val & ~misa_bit(feature));
}

// ext must be an uppercase letter. The answer follows the current misa value.
bool misa_csr_t::extension_enabled(unsigned char ext) const noexcept {
  ISASIM_CHECK(ext >= 'A' && ext <= 'Z');
  return (read() >> (ext - 'A')) & 1;
}

// Valid only for letters outside write_mask, whose answer cannot change through writes. The check
// enforces that, so constructors can rely on the result.
bool misa_csr_t::extension_enabled_const(unsigned char ext) const noexcept {
  ISASIM_CHECK(!(1 & (write_mask >> (ext - 'A'))));
  return extension_enabled(ext);
}

bool misa_csr_t::unlogged_write(const reg_t val) noexcept {
  // Clearing C from an instruction that is not 4-byte aligned is refused.
  if (!(val & misa_bit('C')) && (read() & misa_bit('C')) && (state->pc & 2)) return false;

  // The dependencies are applied in this order, so clearing F drops D and then Q and V in the same
  // pass. For example, a value with F clear and D, Q, V set loses D here, then Q and V on the next
  // two lines because D is now clear.
  reg_t adjusted_val = val;
  adjusted_val = dependency(adjusted_val, 'D', 'F');
  adjusted_val = dependency(adjusted_val, 'Q', 'D');
  adjusted_val = dependency(adjusted_val, 'V', 'D');

  const bool prev_h = read() & misa_bit('H');
  // Letters outside write_mask keep their current value, whatever val says.
  const reg_t new_misa = (adjusted_val & write_mask) | (read() & ~write_mask);
  const bool new_h = new_misa & misa_bit('H');

  // The sub-extension enables are computed from new_misa before it is stored.
  const isa_parser_t& isa = hart->get_isa();
  auto has = [new_misa](char letter) { return (new_misa & misa_bit(letter)) != 0; };
  auto on = [this](isa_extension_t ext) { return hart->extension_enabled(ext); };
  // Zca is asked to be on when C is in new_misa, or when the configured ISA has no C at all. A C
  // bit that the ISA never offered therefore never turns Zca off.
  hart->set_extension_enable(EXT_ZCA, has('C') || !isa.extension_enabled('C'));
  // The following lines read on(EXT_ZCA) after it was set on the line above, so they follow the
  // new Zca state. Reordering them would make them use the old state.
  hart->set_extension_enable(EXT_ZCF, has('F') && on(EXT_ZCA));
  hart->set_extension_enable(EXT_ZCD, has('D') && on(EXT_ZCA));
  hart->set_extension_enable(EXT_ZCB, on(EXT_ZCA));
  hart->set_extension_enable(EXT_ZCMP, on(EXT_ZCA));
  hart->set_extension_enable(EXT_ZCMT, on(EXT_ZCA));
  hart->set_extension_enable(EXT_ZFH, has('F'));
  hart->set_extension_enable(EXT_ZFHMIN, has('F'));
  // Uses the Zfhmin enable that was set from F two lines earlier.
  hart->set_extension_enable(EXT_ZVFH, has('V') && on(EXT_ZFHMIN));
  hart->set_extension_enable(EXT_ZVFHMIN, has('V'));
  // The same rule as for Zca: the A and B sub-extensions turn off only when the configured ISA has
  // that letter and new_misa clears it.
  hart->set_extension_enable(EXT_ZAAMO, has('A') || !isa.extension_enabled('A'));
  hart->set_extension_enable(EXT_ZALRSC, has('A') || !isa.extension_enabled('A'));
  hart->set_extension_enable(EXT_ZBA, has('B') || !isa.extension_enabled('B'));
  hart->set_extension_enable(EXT_ZBB, has('B') || !isa.extension_enabled('B'));
  hart->set_extension_enable(EXT_ZBS, has('B') || !isa.extension_enabled('B'));

  // When H goes from 1 to 0, the hypervisor-related bits elsewhere are cleared. Each register is
  // updated through its own write path, so each one is legalised and logged.
  if (prev_h && !new_h) {
    // The hypervisor state goes with H.
    state->medeleg->write(state->medeleg->read() & ~reg_t(0xf00400));
    // mnstatus may not exist, so it is tested before use.
    if (state->mnstatus) state->mnstatus->write(state->mnstatus->read() & ~MNSTATUS_MNPV);
    const reg_t mstatus = state->mstatus->read() & ~(MSTATUS_GVA | MSTATUS_MPV);
    state->mstatus->write(mstatus);
    // When a separate mstatush exists, it receives the upper 32 bits of the cleared value.
    if (state->mstatush) state->mstatush->write(mstatus >> 32);
    // write_with_mask bypasses the write masks of mie and mip, which would otherwise refuse the HS
    // bits.
    state->mie->write_with_mask(MIP_HS_MASK, 0);
    state->mip->write_with_mask(MIP_HS_MASK, 0);
    // hstatus legalises the 0, so bits outside its write mask, such as VSXL, keep their value.
    state->hstatus->write(0);
    for (auto& mevent : state->mevent)
      mevent->write(mevent->read() & ~(MHPMEVENT_VUINH | MHPMEVENT_VSINH));
  }

  // Legality follows misa's letters at decode: decoded instructions go.
  const bool letters_changed = new_misa != read();
  const bool written = basic_csr_t::unlogged_write(new_misa);
  // Runs after the store, so extensions_changed sees the new misa.
  if (letters_changed) hart->extensions_changed();
  return written;
}

// ---------------------------------------------- interrupts and delegation

mip_or_mie_csr_t::mip_or_mie_csr_t(processor_t* const proc, const reg_t addr)
    : csr_t(proc, addr), value(0) {}

// Changes only the bits in mask and logs every time, even when nothing changed. Other registers
// use it to bypass write_mask().
void mip_or_mie_csr_t::write_with_mask(const reg_t mask, const reg_t val) noexcept {
  value = (value & ~mask) | (val & mask);
  log_write();
}

// write_with_mask has already logged, so returning false prevents a second record.
bool mip_or_mie_csr_t::unlogged_write(const reg_t val) noexcept {
  write_with_mask(write_mask(), val);  // logs itself
  return false;
}

mip_csr_t::mip_csr_t(processor_t* const proc, const reg_t addr) : mip_or_mie_csr_t(proc, addr) {}

// Merges hvip's stored bits through basic_csr_t::read on purpose. hvip's own read ORs mip's VSSIP
// back in, so calling it here would recurse forever.
reg_t mip_csr_t::read() const noexcept { return value | state->hvip->basic_csr_t::read(); }

// Updates the stored bits without any log record. The timer sync uses it.
void mip_csr_t::backdoor_write_with_mask(const reg_t mask, const reg_t val) noexcept {
  value = (value & ~mask) | (val & mask);
}

// These masks apply only to direct writes of mip. Proxies and other registers use write_with_mask
// with their own masks.
reg_t mip_csr_t::write_mask() const noexcept {
  const bool has_s = misa_has(state, 'S');
  // With Sstc's STCE the timer drives STIP.
  const bool stip_writable = has_s && !(state->menvcfg->read() & ENVCFG_STCE);
  return (has_s ? MIP_SSIP | MIP_SEIP : 0) | (stip_writable ? MIP_STIP : 0) |
         (misa_has(state, 'H') ? MIP_VSSIP : 0) |
         (hart->extension_enabled(EXT_SSCOFPMF) ? MIP_LCOFIP : 0);
}

mie_csr_t::mie_csr_t(processor_t* const proc, const reg_t addr) : mip_or_mie_csr_t(proc, addr) {}

// The M-level interrupt enables are always writable. S, HS, SGEIP and LCOFIP enables depend on
// misa and the extensions.
reg_t mie_csr_t::write_mask() const noexcept {
  return MIP_MSIP | MIP_MTIP | MIP_MEIP | (misa_has(state, 'S') ? MIP_S_MASK : 0) |
         (misa_has(state, 'H') ? MIP_HS_MASK : 0) |
         (hart->any_custom_extensions() ? MIP_SGEIP : 0) |
         (hart->extension_enabled(EXT_SSCOFPMF) ? MIP_LCOFIP : 0);
}

// mask_mode yields at most one delegation filter, since both flags come from one enum value. shift
// moves the view's bits to their place in mip and mie.
generic_int_accessor_t::generic_int_accessor_t(state_t* const state, const reg_t read_mask,
                                               const reg_t ip_write_mask, const reg_t ie_write_mask,
                                               const mask_mode_t mask_mode, const int shift)
    : state(state), read_mask(read_mask), ip_write_mask(ip_write_mask),
      ie_write_mask(ie_write_mask), mask_mideleg(mask_mode == mask_mode_t::by_mideleg),
      mask_hideleg(mask_mode == mask_mode_t::by_hideleg), shift(shift) {}

// A mode that does not filter contributes all ones, so with neither flag set the mask is all ones.
reg_t generic_int_accessor_t::deleg_mask() const {
  const reg_t hideleg_mask = mask_hideleg ? state->hideleg->read() : ~reg_t(0);
  const reg_t mideleg_mask = mask_mideleg ? state->mideleg->read() : ~reg_t(0);
  return hideleg_mask & mideleg_mask;
}

// For example, with read_mask 0b0100, shift 1, mip 0b0110 and no delegation filter, the result is
// 0b0100 >> 1 = 0b0010.
reg_t generic_int_accessor_t::ip_read() const noexcept {
  return (state->mip->read() & deleg_mask() & read_mask) >> shift;
}

// val is shifted up. Only bits that are both delegated and in ip_write_mask change, and the rest
// of mip is untouched. The record is made under mip's number.
void generic_int_accessor_t::ip_write(const reg_t val) noexcept {
  state->mip->write_with_mask(deleg_mask() & ip_write_mask, val << shift);
}

// Same as ip_read, but reads mie.
reg_t generic_int_accessor_t::ie_read() const noexcept {
  return (state->mie->read() & deleg_mask() & read_mask) >> shift;
}

// Same as ip_write, but writes mie through its own write mask.
void generic_int_accessor_t::ie_write(const reg_t val) noexcept {
  state->mie->write_with_mask(deleg_mask() & ie_write_mask, val << shift);
}

// Holds no value. It is a view of mip shaped by the accessor's masks and shift.
mip_proxy_csr_t::mip_proxy_csr_t(processor_t* const proc, const reg_t addr,
                                 generic_int_accessor_t_p accr)
    : csr_t(proc, addr), accr(accr) {}

reg_t mip_proxy_csr_t::read() const noexcept { return accr->ip_read(); }

bool mip_proxy_csr_t::unlogged_write(const reg_t val) noexcept {
  accr->ip_write(val);  // logged under mip
  return false;
}

// The same kind of view, of mie.
mie_proxy_csr_t::mie_proxy_csr_t(processor_t* const proc, const reg_t addr,
                                 generic_int_accessor_t_p accr)
    : csr_t(proc, addr), accr(accr) {}

reg_t mie_proxy_csr_t::read() const noexcept { return accr->ie_read(); }

bool mie_proxy_csr_t::unlogged_write(const reg_t val) noexcept {
  accr->ie_write(val);  // logged under mie
  return false;
}

mideleg_csr_t::mideleg_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, 0) {}

// With H in misa, the HS mask bits always read as set. The stored value never needs them.
reg_t mideleg_csr_t::read() const noexcept {
  // The VS-level and guest external interrupts always read as delegated.
  return basic_csr_t::read() | (misa_has(state, 'H') ? MIP_HS_MASK : 0);
}

// mideleg is illegal without S, even in M-mode.
void mideleg_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  if (!misa_has(state, 'S')) illegal(insn);
}

// Unlike masked_csr_t, bits outside the mask are written as 0 rather than kept.
bool mideleg_csr_t::unlogged_write(const reg_t val) noexcept {
  const reg_t mask = (misa_has(state, 'S') ? MIP_S_MASK : 0) |
                     (hart->any_custom_extensions() ? MIP_SGEIP : 0) |
                     (hart->extension_enabled(EXT_SSCOFPMF) ? MIP_LCOFIP : 0);
  return basic_csr_t::unlogged_write(val & mask);
}

medeleg_csr_t::medeleg_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, 0), hypervisor_causes(0xf00400) {}

// Like mideleg, medeleg is illegal without S.
void medeleg_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  if (!misa_has(state, 'S')) illegal(insn);
}

// Bits outside the mask keep their stored value. The hypervisor causes are writable only while H
// is in misa.
bool medeleg_csr_t::unlogged_write(const reg_t val) noexcept {
  // Causes 11 (ecall from M), 14, 16 and 17 are never delegable.
  const reg_t mask = 0xcb3ff | (misa_has(state, 'H') ? hypervisor_causes : 0);
  return basic_csr_t::unlogged_write((read() & ~mask) | (val & mask));
}

// ------------------------------------------------- PMP and machine security

namespace {
// Access types passed to access_ok as type.
enum { ACCESS_LOAD = 0, ACCESS_STORE = 1, ACCESS_FETCH = 2 };

// The entry object of PMP entry i, if the hart has one.
pmpaddr_csr_t* pmp_entry(const state_t* state, reg_t i) {
  // Finds entry i by its CSR number. The dynamic_cast yields null when that number belongs to
  // another class, and every caller copes with null.
  auto it = state->csr_map.find(csr_num::pmpaddr0 + i);
  if (it == state->csr_map.end()) return nullptr;
  return dynamic_cast<pmpaddr_csr_t*>(it->second.get());
}
}  // namespace

// The entry index comes from the CSR number's offset from pmpaddr0. cfg holds this entry's
// configuration byte.
pmpaddr_csr_t::pmpaddr_csr_t(processor_t* const proc, const reg_t addr)
    : csr_t(proc, addr), value(0), cfg(0), index(addr - csr_num::pmpaddr0) {}

void pmpaddr_csr_t::verify_permissions(insn_t insn, bool write) const {
  csr_t::verify_permissions(insn, write);
  if (hart->n_pmp() == 0) illegal(insn);
}

// g is the log2 of the granularity minus 2. A 4-byte granularity gives 0, and 4 KiB (log2 12)
// gives 10.
unsigned pmpaddr_csr_t::granularity_shift() const noexcept {
  return hart->lg_pmp_granularity() - 2;
}

// In NAPOT mode with g >= 2, the low g-1 bits read as ones. In every other mode the low g bits
// read as zeros. For example, with g=10, a NAPOT entry ORs in 0x1ff, while TOR or NA4 clears
// 0x3ff.
reg_t pmpaddr_csr_t::read() const noexcept {
  const unsigned g = granularity_shift();
  if (get_field(cfg, PMP_A) == PMP_NAPOT)
    return g >= 2 ? value | ((reg_t(1) << (g - 1)) - 1) : value;
  return value & ~((reg_t(1) << g) - 1);
}

// The write is refused without logging when there are no PMP entries, when the entry is locked (L
// set and mseccfg.RLB clear), or when the index is at or beyond n_pmp. Every accepted write
// flushes the TLB.
bool pmpaddr_csr_t::unlogged_write(const reg_t val) noexcept {
  if (hart->n_pmp() == 0) return false;
  const bool locked = !state->mseccfg->get_rlb() && (cfg & PMP_L);
  if (locked) return false;
  if (index >= hart->n_pmp()) return false;
  value = val & 0x3fffffff;
  flush_tlb(hart);
  return true;
}

bool pmpaddr_csr_t::next_locked_and_tor() const noexcept { return false; }

// The entry's top as a byte address: the low g bits are cleared, then shifted left 2. For example,
// with g=0 and value 0x400, the top is 0x1000.
reg_t pmpaddr_csr_t::tor_paddr() const noexcept {
  const unsigned g = granularity_shift();
  return ((value >> g) << g) << 2;
}

// Entry 0 starts at 0. For any other entry the base is the previous entry's top, or 0 if that
// entry object is missing.
reg_t pmpaddr_csr_t::tor_base_paddr() const noexcept {
  if (index == 0) return 0;
  const pmpaddr_csr_t* prev = pmp_entry(state, index - 1);
  return prev ? prev->tor_paddr() : 0;
}

// The region size comes from the trailing ones of x. For example, a NAPOT value of 0b0111 with g=0
// gives x=0b1111 and t=4, so the mask is ~0 << 6, a 64-byte region. NA4 with g=0 gives t=0, a
// 4-byte region.
reg_t pmpaddr_csr_t::napot_mask() const noexcept {
  const bool is_na4 = get_field(cfg, PMP_A) == PMP_NA4;
  const unsigned g = granularity_shift();
  const reg_t x = (value << 1) | (is_na4 ? 0 : 1) | ((reg_t(1) << g) - 1);
  const unsigned t = __builtin_ctzll(~x);  // trailing ones of x
  return ~reg_t(0) << (t + 2);
}

// Matches a single address. OFF never matches. TOR matches base <= addr < top, with the base test
// skipped for entry 0. NA4 and NAPOT compare the bits that napot_mask keeps.
bool pmpaddr_csr_t::match4(reg_t addr) const noexcept {
  const reg_t a = get_field(cfg, PMP_A);
  if (a == PMP_OFF) return false;
  if (a == PMP_TOR) {
    if (index != 0 && tor_base_paddr() > addr) return false;
    return addr < tor_paddr();
  }
  const unsigned g = granularity_shift();
  // The region base as a byte address, with the low g bits cleared as read() does for non-NAPOT
  // modes.
  const reg_t base = (value & (~reg_t(0) << g)) << 2;
  return ((addr ^ base) & napot_mask()) == 0;
}

// Aborts unless len is a power of two and addr is len-aligned.
bool pmpaddr_csr_t::subset_match(reg_t addr, reg_t len) const noexcept {
  if ((addr | len) & (len - 1)) abort();
  const reg_t a = get_field(cfg, PMP_A);
  if (a == PMP_OFF) return false;
  if (a == PMP_TOR) {
    const reg_t base = tor_base_paddr();
    const reg_t top = tor_paddr();
    const bool below = (addr & -len) < (base & -len);
    const bool above = top <= addr;
    const bool inside = base <= addr && (addr & -len) < (top & -len);
    return !(below || above || inside);
  }
  // For NAPOT, true when addr and base differ only below len and len is a multiple of twice the
  // region size. For example, with a 4-byte region, an 8-byte access at base gives true, while a
  // 4-byte access gives false because 4 & 7 is 4.
  const unsigned g = granularity_shift();
  const reg_t base = (value & (~reg_t(0) << g)) << 2;
  const reg_t size = ~napot_mask() + 1;
  return (addr ^ base) < len && (len & (2 * size - 1)) == 0;
}

// Without MML, an access passes if the permission bits allow it, or if it is an M-mode access
// through an unlocked entry. An HLVX load also needs X. With MML, the later cases decide.
bool pmpaddr_csr_t::access_ok(int type, reg_t mode, bool hlvx) const noexcept {
  const bool r = cfg & PMP_R, w = cfg & PMP_W, x = cfg & PMP_X, l = cfg & PMP_L;
  const bool load = type == ACCESS_LOAD, store = type == ACCESS_STORE, fetch = type == ACCESS_FETCH;
  const bool perm = load ? r && (x || !hlvx) : store ? w : x;
  if (!state->mseccfg->get_mml()) return perm || (mode == PRV_M && !l);
  // With MML, L+RWX lets both modes read, and nothing else is allowed, not even an HLVX load.
  if (r && w && x && l) return load && !hlvx;
  // With MML, W set and R clear encodes shared regions. Unlocked with X, both modes may load and
  // store. Unlocked without X, both may load and only M may store. Locked, any mode may fetch, and
  // only M may load, when X is set.
  if (w && !r) {
    // Shared regions.
    if (!l) {
      if (x) return (load && !hlvx) || store;
      return (load && !hlvx) || (store && mode == PRV_M);
    }
    return fetch || (load && mode == PRV_M && x);
  }
  // Otherwise the entry grants its bits only to the mode it belongs to: locked entries apply to M,
  // unlocked entries to S and U. An access from the other side always fails.
  return perm && (l == (mode == PRV_M));
}

pmpcfg_csr_t::pmpcfg_csr_t(processor_t* const proc, const reg_t addr) : csr_t(proc, addr) {}

void pmpcfg_csr_t::verify_permissions(insn_t insn, bool write) const {
  csr_t::verify_permissions(insn, write);
  if (hart->n_pmp() == 0) illegal(insn);
}

// Each register covers xlen/8 entries, starting at 4 times its offset from pmpcfg0. For example,
// on RV64 pmpcfg2 covers entries 8 to 15. Entries at or beyond n_pmp, or without an entry object,
// read as 0.
reg_t pmpcfg_csr_t::read() const noexcept {
  // The configuration bytes of the covered entries that the hart has.
  const reg_t first = (number - csr_num::pmpcfg0) * 4;
  const unsigned n = hart->get_xlen() / 8;
  reg_t val = 0;
  for (unsigned k = 0; k < n; k++)
    if (first + k < hart->n_pmp())
      if (const pmpaddr_csr_t* entry = pmp_entry(state, first + k))
        val |= reg_t(entry->cfg_byte()) << (8 * k);
  return val;
}

// Each byte of val configures one entry and is legalised on its own. The write counts as
// successful, and is logged, when any covered index is below n_pmp, even if every such entry was
// locked and left unchanged.
bool pmpcfg_csr_t::unlogged_write(const reg_t val) noexcept {
  if (hart->n_pmp() == 0) return false;
  const bool rlb = state->mseccfg->get_rlb();
  const bool mml = state->mseccfg->get_mml();
  const reg_t first = (number - csr_num::pmpcfg0) * 4;
  const unsigned n = hart->get_xlen() / 8;
  bool write_success = false;
  for (unsigned k = 0; k < n; k++) {
    const reg_t i = first + k;
    if (i >= hart->n_pmp()) continue;
    write_success = true;
    pmpaddr_csr_t* entry = pmp_entry(state, i);
    if (!entry) continue;
    // While RLB is clear, a locked entry's byte is skipped and keeps its old configuration.
    if (!rlb && (entry->cfg & PMP_L)) continue;  // locked
    uint8_t cfg = (val >> (8 * k)) & 0xff;
    cfg &= ~0x60;  // reserved bits
    // Without MML, W without R is not allowed, so W is dropped.
    if (!mml && !(cfg & PMP_R)) cfg &= ~PMP_W;
    // NA4 is turned into NAPOT whenever the granularity is larger than 4 bytes.
    if (get_field(cfg, PMP_A) == PMP_NA4 && hart->lg_pmp_granularity() != 2)
      cfg = set_field(cfg, PMP_A, PMP_NAPOT);
    // With MML and RLB clear, a new locked configuration is accepted only if it is RWX, or neither
    // executable nor shared. Any other byte is skipped, and the entry keeps its old configuration.
    if (!rlb && mml && (cfg & PMP_L)) {
      const bool rwx = (cfg & (PMP_R | PMP_W | PMP_X)) == (PMP_R | PMP_W | PMP_X);
      const bool shared = (cfg & PMP_W) && !(cfg & PMP_R);
      if (!(rwx || (!(cfg & PMP_X) && !shared))) continue;
    }
    entry->cfg = cfg;
  }
  // Runs after the loop on every write that reaches it, whether or not any byte changed.
  flush_tlb(hart);
  return write_success;
}

mseccfg_csr_t::mseccfg_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, 0) {}

// mseccfg exists only when at least one of Smepmp, Zkr, Zicfilp or Smmpm is enabled.
void mseccfg_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  if (!(hart->extension_enabled(EXT_SMEPMP) || hart->extension_enabled(EXT_ZKR) ||
        hart->extension_enabled(EXT_ZICFILP) || hart->extension_enabled(EXT_SMMPM)))
    illegal(insn);
}

bool mseccfg_csr_t::get_mml() const noexcept { return read() & MSECCFG_MML; }
bool mseccfg_csr_t::get_mmwp() const noexcept { return read() & MSECCFG_MMWP; }
bool mseccfg_csr_t::get_rlb() const noexcept { return read() & MSECCFG_RLB; }
bool mseccfg_csr_t::get_useed() const noexcept { return read() & MSECCFG_USEED; }
bool mseccfg_csr_t::get_sseed() const noexcept { return read() & MSECCFG_SSEED; }

// With no PMP entries nothing is written, including the seed, MLPE and PMM fields, and nothing is
// logged. Otherwise each field is legalised on its own, starting from the current value.
bool mseccfg_csr_t::unlogged_write(const reg_t val) noexcept {
  if (hart->n_pmp() == 0) return false;
  reg_t new_val = read();

  bool any_locked = false;
  for (reg_t i = 0; i < hart->n_pmp(); i++)
    if (const pmpaddr_csr_t* entry = pmp_entry(state, i))
      any_locked |= (entry->cfg_byte() & PMP_L) != 0;
  // RLB can be set only while no entry is locked, and cleared any time.
  if (!any_locked || get_rlb()) new_val = (new_val & ~MSECCFG_RLB) | (val & MSECCFG_RLB);
  // MML and MMWP stick once set.
  new_val |= val & (MSECCFG_MML | MSECCFG_MMWP);
  if (hart->extension_enabled(EXT_ZKR)) {
    const reg_t seed_bits = MSECCFG_USEED | MSECCFG_SSEED;
    new_val = (new_val & ~seed_bits) | (val & seed_bits);
  }
  flush_tlb(hart);
  if (hart->extension_enabled(EXT_ZICFILP))
    new_val = (new_val & ~MSECCFG_MLPE) | (val & MSECCFG_MLPE);
  if (hart->extension_enabled(EXT_SMMPM)) {
    const reg_t pmm = get_field(val, MSECCFG_PMM);
    // PMM value 1 is replaced by 0. Other values are stored as written.
    new_val = set_field(new_val, MSECCFG_PMM, pmm == 1 ? 0 : pmm);
  }
  return basic_csr_t::unlogged_write(new_val);
}

// ---------------------------------------------------- environment config

envcfg_csr_t::envcfg_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                           const reg_t init)
    : masked_csr_t(proc, addr, mask, init) {}

// The reserved CBIE and PMM encodings are turned into 0 before the TLB check and the masking. The
// TLB is flushed when PMM differs from the current value.
bool envcfg_csr_t::unlogged_write(const reg_t val) noexcept {
  reg_t v = val;
  if (get_field(v, ENVCFG_CBIE) == 2) v = set_field(v, ENVCFG_CBIE, 0);  // reserved
  if (get_field(v, ENVCFG_PMM) == 1) v = set_field(v, ENVCFG_PMM, 0);    // reserved
  if (get_field(v, ENVCFG_PMM) != get_field(read(), ENVCFG_PMM)) flush_tlb(hart);
  return masked_csr_t::unlogged_write(v);
}

senvcfg_csr_t::senvcfg_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                             const reg_t init)
    : envcfg_csr_t(proc, addr, mask, init) {}

// The controlling register depends on V: henvcfg in VS and VU, menvcfg otherwise.
bool senvcfg_csr_t::sse_allowed() const noexcept {
  const csr_t_p& governing = state->v ? csr_t_p(state->henvcfg) : csr_t_p(state->menvcfg);
  return governing->read() & ENVCFG_SSE;
}

// SSE is hidden on read while it is not allowed, but its stored value is kept.
reg_t senvcfg_csr_t::read() const noexcept {
  return basic_csr_t::read() & ~(sse_allowed() ? 0 : ENVCFG_SSE);
}

// While SSE is not allowed, the stored SSE is kept, so it reappears when SSE becomes allowed
// again.
bool senvcfg_csr_t::unlogged_write(const reg_t val) noexcept {
  reg_t v = val;
  if (!sse_allowed()) v = (v & ~ENVCFG_SSE) | (basic_csr_t::read() & ENVCFG_SSE);
  return envcfg_csr_t::unlogged_write(v);
}

void senvcfg_csr_t::verify_permissions(insn_t insn, bool write) const {
  if (hart->extension_enabled(EXT_SMSTATEEN)) {
    if (below_m(state) && !(state->mstateen[0]->read() & STATEEN0_ENVCFG)) illegal(insn);
    if (state->v && !(state->hstateen[0]->read() & STATEEN0_ENVCFG)) virtual_insn(insn);
  }
  envcfg_csr_t::verify_permissions(insn, write);
}

namespace {
// henvcfg bits that read 0 while menvcfg has them clear.
constexpr reg_t HENVCFG_GATED = ENVCFG_STCE | ENVCFG_PBMTE | ENVCFG_ADUE | ENVCFG_DTE | ENVCFG_SSE;
}  // namespace

henvcfg_csr_t::henvcfg_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                             const reg_t init, csr_t_p menvcfg)
    : envcfg_csr_t(proc, addr, mask, init), menvcfg(menvcfg) {}

// For example, with menvcfg.STCE clear, henvcfg.STCE reads 0 even if its stored bit is 1.
reg_t henvcfg_csr_t::read() const noexcept {
  const reg_t hidden = HENVCFG_GATED & ~menvcfg->read();
  return basic_csr_t::read() & ~hidden;
}

bool henvcfg_csr_t::unlogged_write(const reg_t val) noexcept {
  // Gated bits keep their stored value while menvcfg has them clear.
  const reg_t hidden = HENVCFG_GATED & ~menvcfg->read();
  // Gated bits keep their stored value, so they reappear once menvcfg sets them again.
  return envcfg_csr_t::unlogged_write((val & ~hidden) | (basic_csr_t::read() & hidden));
}

// Only mstateen0 gates henvcfg. No hstateen check applies here.
void henvcfg_csr_t::verify_permissions(insn_t insn, bool write) const {
  if (hart->extension_enabled(EXT_SMSTATEEN) && below_m(state) &&
      !(state->mstateen[0]->read() & STATEEN0_ENVCFG))
    illegal(insn);
  envcfg_csr_t::verify_permissions(insn, write);
}

// ------------------------------------------------------ address translation

base_atp_csr_t::base_atp_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, 0) {}

// Used for vsatp. satp overrides it with a fixed width. The caller also ANDs the result with
// SATP64_PPN.
reg_t base_atp_csr_t::compute_rv64_ppn_mask() const noexcept {
  // vsatp: the width follows the G-stage mode in hgatp.
  // Documented quirk: 20 bits in Bare mode, nine more per G-stage level.
  switch (get_field(state->hgatp->read(), HGATP64_MODE)) {
    case SATP_MODE_OFF: return (reg_t(1) << 20) - 1;
    case SATP_MODE_SV39: return (reg_t(1) << 29) - 1;
    case SATP_MODE_SV48: return (reg_t(1) << 38) - 1;
    default: return (reg_t(1) << 47) - 1;  // Sv57x4, cut to the field by the caller
  }
}

// On RV32, any value with the mode bit clear is valid, or any value when Sv32 is supported. On
// RV64, the OFF, Sv39, Sv48 and Sv57 modes are valid only when supported, and any other mode is
// invalid.
bool base_atp_csr_t::satp_valid(reg_t val) const noexcept {
  if (hart->get_xlen() == 32) return !(val & SATP32_MODE) || hart->supports_impl(IMPL_MMU_SV32);
  switch (get_field(val, SATP64_MODE)) {
    case SATP_MODE_OFF: return true;
    case SATP_MODE_SV39: return hart->supports_impl(IMPL_MMU_SV39);
    case SATP_MODE_SV48: return hart->supports_impl(IMPL_MMU_SV48);
    case SATP_MODE_SV57: return hart->supports_impl(IMPL_MMU_SV57);
    default: return false;
  }
}

// For example, an unsupported mode keeps the current mode while ASID and PPN come from val.
// Without ASID support, the ASID field becomes 0, because neither mask keeps it.
reg_t base_atp_csr_t::compute_new_satp(reg_t val) const noexcept {
  const bool rv32 = hart->get_xlen() == 32;
  const reg_t mode_mask = rv32 ? SATP32_MODE : SATP64_MODE;
  const reg_t asid_mask =
      hart->supports_impl(IMPL_MMU_ASID) ? (rv32 ? SATP32_ASID : SATP64_ASID) : 0;
  const reg_t ppn_mask = rv32 ? SATP32_PPN : compute_rv64_ppn_mask() & SATP64_PPN;
  // An unsupported mode keeps the current mode; ASID and PPN are written.
  const bool valid = satp_valid(val);
  const reg_t new_mask = (valid ? mode_mask : 0) | asid_mask | ppn_mask;
  const reg_t old_mask = valid ? 0 : mode_mask;
  return (val & new_mask) | (read() & old_mask);
}

bool base_atp_csr_t::unlogged_write(const reg_t val) noexcept {
  // Without an MMU the register stays 0 whatever is written. The flush happens only when the value
  // actually changes, and is told whether the register is vsatp.
  const reg_t newval = hart->supports_impl(IMPL_MMU) ? compute_new_satp(val) : 0;
  if (newval != read())
    if (mmu_t* mmu = hart->get_mmu()) mmu->flush_tlb_on_satp_update(number == csr_num::vsatp);
  return basic_csr_t::unlogged_write(newval);
}

satp_csr_t::satp_csr_t(processor_t* const proc, const reg_t addr) : base_atp_csr_t(proc, addr) {}

reg_t satp_csr_t::compute_rv64_ppn_mask() const noexcept {
  // Documented quirk: an RV64 satp keeps 20 PPN bits, not the field's 44.
  return (reg_t(1) << 20) - 1;
}

// After the base checks, mstatus.TVM makes any access from below M illegal.
void satp_csr_t::verify_permissions(insn_t insn, bool write) const {
  base_atp_csr_t::verify_permissions(insn, write);
  if ((state->mstatus->read() & MSTATUS_TVM) && below_m(state)) illegal(insn);
}

virtualized_satp_csr_t::virtualized_satp_csr_t(processor_t* const proc, satp_csr_t_p orig,
                                               csr_t_p virt)
    : virtualized_csr_t(proc, orig, virt), satp(orig) {}

// Under V, hstatus.VTVM gives a virtual-instruction trap. With V clear, satp's own check,
// including TVM, applies.
void virtualized_satp_csr_t::verify_permissions(insn_t insn, bool write) const {
  virtualized_csr_t::verify_permissions(insn, write);
  if (state->v) {
    if (state->hstatus->read() & HSTATUS_VTVM) virtual_insn(insn);
  } else {
    satp->verify_permissions(insn, write);
  }
}

// Validity is judged by satp's supported modes even when V selects vsatp. On an invalid mode, the
// current value of the selected register is rewritten unchanged, and that write is still logged.
bool virtualized_satp_csr_t::unlogged_write(const reg_t val) noexcept {
  // An unsupported mode written through satp's number changes nothing.
  const reg_t newval = satp->satp_valid(val) ? val : read();
  return virtualized_csr_t::unlogged_write(newval);
}

hgatp_csr_t::hgatp_csr_t(processor_t* const proc, const reg_t addr) : basic_csr_t(proc, addr, 0) {}

// TVM traps hgatp only with V clear and below M.
void hgatp_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  if (!state->v && (state->mstatus->read() & MSTATUS_TVM) && below_m(state)) illegal(insn);
}

// For example, on RV64 with Sv39 supported, a val in Sv39 mode lets the mode field be written. An
// unsupported Sv48 leaves the mode unchanged. ASID-like VMID bits are writable only with VMID
// support.
bool hgatp_csr_t::unlogged_write(const reg_t val) noexcept {
  flush_tlb(hart);  // every write, changed or not
  const bool vmid = hart->supports_impl(IMPL_MMU_VMID);
  reg_t mask;
  if (hart->get_xlen() == 32) {
    mask = HGATP32_MODE | HGATP32_PPN | (vmid ? HGATP32_VMID : 0);
  } else {
    // Documented quirk: like satp, 20 PPN bits are kept, not the field's 44.
    mask = ((reg_t(1) << 20) - 1) | (vmid ? HGATP64_VMID : 0);
    const reg_t mode = get_field(val, HGATP64_MODE);
    if (mode == SATP_MODE_OFF || (mode == SATP_MODE_SV39 && hart->supports_impl(IMPL_MMU_SV39)) ||
        (mode == SATP_MODE_SV48 && hart->supports_impl(IMPL_MMU_SV48)) ||
        (mode == SATP_MODE_SV57 && hart->supports_impl(IMPL_MMU_SV57)))
      mask |= HGATP64_MODE;
  }
  mask &= ~reg_t(3);  // the root table is 16 KiB aligned
  return basic_csr_t::unlogged_write((val & mask) | (read() & ~mask));
}

// ----------------------------------------------------------------- counters

smcntrpmf_csr_t::smcntrpmf_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                                 const reg_t init)
    : masked_csr_t(proc, addr, mask, init) {}

// Returns the filter as it was before a write in the current instruction, or the current filter
// when there was no such write.
reg_t smcntrpmf_csr_t::read_prev() const noexcept { return prev_value.value_or(read()); }

void smcntrpmf_csr_t::reset_prev() noexcept { prev_value.reset(); }

// prev_value is captured before the store, so the bump for this same instruction still uses the
// old filter.
bool smcntrpmf_csr_t::unlogged_write(const reg_t val) noexcept {
  // The writing instruction is counted under the filter it replaces.
  prev_value = read();
  return masked_csr_t::unlogged_write(val);
}

wide_counter_csr_t::wide_counter_csr_t(processor_t* const proc, const reg_t addr,
                                       smcntrpmf_csr_t_p config)
    : csr_t(proc, addr), value(0), config(config) {}

reg_t wide_counter_csr_t::read() const noexcept { return value; }

// Uses the privilege and V the instruction ran in, if this instruction changed them. For example,
// an mret from M to U is counted under MINH.
bool wide_counter_csr_t::is_counting_enabled() const noexcept {
  const reg_t prv = state->prv_changed ? state->prior_prv : state->prv;
  const bool v = state->v_changed ? state->prior_v : state->v;
  reg_t inhibit;
  if (prv == PRV_U)
    inhibit = v ? MHPMEVENT_VUINH : MHPMEVENT_UINH;
  else if (prv == PRV_S)
    inhibit = v ? MHPMEVENT_VSINH : MHPMEVENT_SINH;
  else
    inhibit = MHPMEVENT_MINH;
  return !(config->read_prev() & inhibit);
}

// The previous filter applies to one bump only and is then cleared.
void wide_counter_csr_t::bump(const reg_t howmuch) noexcept {
  if (is_counting_enabled()) value += howmuch;
  config->reset_prev();
}

bool wide_counter_csr_t::unlogged_write(const reg_t val) noexcept {
  // The bump after the writing instruction brings the counter to val.
  // Documented quirk: under mcountinhibit (no bump follows) it then stays
  // at val - 1.
  value = val;
  // For example, writing 100 with counting enabled stores 99, and the bump after this instruction
  // brings it to 100.
  if (is_counting_enabled()) value -= 1;
  return true;
}

reg_t wide_counter_csr_t::written_value() const noexcept {
  // Documented quirk: always the stored value + 1, whether or not the
  // counter then counts.
  return value + 1;
}

time_counter_csr_t::time_counter_csr_t(processor_t* const proc, const reg_t addr)
    : csr_t(proc, addr), shadow_value(0) {}

// The host-synced time, plus htimedelta while V is set.
reg_t time_counter_csr_t::read() const noexcept {
  return shadow_value + (state->v ? state->htimedelta->read() : 0);
}

// Writes are ignored and not logged.
bool time_counter_csr_t::unlogged_write(const reg_t) noexcept { return false; }

// STIP is set when stimecmp <= time, and VSTIP when time + htimedelta >= vstimecmp. Only bits
// whose STCE is set in menvcfg or henvcfg change, and they change without logging. For example,
// with stimecmp at 500 and val 600, STIP is raised if menvcfg.STCE is set.
void time_counter_csr_t::sync(const reg_t val) noexcept {
  shadow_value = val;
  if (!hart->extension_enabled(EXT_SSTC)) return;
  const reg_t stip = state->stimecmp->read() <= val ? MIP_STIP : 0;
  const reg_t vstip = val + state->htimedelta->read() >= state->vstimecmp->read() ? MIP_VSTIP : 0;
  const reg_t mask = ((state->menvcfg->read() & ENVCFG_STCE) ? MIP_STIP : 0) |
                     ((state->henvcfg->read() & ENVCFG_STCE) ? MIP_VSTIP : 0);
  state->mip->backdoor_write_with_mask(mask, stip | vstip);
}

proxy_csr_t::proxy_csr_t(processor_t* const proc, const reg_t addr, csr_t_p delegate)
    : csr_t(proc, addr), delegate(delegate) {}

reg_t proxy_csr_t::read() const noexcept { return delegate->read(); }

// The delegate logs under its own number, so this returns false.
bool proxy_csr_t::unlogged_write(const reg_t val) noexcept {
  delegate->write(val);  // logged under the delegate's number
  return false;
}

counter_proxy_csr_t::counter_proxy_csr_t(processor_t* const proc, const reg_t addr,
                                         csr_t_p delegate)
    : proxy_csr_t(proc, addr, delegate) {}

// The low five bits of this register's number select the counteren bit. For example, a number
// ending in 0x03 uses bit 3.
bool counter_proxy_csr_t::myenable(csr_t_p counteren) const noexcept {
  return counter_enabled(counteren, number & 31);
}

// After the generic privilege check, the three counteren layers apply in the order that
// check_counter_enables fixes.
void counter_proxy_csr_t::verify_permissions(insn_t insn, bool write) const {
  proxy_csr_t::verify_permissions(insn, write);
  check_counter_enables(state, insn, number & 31);
}

const_csr_t::const_csr_t(processor_t* const proc, const reg_t addr, reg_t val)
    : csr_t(proc, addr), value(val) {}

reg_t const_csr_t::read() const noexcept { return value; }

// Writes change nothing and are not logged.
bool const_csr_t::unlogged_write(const reg_t) noexcept { return false; }

mevent_csr_t::mevent_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, 0) {}

// Without Sscofpmf the mask is 0, so the register keeps its value, 0 from construction. The S and
// U inhibits use extension_enabled_const, while H uses the live misa value.
bool mevent_csr_t::unlogged_write(const reg_t val) noexcept {
  // No events are counted: only the overflow and inhibit bits are kept.
  reg_t mask = 0;
  if (hart->extension_enabled(EXT_SSCOFPMF)) {
    const misa_csr_t& misa = *state->misa;
    mask = MHPMEVENT_OF | MHPMEVENT_MINH |
           (misa.extension_enabled_const('S') ? MHPMEVENT_SINH : 0) |
           (misa.extension_enabled_const('U') ? MHPMEVENT_UINH : 0) |
           (misa.extension_enabled('H') ? MHPMEVENT_VSINH | MHPMEVENT_VUINH : 0);
  }
  return basic_csr_t::unlogged_write((val & mask) | (read() & ~mask));
}

scountovf_csr_t::scountovf_csr_t(processor_t* const proc, const reg_t addr) : csr_t(proc, addr) {}

void scountovf_csr_t::verify_permissions(insn_t insn, bool write) const {
  if (!hart->extension_enabled(EXT_SSCOFPMF)) illegal(insn);
  csr_t::verify_permissions(insn, write);
}

// Bit i reflects counter i's overflow flag for i from 3 to 31, with mevent index i-3. The result
// is masked by mcounteren and, under V, by hcounteren. For example, an overflow in mevent[0] shows
// as bit 3 only if mcounteren bit 3 is set.
reg_t scountovf_csr_t::read() const noexcept {
  reg_t val = 0;
  for (unsigned i = 3; i <= 31; i++)
    if (state->mevent[i - 3]->read() & MHPMEVENT_OF) val |= reg_t(1) << i;
  val &= state->mcounteren->read();
  if (state->v) val &= state->hcounteren->read();
  return val;
}

bool scountovf_csr_t::unlogged_write(const reg_t) noexcept { return false; }

// Starts at all ones, so stimecmp <= time cannot hold until it is written.
stimecmp_csr_t::stimecmp_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, ~reg_t(0)) {}

// The checks run in order: menvcfg.STCE below M (illegal), then time's counter enables, then
// henvcfg.STCE under V (virtual), then the generic privilege check.
void stimecmp_csr_t::verify_permissions(insn_t insn, bool write) const {
  if (!(state->menvcfg->read() & ENVCFG_STCE) && below_m(state)) illegal(insn);
  // The counter enables of time (TM), as a read of time would check them.
  check_counter_enables(state, insn, 1);
  if (state->v && !(state->henvcfg->read() & ENVCFG_STCE)) virtual_insn(insn);
  basic_csr_t::verify_permissions(insn, write);
}

bool stimecmp_csr_t::unlogged_write(const reg_t val) noexcept {
  // STIP and VSTIP follow at the next timer sync.
  return basic_csr_t::unlogged_write(val);
}

virtualized_stimecmp_csr_t::virtualized_stimecmp_csr_t(processor_t* const proc, csr_t_p orig,
                                                       csr_t_p virt)
    : virtualized_csr_t(proc, orig, virt) {}

// Both sides use stimecmp's checks, which already handle V.
void virtualized_stimecmp_csr_t::verify_permissions(insn_t insn, bool write) const {
  nonvirtual_csr->verify_permissions(insn, write);
}

// ------------------------------------------------------- hypervisor registers

hypervisor_csr_t::hypervisor_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, 0) {}

// Hypervisor registers are illegal without H in misa, even in M-mode.
void hypervisor_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  if (!misa_has(state, 'H')) illegal(insn);
}

mtval2_csr_t::mtval2_csr_t(processor_t* const proc, const reg_t addr)
    : hypervisor_csr_t(proc, addr) {}

// Skips hypervisor_csr_t's H-only check and calls the base check directly. mtval2 is then
// accessible with either H or Ssdbltrp.
void mtval2_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  if (!misa_has(state, 'H') && !hart->extension_enabled(EXT_SSDBLTRP)) illegal(insn);
}

hideleg_csr_t::hideleg_csr_t(processor_t* const proc, const reg_t addr, csr_t_p mideleg)
    : masked_csr_t(proc, addr, MIP_VS_MASK, 0), mideleg(mideleg) {}

// Bits not delegated in mideleg read as 0, while their stored values are kept.
reg_t hideleg_csr_t::read() const noexcept { return masked_csr_t::read() & mideleg->read(); }

hstatus_csr_t::hstatus_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, [proc]() -> reg_t {
        const unsigned xlen = proc->get_xlen();
        // VSXL is 2 on RV64 and 1 on RV32. Any other XLEN aborts.
        if (xlen == 64) return set_field(0, HSTATUS_VSXL, 2);
        if (xlen == 32) return set_field(0, HSTATUS_VSXL, 1);
        abort();
      }()) {}

// HUPMM value 1 is replaced by 0. The TLB is flushed when HUPMM changes. Bits outside the mask,
// such as VSXL, keep their value.
bool hstatus_csr_t::unlogged_write(const reg_t val) noexcept {
  const reg_t mask = HSTATUS_GVA | HSTATUS_SPV | HSTATUS_SPVP | HSTATUS_HU | HSTATUS_VTW |
                     HSTATUS_VTSR | (hart->supports_impl(IMPL_MMU) ? HSTATUS_VTVM : 0) |
                     (hart->extension_enabled(EXT_SSNPM) ? HSTATUS_HUPMM : 0);
  reg_t v = val;
  if (get_field(v, HSTATUS_HUPMM) == 1) v = set_field(v, HSTATUS_HUPMM, 0);  // reserved
  const reg_t newval = (v & mask) | (read() & ~mask);
  if (get_field(newval, HSTATUS_HUPMM) != get_field(read(), HSTATUS_HUPMM)) flush_tlb(hart);
  return basic_csr_t::unlogged_write(newval);
}

hvip_csr_t::hvip_csr_t(processor_t* const proc, const reg_t addr, const reg_t init)
    : basic_csr_t(proc, addr, init) {}

reg_t hvip_csr_t::read() const noexcept {
  // VSSIP lives in mip.
  return basic_csr_t::read() | (state->mip->read() & MIP_VSSIP);
}

// VSSIP goes into mip, logged under mip, and VSTIP and VSEIP are stored here. Every other bit of
// val is dropped, and this write is also logged.
bool hvip_csr_t::unlogged_write(const reg_t val) noexcept {
  state->mip->write_with_mask(MIP_VSSIP, val);  // logged under mip
  return basic_csr_t::unlogged_write(val & (MIP_VSTIP | MIP_VSEIP));
}

// ------------------------------------------------------ trigger window

dtrig_csr_t::dtrig_csr_t(processor_t* const proc, const reg_t addr, const reg_t init)
    : basic_csr_t(proc, addr, init) {}

// Trigger registers are illegal without Sdtrig, at every privilege.
void dtrig_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  if (!hart->extension_enabled(EXT_SDTRIG)) illegal(insn);
}

// The embedded dtrig object is used only for its permission check. Its own value is never read.
const_dtrig_csr_t::const_dtrig_csr_t(processor_t* const proc, const reg_t addr, reg_t val)
    : const_csr_t(proc, addr, val), dtrig(proc, addr, 0) {}

void const_dtrig_csr_t::verify_permissions(insn_t insn, bool write) const {
  dtrig.verify_permissions(insn, write);
}

masked_dtrig_csr_t::masked_dtrig_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                                       const reg_t init)
    : masked_csr_t(proc, addr, mask, init), dtrig(proc, addr, 0) {}

void masked_dtrig_csr_t::verify_permissions(insn_t insn, bool write) const {
  dtrig.verify_permissions(insn, write);
}

proxy_dtrig_csr_t::proxy_dtrig_csr_t(processor_t* const proc, const reg_t addr, csr_t_p delegate)
    : proxy_csr_t(proc, addr, delegate), dtrig(proc, addr, 0) {}

void proxy_dtrig_csr_t::verify_permissions(insn_t insn, bool write) const {
  dtrig.verify_permissions(insn, write);
}

namespace {
triggers::module_t& trigger_bank(processor_t* hart) { return hart->get_trigger_module(); }
// Truncates tselect to 32 bits before it is used as a trigger index.
unsigned tselected(const state_t* state) { return static_cast<uint32_t>(state->tselect->read()); }
}  // namespace

tselect_csr_t::tselect_csr_t(processor_t* const proc, const reg_t addr) : dtrig_csr_t(proc, addr) {}

bool tselect_csr_t::unlogged_write(const reg_t val) noexcept {
  // A trigger beyond the last keeps the current selection (still logged).
  if (val < trigger_bank(hart).count()) basic_csr_t::unlogged_write(val);
  return true;
}

tdata1_csr_t::tdata1_csr_t(processor_t* const proc, const reg_t addr) : dtrig_csr_t(proc, addr) {}
// tdata1, tdata2, tdata3 and tinfo all act on the trigger that tselect currently names. For the
// writable ones, the trigger module's result decides whether the write is logged.
reg_t tdata1_csr_t::read() const noexcept {
  return trigger_bank(hart).tdata1_read(tselected(state));
}
bool tdata1_csr_t::unlogged_write(const reg_t val) noexcept {
  return trigger_bank(hart).tdata1_write(tselected(state), val);
}

tdata2_csr_t::tdata2_csr_t(processor_t* const proc, const reg_t addr) : dtrig_csr_t(proc, addr) {}
reg_t tdata2_csr_t::read() const noexcept {
  return trigger_bank(hart).tdata2_read(tselected(state));
}
bool tdata2_csr_t::unlogged_write(const reg_t val) noexcept {
  return trigger_bank(hart).tdata2_write(tselected(state), val);
}

tdata3_csr_t::tdata3_csr_t(processor_t* const proc, const reg_t addr) : dtrig_csr_t(proc, addr) {}
reg_t tdata3_csr_t::read() const noexcept {
  return trigger_bank(hart).tdata3_read(tselected(state));
}
bool tdata3_csr_t::unlogged_write(const reg_t val) noexcept {
  return trigger_bank(hart).tdata3_write(tselected(state), val);
}

tinfo_csr_t::tinfo_csr_t(processor_t* const proc, const reg_t addr) : dtrig_csr_t(proc, addr) {}
reg_t tinfo_csr_t::read() const noexcept { return trigger_bank(hart).tinfo_read(tselected(state)); }
// Writes change nothing and are not logged.
bool tinfo_csr_t::unlogged_write(const reg_t) noexcept { return false; }

// -------------------------------------------------------- debug mode

debug_mode_csr_t::debug_mode_csr_t(processor_t* const proc, const reg_t addr)
    : basic_csr_t(proc, addr, 0) {}

// Debug registers are illegal outside debug mode, even in M-mode.
void debug_mode_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  if (!state->debug_mode) illegal(insn);
}

dpc_csr_t::dpc_csr_t(processor_t* const proc, const reg_t addr) : epc_csr_t(proc, addr) {}

// Behaves like an epc, with the same alignment rules, but is accessible only in debug mode.
void dpc_csr_t::verify_permissions(insn_t insn, bool write) const {
  epc_csr_t::verify_permissions(insn, write);
  if (!state->debug_mode) illegal(insn);
}

dcsr_csr_t::dcsr_csr_t(processor_t* const proc, const reg_t addr)
    : csr_t(proc, addr), prv(0), step(false), ebreakm(false), ebreaks(false), ebreaku(false),
      ebreakvs(false), ebreakvu(false), v(false), cause(0), extcause(0), cetrig(false),
      pelp(elp_no_lp_expected) {}

void dcsr_csr_t::verify_permissions(insn_t insn, bool write) const {
  csr_t::verify_permissions(insn, write);
  if (!state->debug_mode) illegal(insn);
}

// DEBUGVER always reads 1. CETRIG reads 0 unless Smdbltrp is enabled.
reg_t dcsr_csr_t::read() const noexcept {
  reg_t result = 0;
  result = set_field(result, DCSR_DEBUGVER, 1);
  result = set_field(result, DCSR_PRV, prv);
  result = set_field(result, DCSR_STEP, step);
  result = set_field(result, DCSR_V, v);
  result = set_field(result, DCSR_CAUSE, cause);
  result = set_field(result, DCSR_EBREAKU, ebreaku);
  result = set_field(result, DCSR_EBREAKS, ebreaks);
  result = set_field(result, DCSR_EBREAKM, ebreakm);
  result = set_field(result, DCSR_EBREAKVU, ebreakvu);
  result = set_field(result, DCSR_EBREAKVS, ebreakvs);
  result = set_field(result, DCSR_PELP, pelp);
  result = set_field(result, DCSR_CETRIG, hart->extension_enabled(EXT_SMDBLTRP) ? cetrig : 0);
  result = set_field(result, DCSR_EXTCAUSE, extcause);
  return result;
}

// cause and extcause are not writable here. Fields whose extension or misa letter is absent are
// stored as 0, and PELP is stored as no-lp-expected without Zicfilp.
bool dcsr_csr_t::unlogged_write(const reg_t val) noexcept {
  prv = get_field(val, DCSR_PRV);  // stored unchecked
  step = get_field(val, DCSR_STEP);
  ebreakm = get_field(val, DCSR_EBREAKM);
  ebreaks = misa_has(state, 'S') ? get_field(val, DCSR_EBREAKS) : 0;
  ebreaku = misa_has(state, 'U') ? get_field(val, DCSR_EBREAKU) : 0;
  const bool has_h = misa_has(state, 'H');
  ebreakvs = has_h ? get_field(val, DCSR_EBREAKVS) : 0;
  ebreakvu = has_h ? get_field(val, DCSR_EBREAKVU) : 0;
  v = has_h ? get_field(val, DCSR_V) : 0;
  pelp = hart->extension_enabled(EXT_ZICFILP) ? static_cast<elp_t>(get_field(val, DCSR_PELP))
                                              : elp_no_lp_expected;
  cetrig = hart->extension_enabled(EXT_SMDBLTRP) ? get_field(val, DCSR_CETRIG) : 0;
  return true;
}

// Records the entry reason and prior mode when debug mode is entered, and logs the new value.
void dcsr_csr_t::update_fields(const uint8_t cause, const uint8_t extcause, const reg_t prv,
                               const bool v, const elp_t pelp) noexcept {
  this->cause = cause;
  this->extcause = extcause;
  this->prv = prv;
  this->v = v;
  this->pelp = pelp;
  log_write();
}

// ------------------------------------------------------ floating point

float_csr_t::float_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                         const reg_t init)
    : masked_csr_t(proc, addr, mask, init) {}

// With F, FS must be enabled. With Zfinx, access does not depend on FS, and under Smstateen the
// FCSR bit of stateen0 gates it instead.
void float_csr_t::verify_permissions(insn_t insn, bool write) const {
  masked_csr_t::verify_permissions(insn, write);
  const bool zfinx = hart->extension_enabled(EXT_ZFINX);
  const bool fs_on = misa_has(state, 'F') && state->sstatus->enabled(MSTATUS_FS);
  if (!fs_on && !zfinx) illegal(insn);
  if (hart->extension_enabled(EXT_SMSTATEEN) && zfinx) check_stateen0(state, insn, STATEEN0_FCSR);
}

bool float_csr_t::unlogged_write(const reg_t val) noexcept {
  // FS is marked Dirty before the store, and only without Zfinx.
  if (!hart->extension_enabled(EXT_ZFINX)) state->sstatus->dirty(MSTATUS_FS);
  return masked_csr_t::unlogged_write(val);
}

// Stores val with no mask and no FS dirtying, then logs.
void float_csr_t::write_raw(const reg_t val) noexcept {
  basic_csr_t::unlogged_write(val);
  log_write();
}

composite_csr_t::composite_csr_t(processor_t* const proc, const reg_t addr, csr_t_p upper,
                                 csr_t_p lower, const unsigned upper_lsb)
    : csr_t(proc, addr), upper(upper), lower(lower), upper_lsb(upper_lsb) {}

// Only upper's permissions are checked.
void composite_csr_t::verify_permissions(insn_t insn, bool write) const {
  upper->verify_permissions(insn, write);
}

// For example, with upper_lsb 5, upper 0b11 and lower 0b00101, read returns 0b1100101.
reg_t composite_csr_t::read() const noexcept {
  return (upper->read() << upper_lsb) | lower->read();
}

bool composite_csr_t::unlogged_write(const reg_t val) noexcept {
  // Each part logs itself; the lower part's own mask cuts the value.
  upper->write(val >> upper_lsb);
  lower->write(val);
  return false;
}

// ------------------------------------------------------------------ vector

vector_csr_t::vector_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                           const reg_t init)
    : basic_csr_t(proc, addr, init), mask(mask) {}

namespace {
// A hart with no vector unit (VLEN 0), or with VS Off, gets illegal.
void check_vector_state(const processor_t* hart, const state_t* state, insn_t insn) {
  if (const_cast<processor_t*>(hart)->VU().get_vlen() == 0) illegal(insn);
  if (!state->sstatus->enabled(MSTATUS_VS)) illegal(insn);
}
}  // namespace

// The vector checks come first, so VS Off under V is illegal rather than virtual.
void vector_csr_t::verify_permissions(insn_t insn, bool write) const {
  check_vector_state(hart, state, insn);
  basic_csr_t::verify_permissions(insn, write);
}

// A mask of 0 makes writes change nothing and go unlogged. Otherwise VS is marked Dirty and bits
// outside the mask are written as 0.
bool vector_csr_t::unlogged_write(const reg_t val) noexcept {
  if (mask == 0) return false;
  state->sstatus->dirty(MSTATUS_VS);
  return basic_csr_t::unlogged_write(val & mask);
}

// Stores val with no mask and no VS dirtying, then logs.
void vector_csr_t::write_raw(const reg_t val) noexcept {
  basic_csr_t::unlogged_write(val);
  log_write();
}

// Only bit 0 is writable.
vxsat_csr_t::vxsat_csr_t(processor_t* const proc, const reg_t addr)
    : masked_csr_t(proc, addr, 1, 0) {}

void vxsat_csr_t::verify_permissions(insn_t insn, bool write) const {
  check_vector_state(hart, state, insn);
  masked_csr_t::verify_permissions(insn, write);
}

bool vxsat_csr_t::unlogged_write(const reg_t val) noexcept {
  // VS is marked Dirty on every write, even one that stores the same value.
  state->sstatus->dirty(MSTATUS_VS);
  return masked_csr_t::unlogged_write(val);
}

void vxsat_csr_t::write_raw(const reg_t val) noexcept {
  basic_csr_t::unlogged_write(val);
  log_write();
}

// ------------------------------------------------------------ state enable

hstateen_csr_t::hstateen_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                               const reg_t init, uint8_t index)
    : basic_csr_t(proc, addr, init), index(index), write_mask(mask) {}

// Bits clear in the matching mstateen read as 0, while their stored values are kept.
reg_t hstateen_csr_t::read() const noexcept {
  return basic_csr_t::read() & state->mstateen[index]->read();
}

bool hstateen_csr_t::unlogged_write(const reg_t val) noexcept {
  // A bit is writable only if it is in write_mask and set in mstateen. Other bits keep their
  // stored value.
  const reg_t mask = write_mask & state->mstateen[index]->read();
  return basic_csr_t::unlogged_write((val & mask) | (basic_csr_t::read() & ~mask));
}

void hstateen_csr_t::verify_permissions(insn_t insn, bool write) const {
  // Below M, a clear SE bit in the matching mstateen makes access illegal.
  if (below_m(state) && !(state->mstateen[index]->read() & STATEEN_SE)) illegal(insn);
  basic_csr_t::verify_permissions(insn, write);
}

sstateen_csr_t::sstateen_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                               const reg_t init, uint8_t index)
    : hstateen_csr_t(proc, addr, mask, init, index) {}

reg_t sstateen_csr_t::read() const noexcept {
  // Masked by mstateen, and under V also by hstateen.
  reg_t val = basic_csr_t::read() & state->mstateen[index]->read();
  if (state->v) val &= state->hstateen[index]->read();
  return val;
}

bool sstateen_csr_t::unlogged_write(const reg_t val) noexcept {
  const reg_t mask = write_mask & state->mstateen[index]->read();
  const reg_t allowed = state->v ? state->hstateen[index]->read() : ~reg_t(0);
  // Under V, a writable bit that hstateen has clear is written as 0, not kept. For example,
  // writing 1 to it stores 0.
  return basic_csr_t::unlogged_write((val & allowed & mask) | (basic_csr_t::read() & ~mask));
}

void sstateen_csr_t::verify_permissions(insn_t insn, bool write) const {
  // The checks run in order: mstateen SE below M (illegal), then the generic check, then hstateen
  // SE under V (virtual).
  if (below_m(state) && !(state->mstateen[index]->read() & STATEEN_SE)) illegal(insn);
  basic_csr_t::verify_permissions(insn, write);
  if (state->v && !(state->hstateen[index]->read() & STATEEN_SE)) virtual_insn(insn);
}

// ------------------------------------------------ other extension registers

jvt_csr_t::jvt_csr_t(processor_t* const proc, const reg_t addr, const reg_t init)
    : basic_csr_t(proc, addr, init) {}

void jvt_csr_t::verify_permissions(insn_t insn, bool write) const {
  basic_csr_t::verify_permissions(insn, write);
  // jvt is illegal without Zcmt. Under Smstateen the JVT bit of stateen0 gates it as well.
  if (!hart->extension_enabled(EXT_ZCMT)) illegal(insn);
  if (hart->extension_enabled(EXT_SMSTATEEN)) check_stateen0(state, insn, STATEEN0_JVT);
}

ssp_csr_t::ssp_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init)
    : masked_csr_t(proc, addr, mask, init) {}

void ssp_csr_t::verify_permissions(insn_t insn, bool write) const {
  masked_csr_t::verify_permissions(insn, write);
  // senvcfg's read already hides SSE when it is not allowed for the current V.
  const bool m_sse = state->menvcfg->read() & ENVCFG_SSE;
  const bool s_sse = state->senvcfg->read() & ENVCFG_SSE;
  const bool h_sse = state->henvcfg->read() & ENVCFG_SSE;
  // menvcfg.SSE clear makes access below M illegal. Without V, U-mode also needs senvcfg.SSE.
  // Under V, a clear henvcfg.SSE, or a clear senvcfg.SSE in VU, gives virtual.
  if (!m_sse && below_m(state)) illegal(insn);
  if (state->prv == PRV_U && !s_sse && !state->v) illegal(insn);
  if (state->v) {
    if (!h_sse) virtual_insn(insn);
    if (state->prv == PRV_U && !s_sse) virtual_insn(insn);
  }
}

srmcfg_csr_t::srmcfg_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask,
                           const reg_t init)
    : masked_csr_t(proc, addr, mask, init) {}

void srmcfg_csr_t::verify_permissions(insn_t insn, bool) const {
  // The privilege encoded in the number plays no part here.
  if (!hart->extension_enabled(EXT_SSQOSID)) illegal(insn);
  // The checks run in order: Ssqosid, then mstateen0.SRMCFG below M, then any access under V
  // (virtual), then U-mode (illegal).
  if (hart->extension_enabled(EXT_SMSTATEEN) && below_m(state) &&
      !(state->mstateen[0]->read() & STATEEN0_SRMCFG))
    illegal(insn);
  if (state->v) virtual_insn(insn);
  if (state->prv == PRV_U) illegal(insn);
}

// ------------------------------------------------------- indirect access

sscsrind_reg_csr_t::sscsrind_reg_csr_t(processor_t* const proc, const reg_t addr, csr_t_p iselect)
    : csr_t(proc, addr), iselect(iselect) {}

void sscsrind_reg_csr_t::verify_permissions(insn_t insn, bool write) const {
  // Reached through a virtualised pair, the instruction names the pair's
  // number and the pair has made the common check.
  if (insn.csr() == number) csr_t::verify_permissions(insn, write);
  // An iselect value with no registered proxy is virtual under V and illegal otherwise. Otherwise
  // the proxy's own checks apply as well.
  csr_t_p proxy = get_reg();
  if (!proxy) {
    if (state->v) virtual_insn(insn);
    illegal(insn);
  }
  proxy->verify_permissions(insn, write);
}

reg_t sscsrind_reg_csr_t::read() const noexcept {
  // An unmapped selection reads as 0.
  csr_t_p target = get_reg();
  return target ? target->read() : 0;
}

bool sscsrind_reg_csr_t::unlogged_write(const reg_t val) noexcept {
  // An unmapped selection drops the write without logging.
  if (csr_t_p proxy = get_reg()) proxy->write(val);  // logged under the shown register
  return false;
}

void sscsrind_reg_csr_t::add_ireg_proxy(const reg_t iselect_val, csr_t_p proxy_csr) {
  // A later registration for the same iselect value replaces the earlier one.
  proxies[iselect_val] = proxy_csr;
}

csr_t_p sscsrind_reg_csr_t::get_reg() const noexcept {
  // The map key is the current iselect value, so the target can change between instructions.
  auto it = proxies.find(iselect->read());
  return it == proxies.end() ? nullptr : it->second;
}

virtualized_indirect_csr_t::virtualized_indirect_csr_t(processor_t* const proc, csr_t_p orig,
                                                       csr_t_p virt)
    : virtualized_csr_t(proc, orig, virt) {}

void virtualized_indirect_csr_t::verify_permissions(insn_t insn, bool write) const {
  // The pair's generic check runs first, then the check of the side that V selects.
  virtualized_csr_t::verify_permissions(insn, write);
  if (state->v)
    virtual_csr->verify_permissions(insn, write);
  else
    nonvirtual_csr->verify_permissions(insn, write);
}

// ----------------------------------------------------------------- entropy

seed_csr_t::seed_csr_t(processor_t* const proc, const reg_t addr) : csr_t(proc, addr) {}

void seed_csr_t::verify_permissions(insn_t insn, bool write) const {
  // seed is read only by read-write CSR instructions.
  if (!hart->extension_enabled(EXT_ZKR) || !write) illegal(insn);
  csr_t::verify_permissions(insn, write);
  // The checks run in order: Zkr and a write, then the generic check, then V (virtual if
  // mseccfg.SSEED is set, else illegal). U-mode needs USEED and S-mode needs SSEED, while M-mode
  // is always allowed.
  if (state->v) {
    if (state->mseccfg->get_sseed()) virtual_insn(insn);
    illegal(insn);
  }
  if (state->prv == PRV_U && !state->mseccfg->get_useed()) illegal(insn);
  if (state->prv == PRV_S && !state->mseccfg->get_sseed()) illegal(insn);
}

reg_t seed_csr_t::read() const noexcept {
  // OPST is always ES16: 16 bits of entropy.
  return (reg_t(2) << 30) | hart->entropy.get_two_random_bytes();
}

// Writes change nothing, yet count as written, so they are logged.
bool seed_csr_t::unlogged_write(const reg_t) noexcept { return true; }

entropy_source::entropy_source() : path("/dev/urandom") {}

// Opens the source for every call and reads two bytes. A failed open or a short read aborts the
// program after printing the path.
uint16_t entropy_source::get_two_random_bytes() {
  uint8_t bytes[2];
  FILE* f = fopen(path.c_str(), "rb");
  const size_t got = f ? fread(bytes, 1, sizeof bytes, f) : 0;
  if (f) fclose(f);
  // A short read is no better than a source that cannot be opened.
  if (got != sizeof bytes) {
    fprintf(stderr, "Could not open randomness source file:\n\t");
    fputs(path.c_str(), stderr);
    abort();
  }
  // The first byte forms the low eight bits of the result.
  return uint16_t(bytes[0] | (bytes[1] << 8));
}
