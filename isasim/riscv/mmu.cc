// The memory unit: TLB and instruction-cache refills, access information and
// pointer masking, the first-stage page walk and the G stage, PMP, the slow
// paths of fetches, loads and stores, device access and memory-access
// triggers.
#include "riscv/mmu.h"

#include <algorithm>
#include <bit>
#include "riscv/check.h"
#include <cstdlib>
#include <optional>

#include "riscv/csrs.h"
#include "riscv/processor.h"
#include "riscv/simif.h"

using namespace csr_bits;

namespace {

// Page-table entry fields.
constexpr reg_t PTE_V = 0x001;
constexpr reg_t PTE_R = 0x002;
constexpr reg_t PTE_W = 0x004;
constexpr reg_t PTE_X = 0x008;
constexpr reg_t PTE_U = 0x010;
constexpr reg_t PTE_A = 0x040;
constexpr reg_t PTE_D = 0x080;
constexpr int PTE_PPN_SHIFT = 10;
// 44 PPN bits starting at bit 10.
constexpr reg_t PTE_PPN_MASK = (reg_t(1) << 44) - 1;  // bits 53-10
// Any set bit here makes the walk fail.
constexpr reg_t PTE_RSVD = reg_t(0x7f) << 54;         // bits 60-54
// Two-bit memory type at bits 62..61; value 3 always fails, and a nonzero value needs
// ENVCFG_PBMTE.
constexpr reg_t PTE_PBMT = reg_t(3) << 61;
// NAPOT bit; accepted only with Svnapot enabled.
constexpr reg_t PTE_N = reg_t(1) << 63;
// A NAPOT leaf has a PPN whose lowest set bit is bit 3, so 16 pages of 4 KiB are mapped by one
// entry.
constexpr int NAPOT_BITS = 4;  // the one NAPOT size: 64 KiB

// Levels, index bits and PTE size of a translation mode; levels 0 = Bare.
struct vm_info_t {
  // Number of table levels; 0 means no translation.
  int levels;
  // Index bits per level, before any extra top-level bits the G stage adds.
  int idxbits;
  // Entry size in bytes: 4 for the 32-bit mode, otherwise 8.
  int ptesize;
  // Address of the root table taken from the PPN field of satp or hgatp.
  reg_t ptbase;
};

// First stage, from satp (or vsatp).
vm_info_t decode_satp(reg_t satp, unsigned xlen) {
  // RV32 has one translated mode: 2 levels of 10 index bits with 4-byte entries.
  if (xlen == 32) {
    if (!(satp & SATP32_MODE)) return {0, 0, 0, 0};
    return {2, 10, 4, (satp & SATP32_PPN) << mmu_t::PGSHIFT};
  }
  // Any XLEN other than 32 or 64, or any unknown mode, aborts.
  if (xlen != 64) abort();
  const reg_t base = (satp & SATP64_PPN) << mmu_t::PGSHIFT;
  switch (get_field(satp, SATP64_MODE)) {
    case SATP_MODE_OFF: return {0, 0, 0, 0};
    // Each 64-bit mode covers levels * 9 + 12 address bits: 39, 48, 57 or 66.
    case SATP_MODE_SV39: return {3, 9, 8, base};
    case SATP_MODE_SV48: return {4, 9, 8, base};
    case SATP_MODE_SV57: return {5, 9, 8, base};
    case SATP_MODE_SV64: return {6, 9, 8, base};
    default: abort();
  }
}

// G stage, from hgatp: the top level has two more index bits.
vm_info_t decode_hgatp(reg_t hgatp, unsigned xlen) {
  if (xlen == 32) {
    if (!(hgatp & HGATP32_MODE)) return {0, 0, 0, 0};
    return {2, 10, 4, (hgatp & HGATP32_PPN) << mmu_t::PGSHIFT};
  }
  if (xlen != 64) abort();
  const reg_t base = (hgatp & HGATP64_PPN) << mmu_t::PGSHIFT;
  switch (get_field(hgatp, HGATP64_MODE)) {
    case SATP_MODE_OFF: return {0, 0, 0, 0};
    // No 64-level case here, so that mode aborts; the two extra top-level bits are supplied by
    // s2xlate through top_extra_bits.
    case SATP_MODE_SV39: return {3, 9, 8, base};  // Sv39x4
    case SATP_MODE_SV48: return {4, 9, 8, base};  // Sv48x4
    case SATP_MODE_SV57: return {5, 9, 8, base};  // Sv57x4
    default: abort();
  }
}

// Handles 64 separately because shifting by 64 is undefined. Example: low_mask(9) = 0x1FF.
reg_t low_mask(int bits) { return bits >= 64 ? ~reg_t(0) : (reg_t(1) << bits) - 1; }

// Calls f with a value of the type of the mode's page-table entries.
template <typename F>
auto with_pte_type(const vm_info_t& vm, F f) {
  // Both calls must return the same type, which lets callers read or write an entry of the mode's
  // width.
  return vm.ptesize == 4 ? f(uint32_t{}) : f(uint64_t{});
}

// The table walk both stages share: the levels from the top (the top one with
// top_extra_bits more index bits), the format of every entry, pointers to the
// next level, and for the leaf its superpage alignment, its A and D bits and its
// NAPOT size. The stage supplies how an entry at a table address is read
// (read_pte(level, table base, entry address)), the leaf's permission rule
// (leaf_allowed(pte), which may raise its own traps) and how an entry with A/D
// set is written back (write_pte(entry address, pte)). Returns the translated
// address with the page offset of addr, or nothing when the walk faults.
template <typename ReadPte, typename LeafAllowed, typename WritePte>
std::optional<reg_t> walk_table(const vm_info_t& vm, int top_extra_bits, reg_t addr,
                                access_type type, reg_t envcfg, bool svnapot, ReadPte read_pte,
                                LeafAllowed leaf_allowed, WritePte write_pte) {
  reg_t base = vm.ptbase;
  // Walks from the top level down; running past level 0 without a leaf falls out of the loop as a
  // fault.
  for (int i = vm.levels - 1; i >= 0; i--) {
    // Example: for Sv39 at level 2, ptshift is 18, so the index is address bits 38..30.
    const int ptshift = i * vm.idxbits;
    // Only the top level widens, so Sv39x4's top index is 11 bits wide.
    const int idxbits = vm.idxbits + (i == vm.levels - 1 ? top_extra_bits : 0);
    const reg_t idx = (addr >> (mmu_t::PGSHIFT + ptshift)) & low_mask(idxbits);
    const reg_t pte_addr = base + idx * vm.ptesize;
    reg_t pte = read_pte(i, base, pte_addr);

    const reg_t ppn = (pte >> PTE_PPN_SHIFT) & PTE_PPN_MASK;
    const reg_t pbmt = get_field(pte, PTE_PBMT);
    // Each format check fails the walk. For 4-byte entries these high fields are zero, so the
    // checks pass.
    if (pte & PTE_RSVD) break;
    if ((pte & PTE_N) && !svnapot) break;
    if (pbmt == 3) break;
    if (pbmt != 0 && !(envcfg & ENVCFG_PBMTE)) break;

    // Valid with R, W and X all clear points to the next level.
    if ((pte & (PTE_V | PTE_R | PTE_W | PTE_X)) == PTE_V) {
      // Pointer to the next level.
      if (pte & (PTE_N | PTE_PBMT | PTE_D | PTE_A | PTE_U)) break;
      base = ppn << mmu_t::PGSHIFT;
      continue;
    }

    // Leaf.
    if (!leaf_allowed(pte)) break;

    // A level-i leaf must have its low ptshift PPN bits clear. Example: a 2 MiB Sv39 leaf at level
    // 1 needs the low 9 bits clear.
    const reg_t superpage_mask = low_mask(ptshift);
    if (ppn & superpage_mask) break;

    // A is always required, and D is required too for stores.
    const reg_t ad = PTE_A | (type == STORE ? PTE_D : 0);
    if ((pte & ad) != ad) {
      // Without ADUE, missing A or D faults. With it, the entry is updated and written back before
      // the translation is returned.
      if (!(envcfg & ENVCFG_ADUE)) break;
      pte |= ad;
      write_pte(pte_addr, pte);
    }

    reg_t keep_mask = superpage_mask;
    if (pte & PTE_N) {
      if (ppn == 0) break;
      // countr_zero of 3 means the lowest set PPN bit is bit 3. Only a level-0 leaf may be NAPOT.
      if (std::countr_zero(ppn) + 1 != NAPOT_BITS || i != 0) break;
      // The 4 low page-number bits are then taken from the address.
      keep_mask |= low_mask(NAPOT_BITS);
    }
    const reg_t pn = addr >> mmu_t::PGSHIFT;
    // Example, Sv39 level-1 leaf with ppn 0x80200 and addr 0x40123456: keep_mask is 0x1FF and pn
    // is 0x40123. The result is ((0x80200 | 0x123) << 12) | 0x456 = 0x80323456.
    return (((ppn & ~keep_mask) | (pn & keep_mask)) << mmu_t::PGSHIFT) |
           (addr & (mmu_t::PGSIZE - 1));
  }
  return std::nullopt;
}

}  // namespace

// ---- construction and flushes ------------------------------------------------

mmu_t::mmu_t(simif_t* sim, endianness_t endianness, processor_t* proc) : sim(sim), proc(proc) {
  // Only a little-endian memory system is accepted.
  ISASIM_CHECK(endianness == endianness_little);
  (void)endianness;
  for (auto& e : tlb_entries) e = {0, 0};
  // A tag of ~0 marks each slot empty.
  for (auto& e : icache) e = {~reg_t(0), nullptr, {nullptr, insn_t(0)}};
  flush_tlb();
}

mmu_t::~mmu_t() = default;

void mmu_t::flush_icache() {
  for (auto& e : icache) e.tag = ~reg_t(0);
}

void mmu_t::flush_tlb() {
  // ~0 marks a slot empty. Every fast-path lookup compares against a page number, and those are
  // far smaller, so an emptied slot never matches.
  std::fill(std::begin(tlb_insn_tag), std::end(tlb_insn_tag), ~reg_t(0));
  std::fill(std::begin(tlb_load_tag), std::end(tlb_load_tag), ~reg_t(0));
  std::fill(std::begin(tlb_store_tag), std::end(tlb_store_tag), ~reg_t(0));
  // Instruction-cache entries were filled through TLB translations, so they are dropped with them.
  flush_icache();
}

void mmu_t::flush_icache_on_fence_i() {
  if (sim) sim->fetch_tracker.clear();
  flush_icache();
}

void mmu_t::flush_tlb_on_sfence_vma() {
  if (sim) {
    sim->ptw_tracker.clear();
    // The satp-changed flag is cleared only here; flush_tlb_on_satp_update is what sets it.
    sim->satp_changed_after_walk = false;
  }
  flush_tlb();
}

void mmu_t::flush_tlb_on_satp_update(bool virt) {
  // The flag is set only for a non-virtual satp write made after some walk, since walk sets
  // walk_seen.
  if (sim && !virt && sim->walk_seen) sim->satp_changed_after_walk = true;
  flush_tlb();
}

void mmu_t::register_memtracer(memtracer_t* t) {
  // Flushed first so that no cached fast-path hit can bypass the newly hooked tracer.
  flush_tlb();
  tracers.hook(t);
}

// ---- access information and pointer masking --------------------------------------

bool mmu_t::mprv_in_effect() const {
  const state_t* state = proc->get_state();
  // MPRV counts only outside debug mode and, when mnstatus exists, only while its NMIE bit is set.
  return (state->mstatus->read() & MSTATUS_MPRV) && !state->debug_mode &&
         (!state->mnstatus || (state->mnstatus->read() & MNSTATUS_NMIE));
}

bool mmu_t::misaligned_allowed() const { return proc && proc->get_cfg().misaligned; }

unsigned mmu_t::get_pmlen(bool effective_virt, reg_t effective_priv, xlate_flags_t flags) const {
  // Pointer masking applies only on RV64 with a processor. HLVX, or MXR at either level, turns it
  // off.
  if (!proc || proc->get_xlen() != 64) return 0;
  const state_t* state = proc->get_state();
  if (flags.hlvx || (state->sstatus->readvirt(false) & MSTATUS_MXR) ||
      (state->sstatus->readvirt(effective_virt) & MSTATUS_MXR))
    return 0;

  reg_t pmm = 0;
  // The PMM source follows the effective mode. M uses mseccfg; HS, or U without S, uses menvcfg;
  // VS uses henvcfg; a forced-virtual access from U uses hstatus.HUPMM; VU or U uses senvcfg.
  if (effective_priv == PRV_M)
    pmm = get_field(state->mseccfg->read(), MSECCFG_PMM);
  else if (!effective_virt &&
           (effective_priv == PRV_S || (effective_priv == PRV_U && !proc->extension_enabled('S'))))
    pmm = get_field(state->menvcfg->read(), ENVCFG_PMM);
  else if (effective_virt && effective_priv == PRV_S)
    pmm = get_field(state->henvcfg->read(), ENVCFG_PMM);
  else if (flags.forced_virt && state->prv == PRV_U)
    pmm = get_field(state->hstatus->read(), HSTATUS_HUPMM);
  else if (effective_priv == PRV_U)
    pmm = get_field(state->senvcfg->read(), ENVCFG_PMM);
  else
    ISASIM_CHECK(false);
  // PMM 2 masks 7 bits, PMM 3 masks 16 bits, and any other value masks none.
  return pmm == 2 ? 7 : pmm == 3 ? 16 : 0;
}

mem_access_info_t mmu_t::generate_access_info(reg_t addr, access_type type, xlate_flags_t flags) {
  // Without a processor the address is used as-is, with no masking or privilege.
  if (!proc) return {addr, addr, 0, false, {}, type};

  const state_t* state = proc->get_state();
  reg_t priv = state->prv;
  bool virt = state->v;
  // Fetches use the current mode and are never masked or redirected by MPRV.
  if (type == FETCH) return {addr, addr, priv, virt, flags, type};

  if (mprv_in_effect()) {
    const reg_t mstatus = state->mstatus->read();
    priv = get_field(mstatus, MSTATUS_MPP);
    // MPP supplies the mode, and MPV makes it virtual unless MPP is M.
    if (priv != PRV_M && (mstatus & MSTATUS_MPV)) virt = true;
  }
  // Applied after MPRV, so a forced-virtual access always takes hstatus.SPVP's mode and is
  // virtual.
  if (flags.forced_virt) {
    priv = get_field(state->hstatus->read(), HSTATUS_SPVP);
    virt = true;
  }

  const unsigned pmlen = get_pmlen(virt, priv, flags);
  // Unsigned wrap makes the shift equal pmlen on RV64: 7 gives 7, 16 gives 16, 0 gives 0.
  const unsigned shift = (pmlen - proc->get_xlen()) % 64;
  const bool logical = priv == PRV_M || get_field(state->satp->readvirt(virt), SATP64_MODE) == 0;
  // The top shift bits are replaced: zero-filled in M mode or with Bare satp, otherwise copied
  // from the highest kept bit. Example: pmlen 16, translated, 0xABCD000012345678 becomes
  // 0x0000000012345678 because bit 47 is 0.
  const reg_t masked = logical ? (addr << shift) >> shift : reg_t(sreg_t(addr << shift) >> shift);
  return {addr, masked, priv, virt, flags, type};
}

reg_t mmu_t::translate(mem_access_info_t info, reg_t len) {
  if (!proc) return info.masked_vaddr;
  // walk returns the page frame, and the page offset comes from the masked address.
  const reg_t paddr = walk(info) | (info.masked_vaddr & (PGSIZE - 1));
  // PMP checks a shadow-stack access as a store, over all len bytes, and a failure becomes an
  // access fault on the masked address.
  const access_type pmp_type = info.flags.ss_access ? STORE : info.type;
  if (!pmp_ok(paddr, len, pmp_type, info.effective_priv, info.flags.hlvx))
    throw_access_exception(info.effective_virt, info.masked_vaddr, info.type);
  return paddr;
}

tlb_entry_t mmu_t::refill_tlb(reg_t vaddr, reg_t paddr, char* host_addr, access_type type) {
  // Offsets rather than addresses, so host = vaddr + host_offset and paddr = vaddr + paddr_offset
  // for the whole page.
  const tlb_entry_t entry = {reinterpret_cast<uintptr_t>(host_addr) - uintptr_t(vaddr),
                             paddr - vaddr};
  // Under MPRV the entry is returned but not installed, so those accesses keep taking the slow
  // path.
  if (proc && mprv_in_effect()) return entry;

  const reg_t vpn = vaddr >> PGSHIFT;
  // Direct-mapped. All three kinds share one tlb_entries slot, so the tags of the other kinds that
  // name another page are cleared.
  const size_t idx = vpn % TLB_ENTRIES;
  // An index holds one page: the other kinds' tags of another page go.
  for (reg_t* tags : {tlb_insn_tag, tlb_load_tag, tlb_store_tag})
    if ((tags[idx] & ~TLB_CHECK_TRIGGERS) != vpn) tags[idx] = ~reg_t(0);

  const bool armed = type == FETCH  ? check_triggers_fetch
                     : type == LOAD ? check_triggers_load
                                    : check_triggers_store;
  // A tag carrying TLB_CHECK_TRIGGERS fails the exact-match fast fetch check and sends the fetch
  // through fetch_slow_path, which runs the triggers. The load and store slow paths mask this bit
  // off.
  const reg_t tag = vpn | (armed ? TLB_CHECK_TRIGGERS : 0);
  // A page that a PMP entry covers only in part is checked on every access.
  if (pmp_homogeneous(paddr & ~(PGSIZE - 1), PGSIZE)) {
    reg_t* tags = type == FETCH ? tlb_insn_tag : type == LOAD ? tlb_load_tag : tlb_store_tag;
    tags[idx] = tag;
  }
  tlb_entries[idx] = entry;
  return entry;
}

// ---- instruction cache --------------------------------------------------------------

tlb_entry_t mmu_t::translate_insn_addr(reg_t vaddr) {
  const reg_t vpn = vaddr >> PGSHIFT;
  const size_t idx = vpn % TLB_ENTRIES;
  // Exact match only, so an empty slot or one marked for triggers goes to the slow path.
  if (tlb_insn_tag[idx] == vpn) return tlb_entries[idx];
  return fetch_slow_path(vaddr);
}

icache_entry_t* mmu_t::refill_icache(reg_t pc, icache_entry_t* entry) {
  // A match left by an after-timing trigger is raised here, before the next instruction is
  // decoded.
  if (pending_match) throw triggers::matched_t(*pending_match);

  const tlb_entry_t tlb = translate_insn_addr(pc);
  uint16_t parcel;
  memcpy(&parcel, reinterpret_cast<const void*>(tlb.host_offset + pc), sizeof parcel);
  reg_t bits = parcel;
  int length = 2;
  // Low bits 11 mean a 32-bit instruction; anything else is a 16-bit one.
  if ((bits & 3) == 3) {
    // The upper half may lie on the next page, translated on its own.
    const reg_t pc2 = pc + 2;
    const tlb_entry_t tlb2 = translate_insn_addr(pc2);
    memcpy(&parcel, reinterpret_cast<const void*>(tlb2.host_offset + pc2), sizeof parcel);
    bits |= reg_t(parcel) << 16;
    length = 4;
  }

  const insn_t insn(bits);
  entry->tag = pc;
  // Links to the slot of the fall-through pc, so consecutive instructions chain through the cache.
  entry->next = &icache[icache_index(pc + length)];
  entry->data = {proc->decode_insn(insn), insn};

  const reg_t paddr = tlb.paddr_offset + pc;
  sim->cosim_log_mem(MEM_INSTR, paddr, bits, 8);

  // When a tracer wants this fetch, the slot is emptied again so that every later fetch refills
  // and is traced.
  if (!tracers.empty() && tracers.interested_in_range(paddr, paddr + 1, FETCH)) {
    entry->tag = ~reg_t(0);
    tracers.trace(paddr, length, FETCH);
  }
  return entry;
}

// ---- first-stage walk ------------------------------------------------------------

[[noreturn]] void mmu_t::throw_page_fault(access_type type, reg_t tval, bool gva) {
  switch (type) {
    case FETCH: throw trap_instruction_page_fault(gva, tval, 0, 0);
    case LOAD: throw trap_load_page_fault(gva, tval, 0, 0);
    case STORE: throw trap_store_page_fault(gva, tval, 0, 0);
  }
  // Reached only for an access_type value outside the three cases.
  abort();
}

[[noreturn]] void mmu_t::throw_access_exception(bool gva, reg_t tval, access_type type) {
  switch (type) {
    case FETCH: throw trap_instruction_access_fault(gva, tval, 0, 0);
    case LOAD: throw trap_load_access_fault(gva, tval, 0, 0);
    case STORE: throw trap_store_access_fault(gva, tval, 0, 0);
  }
  abort();
}

// Returns the page-aligned host-physical address; callers add the page offset.
reg_t mmu_t::walk(mem_access_info_t info) {
  const state_t* state = proc->get_state();
  const reg_t va = info.masked_vaddr;
  const bool virt = info.effective_virt;
  const reg_t priv = info.effective_priv;
  const unsigned xlen = proc->get_xlen();
  const xlate_flags_t flags = info.flags;

  // PRV_HS as an effective privilege aborts.
  if (priv == PRV_HS) abort();
  // M mode is never translated by the first stage.
  const vm_info_t vm =
      priv == PRV_M ? vm_info_t{0, 0, 0, 0} : decode_satp(state->satp->readvirt(virt), xlen);

  access_type type = info.type;
  // A shadow-stack access needs translation and then follows the store rules; under Bare it is a
  // store access fault.
  if (flags.ss_access) {
    if (vm.levels == 0) throw trap_store_access_fault(virt, va, 0, 0);
    type = STORE;
  }
  if (vm.levels == 0) {
    // With no first stage the address is already guest-physical, truncated to 32 bits on RV32, and
    // still goes through the G stage when virtual.
    const reg_t gpa = xlen == 32 ? va & 0xffffffff : va;
    return s2xlate(va, gpa, info.type, info.type, virt, flags.hlvx, false) & ~(PGSIZE - 1);
  }

  // Records that a walk happened, which flush_tlb_on_satp_update consults.
  sim->walk_seen = true;

  const reg_t status = state->sstatus->readvirt(virt);
  const bool sum = status & MSTATUS_SUM;
  // MXR in either the virtual or the HS sstatus widens loads.
  const bool mxr = (status | state->sstatus->readvirt(false)) & MSTATUS_MXR;
  // henvcfg governs VS walks and menvcfg all others; it supplies PBMTE, ADUE and SSE.
  const reg_t envcfg = virt ? state->henvcfg->read() : state->menvcfg->read();
  const bool sse = envcfg & ENVCFG_SSE;

  // The bits above the translated ones repeat the top translated bit.
  const int va_bits = vm.levels * vm.idxbits + PGSHIFT;
  // Bits above the translated ones must all equal the top translated bit. Example: Sv39 with
  // 0x4000000000, where only bit 38 is set, page-faults.
  if (va_bits <= int(xlen)) {
    const reg_t high = va & (~reg_t(0) << (va_bits - 1)) & low_mask(xlen);
    if (high != 0 && high != ((~reg_t(0) << (va_bits - 1)) & low_mask(xlen)))
      throw_page_fault(type, va, virt);
  }

  const auto read_pte = [&](int level, reg_t base, reg_t pte_gpa) {
    // Each entry address is guest-physical when virtual. It is translated through the G stage as a
    // load, with faults reported as the original access type.
    const reg_t pte_paddr = s2xlate(va, pte_gpa, LOAD, type, virt, false, true);
    const reg_t pte =
        with_pte_type(vm, [&](auto t) { return pte_load<decltype(t)>(pte_paddr, va, virt, type); });
    sim->cosim_log("ptw: level %d, vaddr 0x%lx, pg_base 0x%lx, p_pte 0x%lx, pte.val 0x%lx", level,
                   va, base, pte_paddr, pte);
    return pte;
  };
  const auto leaf_allowed = [&](reg_t pte) {
    const bool r = pte & PTE_R, w = pte & PTE_W, x = pte & PTE_X;
    // S mode may use U pages only for data and only with SUM; non-U pages are for S mode only.
    if (pte & PTE_U) {
      if (priv == PRV_S && (type == FETCH || !sum)) return false;
    } else if (priv != PRV_S) {
      return false;
    }
    if (!(pte & PTE_V)) return false;
    // W without R is refused unless it is the shadow-stack encoding (X clear) with SSE.
    if (w && !r && !(!x && sse)) return false;
    const bool ss_page = !x && w && !r;
    if (ss_page) {
      // A normal store or a clean/invalidate to a shadow-stack page is a store access fault, not a
      // page fault, and a fetch from it is an instruction access fault.
      if (flags.clean_inval || (type == STORE && !flags.ss_access))
        throw trap_store_access_fault(virt, va, 0, 0);
      if (type == FETCH) throw trap_instruction_access_fault(virt, va, 0, 0);
    }
    // A shadow-stack access to an executable or read-write page is a store access fault.
    if (flags.ss_access && (x || (r && w))) throw trap_store_access_fault(virt, va, 0, 0);

    if (type == FETCH || flags.hlvx) return x;
    if (type == STORE) return w;
    // Loads need R, or X with MXR, or a shadow-stack page with SSE.
    return r || (x && mxr) || (ss_page && sse);
  };
  const auto write_pte = [&](reg_t pte_gpa, reg_t pte) {
    // The entry's guest-physical address must be writable in the G stage.
    const reg_t pte_paddr = s2xlate(va, pte_gpa, STORE, type, virt, false, true);
    with_pte_type(vm, [&](auto t) { pte_store<decltype(t)>(pte_paddr, pte, va, virt, type); });
  };

  const std::optional<reg_t> phys =
      walk_table(vm, 0, va, type, envcfg, proc->extension_enabled(EXT_SVNAPOT), read_pte,
                 leaf_allowed, write_pte);
  if (!phys) throw_page_fault(type, va, virt);
  // The leaf's result is guest-physical, so it takes the G stage with the access's own type.
  return s2xlate(va, *phys, type, type, virt, flags.hlvx, false) & ~(PGSIZE - 1);
}

// ---- G stage -------------------------------------------------------------------------

reg_t mmu_t::s2xlate(reg_t gva, reg_t gpa, access_type type, access_type trap_type, bool virt,
                     bool hlvx, bool is_for_vs_pt_addr) {
  // Non-virtual accesses and Bare hgatp pass the address through unchanged.
  if (!virt) return gpa;
  const state_t* state = proc->get_state();
  const unsigned xlen = proc->get_xlen();
  const vm_info_t vm = decode_hgatp(state->hgatp->read(), xlen);
  if (vm.levels == 0) return gpa;

  // Only HS-level MXR applies here, and never to reads of VS page tables.
  const bool mxr = !is_for_vs_pt_addr && (state->sstatus->readvirt(false) & MSTATUS_MXR);
  const reg_t menvcfg = state->menvcfg->read();

  auto fault = [&]() {
    const reg_t tinst =
        is_for_vs_pt_addr ? 0x2000 | (xlen == 64 ? 0x1000 : 0) | (type == STORE ? 0x20 : 0) : 0;
    switch (trap_type) {
      case FETCH: throw trap_instruction_guest_page_fault(true, gva, gpa >> 2, tinst);
      case LOAD: throw trap_load_guest_page_fault(true, gva, gpa >> 2, tinst);
      case STORE: throw trap_store_guest_page_fault(true, gva, gpa >> 2, tinst);
    }
    abort();
  };

  // Example: Sv39x4 gives 3 * 9 + 2 + 12 = 41, so a guest-physical address with any bit at 41 or
  // above faults.
  const int gpa_bits = vm.levels * vm.idxbits + 2 + PGSHIFT;
  if (gpa_bits < 64 && (gpa >> gpa_bits) != 0) fault();

  // G-stage entries are read at host-physical addresses directly.
  const auto read_pte = [&](int, reg_t, reg_t pte_paddr) {
    return with_pte_type(
        vm, [&](auto t) { return pte_load<decltype(t)>(pte_paddr, gva, true, trap_type); });
  };
  const auto leaf_allowed = [&](reg_t pte) {
    const bool r = pte & PTE_R, w = pte & PTE_W, x = pte & PTE_X;
    // Every G-stage leaf must be user-accessible.
    if (!(pte & PTE_V) || (w && !r) || !(pte & PTE_U)) return false;
    if (type == FETCH || hlvx) return x;
    if (type == LOAD) return r || (x && mxr);
    // A W bit already implies R here, so a store needs a writable page.
    return w && r;
  };
  const auto write_pte = [&](reg_t pte_paddr, reg_t pte) {
    with_pte_type(vm,
                  [&](auto t) { pte_store<decltype(t)>(pte_paddr, pte, gva, true, trap_type); });
  };

  // The top level has two more index bits.
  const std::optional<reg_t> hpa =
      walk_table(vm, 2, gpa, type, menvcfg, proc->extension_enabled(EXT_SVNAPOT), read_pte,
                 leaf_allowed, write_pte);
  if (!hpa) fault();
  return *hpa;
}

// ---- page-table entries ------------------------------------------------------------

template <typename T>
reg_t mmu_t::pte_load(reg_t pte_paddr, reg_t vaddr, bool virt, access_type trap_type) {
  // Entries are checked by PMP as S-mode accesses of the entry's size, and failures are access
  // faults on the original address and access type.
  if (!pmp_ok(pte_paddr, sizeof(T), LOAD, PRV_S, false))
    throw_access_exception(virt, vaddr, trap_type);
  T pte;
  if (char* host = sim->addr_to_mem(pte_paddr)) {
    memcpy(&pte, host, sizeof(T));
    sim->cosim_log_mem(MEM_PTW, pte_paddr, pte, sizeof(T));
  } else if (!mmio_load(pte_paddr, sizeof(T), reinterpret_cast<uint8_t*>(&pte))) {
    throw_access_exception(virt, vaddr, trap_type);
  }
  return pte;
}

template <typename T>
void mmu_t::pte_store(reg_t pte_paddr, reg_t new_pte, reg_t vaddr, bool virt,
                      access_type trap_type) {
  if (!pmp_ok(pte_paddr, sizeof(T), STORE, PRV_S, false))
    throw_access_exception(virt, vaddr, trap_type);
  // Truncated to the entry width, 4 bytes for the 32-bit mode.
  const T pte = T(new_pte);
  if (char* host = sim->addr_to_mem(pte_paddr))
    memcpy(host, &pte, sizeof(T));
  else if (!mmio_store(pte_paddr, sizeof(T), reinterpret_cast<const uint8_t*>(&pte)))
    throw_access_exception(virt, vaddr, trap_type);
}

// ---- PMP ---------------------------------------------------------------------------

const pmpaddr_csr_t* mmu_t::pmp_entry(reg_t i) const {
  const state_t* state = proc->get_state();
  auto it = state->csr_map.find(csr_num::pmpaddr0 + i);
  // Null when the CSR is absent or is not a pmpaddr CSR.
  return it == state->csr_map.end() ? nullptr
                                    : dynamic_cast<const pmpaddr_csr_t*>(it->second.get());
}

bool mmu_t::pmp_ok(reg_t addr, reg_t len, access_type type, reg_t priv, bool hlvx) {
  // With no PMP entries everything is allowed.
  if (!proc || proc->n_pmp() == 0) return true;
  const mseccfg_csr_t& mseccfg = *proc->get_state()->mseccfg;
  return pmp_decide(
      proc->n_pmp(), [this](reg_t i) { return pmp_entry(i); }, addr, len, type, priv, hlvx,
      mseccfg.get_mml(), mseccfg.get_mmwp());
}

bool mmu_t::pmp_homogeneous(reg_t addr, reg_t len) {
  // The range must be a power-of-two size at an aligned address.
  if ((len & (len - 1)) != 0 || (addr & (len - 1)) != 0) abort();
  if (!proc) return true;
  for (reg_t i = 0; i < proc->n_pmp(); i++)
    if (const pmpaddr_csr_t* e = pmp_entry(i); e && e->subset_match(addr, len)) return false;
  return true;
}

// ---- device access -----------------------------------------------------------------

bool mmu_t::mmio_ok(reg_t paddr, access_type) {
  // With a processor, addresses below DEBUG_END are refused outside debug mode.
  return !(paddr < DEBUG_END && proc && !proc->get_state()->debug_mode);
}

bool mmu_t::mmio_fetch(reg_t paddr, size_t len, uint8_t* bytes) {
  return mmio_ok(paddr, FETCH) && sim->mmio_fetch(paddr, len, bytes);
}

bool mmu_t::mmio_load(reg_t paddr, size_t len, uint8_t* bytes) {
  // Zero, non-power-of-two or unaligned lengths go byte by byte, each checked, and stop at the
  // first failure. A zero length succeeds with no access.
  if (len == 0 || (len & (len - 1)) != 0 || paddr % len != 0) {
    for (size_t i = 0; i < len; i++)
      if (!mmio_ok(paddr + i, LOAD) || !sim->mmio_load(paddr + i, 1, bytes + i)) return false;
    return true;
  }
  return mmio_ok(paddr, LOAD) && sim->mmio_load(paddr, len, bytes);
}

bool mmu_t::mmio_store(reg_t paddr, size_t len, const uint8_t* bytes) {
  if (len == 0 || (len & (len - 1)) != 0 || paddr % len != 0) {
    // On failure partway through, the earlier bytes have already been written.
    for (size_t i = 0; i < len; i++)
      if (!mmio_ok(paddr + i, STORE) || !sim->mmio_store(paddr + i, 1, bytes + i)) return false;
    return true;
  }
  return mmio_ok(paddr, STORE) && sim->mmio_store(paddr, len, bytes);
}

bool mmu_t::mmio(reg_t paddr, size_t len, uint8_t* bytes, access_type type) {
  return type == STORE ? mmio_store(paddr, len, bytes) : mmio_load(paddr, len, bytes);
}

reg_t mmu_t::reg_from_bytes(size_t len, const uint8_t* bytes) {
  // Reads in host byte order; only lengths 1, 2, 4 and 8 are handled.
  switch (len) {
    case 1: return bytes[0];
    case 2: {
      uint16_t v;
      memcpy(&v, bytes, 2);
      return v;
    }
    case 4: {
      uint32_t v;
      memcpy(&v, bytes, 4);
      return v;
    }
    case 8: {
      uint64_t v;
      memcpy(&v, bytes, 8);
      return v;
    }
  }
  abort();
}

// ---- triggers ----------------------------------------------------------------------

void mmu_t::check_triggers(triggers::operation_t operation, reg_t address, bool virt, reg_t tval,
                           std::optional<reg_t> data) {
  // Only one pending match is kept; later checks are skipped until it is raised.
  if (!proc || pending_match) return;
  // No trigger of this kind is armed: the bank would answer no match.
  const bool armed = operation == triggers::OPERATION_EXECUTE ? check_triggers_fetch
                     : operation == triggers::OPERATION_LOAD  ? check_triggers_load
                                                              : check_triggers_store;
  // If no trigger of this kind is armed, the bank is not consulted.
  if (!armed) return;

  const auto match =
      proc->get_trigger_module().detect_memory_access_match(operation, address, data);
  if (!match) return;
  switch (match->timing) {
    // A before-timing match throws now, so the access never happens.
    case triggers::TIMING_BEFORE: throw triggers::matched_t(operation, tval, match->action, virt);
    case triggers::TIMING_AFTER:
      // Raised before the next instruction: the next fetch refills.
      flush_icache();
      // An after-timing match is held, and the flush makes the next refill_icache raise it.
      pending_match = std::make_unique<triggers::matched_t>(operation, tval, match->action, virt);
      break;
  }
}

// ---- fetch --------------------------------------------------------------------------

tlb_entry_t mmu_t::fetch_slow_path(reg_t vaddr) {
  const bool virt = proc ? proc->get_state()->v : false;
  const reg_t priv = proc ? proc->get_state()->prv : 0;
  // The address-only check runs before translation; the check with data follows once the parcel is
  // read.
  check_triggers(triggers::OPERATION_EXECUTE, vaddr, virt, vaddr);

  const reg_t vpn = vaddr >> PGSHIFT;
  const size_t idx = vpn % TLB_ENTRIES;
  tlb_entry_t result;
  // A tag marked for triggers reuses its entry; this path is reached because translate_insn_addr's
  // exact compare missed.
  if (tlb_insn_tag[idx] == (vpn | TLB_CHECK_TRIGGERS)) {
    result = tlb_entries[idx];
  } else {
    reg_t paddr = vaddr;
    if (proc) {
      // Fetch addresses are walked unmasked, and PMP checks the 2 bytes of one parcel.
      paddr = walk({vaddr, vaddr, priv, virt, {}, FETCH}) | (vaddr & (PGSIZE - 1));
      if (!pmp_ok(paddr, 2, FETCH, priv, false))
        throw trap_instruction_access_fault(virt, vaddr, 0, 0);
    }
    if (char* host = sim->addr_to_mem(paddr)) {
      result = refill_tlb(vaddr, paddr, host, FETCH);
    } else {
      // Exactly the two fetched bytes are readable through these offsets.
      if (!mmio_fetch(paddr, 2, fetch_buffer))
        throw trap_instruction_access_fault(virt, vaddr, 0, 0);
      // Device fetches get no TLB refill, so each one comes back here and refills fetch_buffer.
      result = {reinterpret_cast<uintptr_t>(fetch_buffer) - uintptr_t(vaddr), paddr - vaddr};
    }
  }

  uint16_t parcel;
  memcpy(&parcel, reinterpret_cast<const void*>(result.host_offset + vaddr), sizeof parcel);
  check_triggers(triggers::OPERATION_EXECUTE, vaddr, virt, vaddr, reg_t(parcel));
  return result;
}

// ---- loads ----------------------------------------------------------------------------

void mmu_t::trace_load(reg_t paddr, const uint8_t* bytes, reg_t len) {
  uint64_t value = 0;
  // At most 8 bytes are logged.
  memcpy(&value, bytes, std::min<reg_t>(len, sizeof value));
  sim->cosim_log("mem_%-5s addr: 0x%lx, data: 0x%016lx, len: %d", "load", paddr, value, int(len));
}

// Data triggers on the bytes of an access: per 8 bytes, then the rest.
static void check_data_triggers(mmu_t* mmu, triggers::operation_t op, reg_t addr, bool virt,
                                reg_t len, const uint8_t* bytes) {
  // Skipped unless a trigger of the kind is armed. Example: len 12 checks 8 bytes, then 4, both at
  // addr.
  if (!(op == triggers::OPERATION_LOAD ? mmu->check_triggers_load : mmu->check_triggers_store))
    return;
  while (len > 8) {
    mmu->check_triggers(op, addr, virt, addr, mmu_t::reg_from_bytes(8, bytes));
    len -= 8;
    bytes += 8;
  }
  mmu->check_triggers(op, addr, virt, addr, mmu_t::reg_from_bytes(len, bytes));
}

void mmu_t::load_slow_path_intrapage(reg_t len, uint8_t* bytes, mem_access_info_t info) {
  const reg_t va = info.masked_vaddr;
  const size_t idx = (va >> PGSHIFT) % TLB_ENTRIES;
  // A hit ignores the trigger mark because load_slow_path already ran the address check; special
  // accesses always translate.
  if (!info.flags.is_special_access() &&
      (tlb_load_tag[idx] & ~TLB_CHECK_TRIGGERS) == (va >> PGSHIFT)) {
    memcpy(bytes, reinterpret_cast<const void*>(tlb_entries[idx].host_offset + va), len);
    if (sim->trace_enabled) trace_load(tlb_entries[idx].paddr_offset + va, bytes, len);
    return;
  }

  const reg_t paddr = translate(info, len);
  // An LR needs memory the simulator can reserve, or it is a load access fault.
  if (info.flags.lr && !sim->reservable(paddr))
    throw trap_load_access_fault(info.effective_virt, va, 0, 0);

  if (char* host = sim->addr_to_mem(paddr)) {
    memcpy(bytes, host, len);
    if (sim->trace_enabled) trace_load(paddr, bytes, len);
    // When a tracer wants the page, the access is traced and the TLB is not refilled, so the next
    // access is traced too.
    if (!tracers.empty() && tracers.interested_in_range(paddr, paddr + PGSIZE, LOAD))
      tracers.trace(paddr, len, LOAD);
    else if (!info.flags.is_special_access())
      refill_tlb(info.vaddr, paddr, host, LOAD);
  } else if (!mmio_load(paddr, len, bytes)) {
    throw trap_load_access_fault(info.effective_virt, va, 0, 0);
  }

  // The reservation is recorded only after the load succeeds.
  if (info.flags.lr) reservation_paddr = paddr;
}

void mmu_t::load_slow_path(reg_t addr, reg_t len, uint8_t* bytes, xlate_flags_t flags) {
  if (len == 0) return;  // nothing to access
  const mem_access_info_t info = generate_access_info(addr, LOAD, flags);
  const reg_t va = info.masked_vaddr;
  const bool virt = info.effective_virt;
  check_triggers(triggers::OPERATION_LOAD, va, virt, va);

  // An aligned access never crosses a page.
  if (va % len == 0) {
    load_slow_path_intrapage(len, bytes, info);
  } else {
    if (!misaligned_allowed()) throw trap_load_address_misaligned(virt, va, 0, 0);
    // A misaligned LR is an access fault even when misaligned accesses are allowed.
    if (flags.lr) throw trap_load_access_fault(virt, va, 0, 0);
    // Splits at the page boundary. Example: va 0xFFE with len 4 gives first 2 at 0xFFE and 2 more
    // at 0x1000.
    const reg_t first = std::min<reg_t>(len, PGSIZE - va % PGSIZE);
    load_slow_path_intrapage(first, bytes, info);
    if (first != len) {
      mem_access_info_t rest = info;
      rest.vaddr += first;
      rest.masked_vaddr += first;
      load_slow_path_intrapage(len - first, bytes + first, rest);
    }
  }

  // Data triggers see the bytes after they are read.
  check_data_triggers(this, triggers::OPERATION_LOAD, va, virt, len, bytes);
}

// ---- stores -----------------------------------------------------------------------------

void mmu_t::store_slow_path_intrapage(reg_t len, const uint8_t* bytes, mem_access_info_t info,
                                      bool store) {
  const reg_t va = info.masked_vaddr;
  const size_t idx = (va >> PGSHIFT) % TLB_ENTRIES;
  if (!info.flags.is_special_access() &&
      (tlb_store_tag[idx] & ~TLB_CHECK_TRIGGERS) == (va >> PGSHIFT)) {
    // With store false nothing is written; the access is only translated and checked.
    if (store) {
      memcpy(reinterpret_cast<void*>(tlb_entries[idx].host_offset + va), bytes, len);
      uint64_t value = 0;
      memcpy(&value, bytes, std::min<reg_t>(len, sizeof value));
      sim->cosim_log_mem(MEM_STORE, tlb_entries[idx].paddr_offset + va, value, int(len));
    }
    return;
  }

  const reg_t paddr = translate(info, len);
  // A check-only access stops after translation and PMP.
  if (!store) return;

  if (char* host = sim->addr_to_mem(paddr)) {
    memcpy(host, bytes, len);
    uint64_t value = 0;
    memcpy(&value, bytes, std::min<reg_t>(len, sizeof value));
    sim->cosim_log_mem(MEM_STORE, paddr, value, int(len));
    if (!tracers.empty() && tracers.interested_in_range(paddr, paddr + PGSIZE, STORE))
      tracers.trace(paddr, len, STORE);
    else if (!info.flags.is_special_access())
      refill_tlb(info.vaddr, paddr, host, STORE);
  } else if (!mmio_store(paddr, len, bytes)) {
    throw trap_store_access_fault(info.effective_virt, va, 0, 0);
  }
}

void mmu_t::store_slow_path(reg_t addr, reg_t len, const uint8_t* bytes, xlate_flags_t flags,
                            bool store, bool require_alignment) {
  if (len == 0) return;  // nothing to access
  const mem_access_info_t info = generate_access_info(addr, STORE, flags);
  const reg_t va = info.masked_vaddr;
  const bool virt = info.effective_virt;
  check_triggers(triggers::OPERATION_STORE, va, virt, va);
  // Store data triggers run before anything is written.
  if (store) check_data_triggers(this, triggers::OPERATION_STORE, va, virt, len, bytes);

  if (va % len == 0) {
    store_slow_path_intrapage(len, bytes, info, store);
    return;
  }
  if (!misaligned_allowed()) throw trap_store_address_misaligned(virt, va, 0, 0);
  // An access that must stay aligned faults even when misaligned accesses are allowed.
  if (require_alignment) throw trap_store_access_fault(virt, va, 0, 0);
  const reg_t first = std::min<reg_t>(len, PGSIZE - va % PGSIZE);
  store_slow_path_intrapage(first, bytes, info, store);
  if (first != len) {
    mem_access_info_t rest = info;
    rest.vaddr += first;
    rest.masked_vaddr += first;
    // bytes may be null for a check-only access, so the offset is applied only to a real buffer.
    store_slow_path_intrapage(len - first, bytes ? bytes + first : nullptr, rest, store);
  }
}
