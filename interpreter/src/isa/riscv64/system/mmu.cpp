// Address translation: cached translation decisions, pointer masking, the
// upper-address check, Sv39/Sv48 walks with the G stage (Sv39x4/Sv48x4),
// Svnapot and Svpbmt, guest-page faults and the faults forced by a guided
// execution. Page-table entries are read from golden memory in the build
// that has it, else from guest memory.
#include <cstdio>

#include "cpu/cpu.h"
#include "csr_ops.h"
#include "intr.h"
#include "memory/mbmc.h"
#include "memory/pt_entry.h"
#include "mmu.h"
#include "utils.h"

// Set by hypervisor loads and stores, and cleared at trap entry. While set, data translation uses
// the guest stages and `hstatus.SPVP`.
bool hld_st = false;
bool hlvx = false;
int ifetch_mmu_state = MMU_DIRECT;

namespace {

// Cached decisions recomputed by `update_mmu_state`: one for data accesses, one for hypervisor
// loads/stores.
int data_mmu_state = MMU_DIRECT;
int hyperinst_mmu_state = MMU_DIRECT;

bool atp_on(int csr) {
  int m = atp_mode(csr);
  return m == 8 || m == 9;
}

word_t mstatus_bit(int bit) { return csr_bit(CSR_MSTATUS, bit); }
word_t mstatus_mpp() { return (csr_array[CSR_MSTATUS] >> MSTATUS_MPP_SHIFT) & 3; }

bool is_fetch(int type) { return type == MEM_TYPE_IFETCH; }
bool is_write(int type) { return type == MEM_TYPE_WRITE || type == MEM_TYPE_WRITE_READ; }

// Sign extension of vaddr from bit `top` (inclusive) up.
word_t sext_from(word_t v, int top) {
  // For example, with top = 38, 0x4000000000 becomes 0xffffffc000000000.
  int sh = 63 - top;
  return (word_t)((sword_t)(v << sh) >> sh);
}

// Page-table entry fields.
struct Pte {
  word_t val;
  bool v() const { return val & 1; }
  bool r() const { return (val >> 1) & 1; }
  bool w() const { return (val >> 2) & 1; }
  bool x() const { return (val >> 3) & 1; }
  bool u() const { return (val >> 4) & 1; }
  bool a() const { return (val >> 6) & 1; }
  bool d() const { return (val >> 7) & 1; }
  word_t ppn() const { return (val >> 10) & BITMASK(44); }
  // PTE bits 54-60 must be zero; both walks fault when they are not.
  word_t reserved() const { return (val >> 54) & 0x7f; }
  int pbmt() const { return (int)((val >> 61) & 3); }
  bool n() const { return (val >> 63) & 1; }
  // Only R or X makes an entry a leaf; V with R = X = 0 points to the next level.
  bool leaf() const { return r() || x(); }
};

// Cause of a page fault / guest-page fault of an access of `type`.
int page_fault_cause(int type) {
  if (is_fetch(type)) return EX_IPF;
  // An AMO faults as a store even on its read part.
  if (is_write(type) || cpu.amo) return EX_SPF;
  return EX_LPF;
}
int guest_fault_cause(int type) {
  if (is_fetch(type)) return EX_IGPF;
  if (is_write(type) || cpu.amo) return EX_SGPF;
  return EX_LGPF;
}

// Never returns: it records tval, clears the AMO flag and unwinds through `longjmp_exception`.
[[noreturn]] void raise_page_fault(vaddr_t vaddr, int type) {
  int cause = page_fault_cause(type);
  cpu.trapInfo.tval = vaddr;
  cpu.amo = false;
  longjmp_exception(cause);
}

// Reads a page-table entry at guest physical address pa for an access of
// `type`. With golden memory, entries exist only in the golden copy of guest
// RAM and an address outside it fails the access that needed the entry with
// its access fault; without it, entries are read from guest memory through
// the physical path.
word_t read_pt_entry(paddr_t pa, vaddr_t vaddr, [[maybe_unused]] int type, int trap_type,
                     [[maybe_unused]] bool first_stage) {
#ifdef CONFIG_MULTICORE_DIFF
  // An entry address outside guest RAM raises the access fault of `trap_type`, not of the table
  // read.
  if (!range_in_pmem(pa, 8)) raise_read_access_fault(trap_type, vaddr);
  return golden_pmem_read(pa, 8);
#else
  return pt_entry_read(pa, vaddr, type, trap_type, first_stage);
#endif
}

// PBMT value legal with the given enable bit.
bool pbmt_legal(int pbmt, bool enabled) { return enabled ? pbmt != 3 : pbmt == 0; }

// Leaf permission check of the single stage and of the VS stage.
void check_permission(Pte pte, bool ok, vaddr_t vaddr, int type, bool virt, int mode) {
  if (!(mode == MODE_U || mode == MODE_S))
    vorel_assert_fail("mode == MODE_U || mode == MODE_S", __FILE__, __LINE__, __func__);
  int status = virt ? CSR_VSSTATUS : CSR_MSTATUS;
  bool sum = csr_bit(status, MSTATUS_SUM_BIT);
  // An HS-level MXR also makes executable VS-stage pages readable.
  bool mxr = csr_bit(status, MSTATUS_MXR_BIT) || (virt && csr_bit(CSR_MSTATUS, MSTATUS_MXR_BIT));
  // A Svnapot entry passes only with the low PPN nibble equal to 8.
  bool good = ok && pte.v() && (!pte.n() || (pte.ppn() & 0xf) == 8);
  // U mode needs U pages. S mode reaches U pages only with SUM set, and never for a fetch.
  if (mode == MODE_U)
    good = good && pte.u();
  else
    good = good && (!pte.u() || (sum && !is_fetch(type)));
  bool rsv_ok = pte.reserved() == 0;
  if (is_fetch(type)) {
    vorel_assert(!cpu.amo);
    good = good && pte.x() && pte.a() && rsv_ok;
  } else if (is_write(type)) {
    good = good && pte.w() && pte.a() && pte.d() && rsv_ok;
  } else {
    // HLVX reads require X instead of R, and MXR does not apply to them.
    bool readable = hlvx ? pte.x() : (pte.r() || (pte.x() && mxr));
    good = good && readable && pte.a() && rsv_ok;
  }
  if (!good) raise_page_fault(vaddr, type);
}

// Guided-fault limiter: a request for the same address and access type is
// forced at most four times in a row.
struct Limiter {
  // Tracing one address: calls 1-4 return true, and call 5 hits count 5, resets it to 0 and
  // returns false. Types outside 0..4 are always allowed.
  vaddr_t last[5] = {~0ULL, ~0ULL, ~0ULL, ~0ULL, ~0ULL};
  int count[5] = {};
  bool allow(vaddr_t vaddr, int type) {
    if (type < 0 || type > 4) return true;
    if (last[type] == vaddr) {
      count[type]++;
    } else {
      last[type] = vaddr;
      count[type] = 1;
    }
    if (count[type] >= 5) {
      count[type] = 0;
      return false;
    }
    return true;
  }
};
Limiter pf_limiter, gpf_limiter;

bool guided_wants(word_t cause) {
  return cpu.guided_exec && cpu.execution_guide.force_raise_exception &&
         cpu.execution_guide.exception_num == cause;
}

void warn_tval(const char *name, vaddr_t vorel, word_t core) {
  // An instruction crossing into a faulting page reports the page start.
  if (vorel == core) return;
  // For example, vorel 0x10ffe with core 0x11000 is accepted silently.
  if ((vorel & 0xfff) == 0xffe && (core & 0xfff) == 0) return;
  printf("[WARNING] vorel %s %lx does not match core %s %lx\n", name, (unsigned long)vorel, name,
         (unsigned long)core);
}

}  // namespace

void reset_guided_fault_limiter() {
  pf_limiter = Limiter{};
  gpf_limiter = Limiter{};
}

/* ---- translation decisions -------------------------------------------- */

bool update_mmu_state() {
  // Asserts that `vsatp` and `hgatp` hold legal modes. The guest counts as translating when either
  // stage is on.
  int vm = atp_mode(CSR_VSATP), gm = atp_mode(CSR_HGATP);
  if (!(vm == 0 || vm == 8 || vm == 9))
    vorel_assert_fail("vsatp->mode == 0 || vsatp->mode == 8 || vsatp->mode == 9", __FILE__,
                      __LINE__, __func__);
  if (!(gm == 0 || gm == 8 || gm == 9))
    vorel_assert_fail("hgatp->mode == 0 || hgatp->mode == 8 || hgatp->mode == 9", __FILE__,
                      __LINE__, __func__);
  bool guest_on = atp_on(CSR_VSATP) || atp_on(CSR_HGATP);
  bool host_on = atp_on(CSR_SATP);

  ifetch_mmu_state = cpu.mode < MODE_M && (cpu.v ? guest_on : host_on) ? MMU_TRANSLATE : MMU_DIRECT;

  bool mprv = mstatus_bit(MSTATUS_MPRV_BIT);
  bool nmie = csr_bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT);
  // MPRV redirects data accesses only while NMIE is set. MPV applies only when MPP is below M.
  word_t eff = (mprv && nmie) ? mstatus_mpp() : cpu.mode;
  bool virt = mprv ? (mstatus_bit(MSTATUS_MPV_BIT) && eff != MODE_M) : cpu.v == 1;
  int old = data_mmu_state;
  data_mmu_state = eff < MODE_M && (virt ? guest_on : host_on) ? MMU_TRANSLATE : MMU_DIRECT;
  // Hypervisor loads and stores depend only on the guest stages, whatever the current mode.
  hyperinst_mmu_state = guest_on ? MMU_TRANSLATE : MMU_DIRECT;
  // Reports whether the data decision changed; the fetch and hypervisor decisions are not
  // compared.
  return old != data_mmu_state;
}

int get_data_mmu_state() { return data_mmu_state; }
int get_hyperinst_mmu_state() { return hyperinst_mmu_state; }
int get_ifetch_mmu_state() { return ifetch_mmu_state; }

bool has_two_stage_translation() {
  return hld_st || (mstatus_bit(MSTATUS_MPRV_BIT) && mstatus_bit(MSTATUS_MPV_BIT)) || cpu.v == 1;
}

/* ---- pointer masking --------------------------------------------------- */

vaddr_t get_effective_address(vaddr_t vaddr, int type) {
  // Fetches and HLVX skip pointer masking.
  if (is_fetch(type) || (hld_st && hlvx)) return vaddr;
  auto pmm_of = [](int csr, int shift) { return (int)((csr_array[csr] >> shift) & 3); };
  int pmm;
  bool sext;
  if (!hld_st) {
#ifdef CONFIG_STRICT_REF
    // MPRV counts only below M mode and while NMIE is set; M mode always
    // masks with its own setting.
    bool mprv = mstatus_bit(MSTATUS_MPRV_BIT) && csr_bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT) &&
                cpu.mode != MODE_M;
#else
    bool mprv = mstatus_bit(MSTATUS_MPRV_BIT);
#endif
    word_t eff = mprv ? mstatus_mpp() : cpu.mode;
    bool virt = mprv ? (mstatus_bit(MSTATUS_MPV_BIT) && eff != MODE_M) : cpu.v == 1;
    switch (eff) {
      case MODE_M: pmm = pmm_of(CSR_MSECCFG, ENVCFG_PMM_SHIFT); break;
      case MODE_S: pmm = pmm_of(virt ? CSR_HENVCFG : CSR_MENVCFG, ENVCFG_PMM_SHIFT); break;
      case MODE_U: pmm = pmm_of(CSR_SENVCFG, ENVCFG_PMM_SHIFT); break;
      default:
        vorel_assert_fail("effective privilege mode is U, S or M", __FILE__, __LINE__, __func__);
    }
    sext = eff != MODE_M && atp_mode(virt ? CSR_VSATP : CSR_SATP) != 0;
  } else {
    // Hypervisor loads and stores pick their setting from `henvcfg` when SPVP is set, from
    // `hstatus.HUPMM` in U mode, and otherwise from `senvcfg`.
    if (csr_bit(CSR_HSTATUS, HSTATUS_SPVP_BIT))
      pmm = pmm_of(CSR_HENVCFG, ENVCFG_PMM_SHIFT);
    else if (cpu.mode == MODE_U)
      pmm = pmm_of(CSR_HSTATUS, HSTATUS_HUPMM_SHIFT);
    else
      pmm = pmm_of(CSR_SENVCFG, ENVCFG_PMM_SHIFT);
    sext = atp_mode(CSR_VSATP) != 0;
  }
  // PMM 2 masks 7 bits and PMM 3 masks 16 bits. For example, with PMLEN 7, 0x0100000000001000
  // zero-extends unchanged or sign-extends to 0xff00000000001000.
  int pmlen = pmm == 2 ? 7 : pmm == 3 ? 16 : 0;
  if (pmlen == 0) return vaddr;
  return sext ? (word_t)((sword_t)(vaddr << pmlen) >> pmlen) : (vaddr << pmlen) >> pmlen;
}

/* ---- upper-address check ----------------------------------------------- */

int isa_mmu_check(vaddr_t vaddr, int, int type) {
  bool fetch = is_fetch(type);
#ifdef CONFIG_STRICT_REF
  // The effective virtualisation: MPV while MPRV applies (MPP below M and
  // NMIE set), the hart's own otherwise.
  bool eff_virt = cpu.v == 1;
  if (!fetch && mstatus_bit(MSTATUS_MPRV_BIT) && mstatus_mpp() != MODE_M &&
      csr_bit(CSR_MNSTATUS, MNSTATUS_NMIE_BIT))
    eff_virt = mstatus_bit(MSTATUS_MPV_BIT);
  bool guest = eff_virt || hld_st;
#else
  bool guest = cpu.v == 1 || hld_st;
#endif
  int sm = atp_mode(CSR_SATP), vm = atp_mode(CSR_VSATP);
  int width = checked_va_width(guest);

  // MPRV changes the effective mode of ordinary data accesses only: the
  // hypervisor loads and stores keep the hart's mode.
  word_t eff = (!fetch && !hld_st && mstatus_bit(MSTATUS_MPRV_BIT)) ? mstatus_mpp() : cpu.mode;
  // M mode or an unchecked width returns the cached decision without a check, except for
  // hypervisor loads/stores while a guest stage is on.
  if (eff == MODE_M || width == 0) {
    if (!hld_st) return fetch ? ifetch_mmu_state : data_mmu_state;
    if (!(atp_on(CSR_VSATP) || atp_on(CSR_HGATP))) return hyperinst_mmu_state;
  }
  if (width == 0) panic("Invalid satp mode %d", sm);

  bool canonical = sext_from(vaddr, width - 1) == vaddr;
  if (guest && vm == 0) {
    // With `vsatp` bare, the guest address is checked against the G-stage range. When it is out of
    // range and non-canonical, a guest-page fault is raised with tval2 = vaddr >> 2.
    word_t limit = width == 48 ? (1ULL << 50) : (1ULL << 41);
    if (vaddr >= limit && !canonical) {
      int cause = guest_fault_cause(type);
      cpu.trapInfo.tval = vaddr;
      cpu.trapInfo.tval2 = vaddr >> 2;
      cpu.amo = false;
      longjmp_exception(cause);
    }
  } else if (!canonical) {
    raise_page_fault(vaddr, type);
  }
  if (fetch) return ifetch_mmu_state;
  return hld_st ? hyperinst_mmu_state : data_mmu_state;
}

/* ---- G stage ------------------------------------------------------------ */

void raise_guest_excep(paddr_t gpaddr, vaddr_t vaddr, int type, bool is_support_vs) {
  // A guided page-fault request takes precedence, since `force_raise_pf` may unwind before the
  // guest fault is raised.
  word_t num = cpu.execution_guide.exception_num;
  if (cpu.guided_exec && cpu.execution_guide.force_raise_exception &&
      (num == EX_IPF || num == EX_LPF || num == EX_SPF))
    force_raise_pf(vaddr, type);
  int cause = guest_fault_cause(type);
  cpu.trapInfo.tval = vaddr;
  cpu.trapInfo.tval2 = gpaddr >> 2;
  // tinst is 0x3000 for faults during a VS-stage page-table read (`is_support_vs`) and 0
  // otherwise.
  cpu.trapInfo.tinst = is_support_vs ? 0x3000 : 0;
  cpu.amo = false;
  longjmp_exception(cause);
}

paddr_t gpa_stage(paddr_t gpaddr, vaddr_t vaddr, int type, int trap_type, bool ishlvx,
                  bool is_support_vs) {
#ifdef CONFIG_RV_MBMC
  pt_level = 0;
#endif
  // A bare G stage returns the address unchanged. Otherwise the address must fit the mode's range,
  // or a guest-page fault is raised.
  int gm = atp_mode(CSR_HGATP);
  if (gm == 0) return gpaddr;
  int levels;
  if (gm == 9 && gpaddr < (1ULL << 50))
    levels = 4;
  else if (gm == 8 && gpaddr < (1ULL << 41))
    levels = 3;
  else
    raise_guest_excep(gpaddr, vaddr, trap_type, is_support_vs);

#define fault() raise_guest_excep(gpaddr, vaddr, trap_type, is_support_vs)
  bool pbmte = csr_bit(CSR_MENVCFG, ENVCFG_PBMTE_BIT);
  paddr_t table = atp_ppn(CSR_HGATP) << 12;
  for (int i = levels - 1; i >= 0; i--) {
    // The root level uses an 11-bit index, because the G-stage modes cover 2 more address bits.
    // For example, under mode 8, bit 40 is index bit 10 at level 2.
    word_t idx_mask = i == levels - 1 ? 0x7ff : 0x1ff;
    word_t idx = (gpaddr >> (12 + 9 * i)) & idx_mask;
    paddr_t p_pte = table + idx * 8;
    Pte pte{read_pt_entry(p_pte, vaddr, type, trap_type, false)};
    if (dynamic_config.debug_cosim)
      fprintf(stderr,
              "[VOREL] ptw g stage: level %d, vaddr 0x%lx, gpaddr 0x%lx, "
              "pg_base 0x%lx, p_pte 0x%lx, pte.val 0x%lx\n",
              i, (unsigned long)vaddr, (unsigned long)gpaddr, (unsigned long)table,
              (unsigned long)p_pte, (unsigned long)pte.val);
    // A pointer entry must have N, PBMT, D, A and U all zero. A pointer at level 0 faults.
    if (pte.v() && !pte.leaf() && !pte.w()) {
      if (pte.n() || pte.pbmt() || pte.d() || pte.a() || pte.u() || i == 0) fault();
      table = pte.ppn() << 12;
      continue;
    }
    // G-stage leaves must be U pages; W without R and an illegal PBMT also fault.
    if (!pte.v() || (pte.w() && !pte.r()) || pte.reserved() || !pbmt_legal(pte.pbmt(), pbmte) ||
        !pte.u())
      fault();
    bool ok;
    // Fetches and HLVX need X. Writes need R, W, A and D. Reads need R, or X with `mstatus.MXR`.
    if (is_fetch(type) || ishlvx)
      ok = pte.x() && pte.a();
    else if (is_write(type))
      ok = pte.r() && pte.w() && pte.a() && pte.d();
    else
      ok = (pte.r() || (mstatus_bit(MSTATUS_MXR_BIT) && pte.x())) && pte.a();
    if (!ok) fault();
    paddr_t result;
    if (i > 0) {
      word_t align = (1ULL << (9 * i)) - 1;
      // For example, at i = 1 the PPN's low 9 bits must be zero; Svnapot is not allowed on
      // superpages.
      if ((pte.ppn() & align) || pte.n()) fault();
      result = (pte.ppn() << 12) | (gpaddr & ((1ULL << (12 + 9 * i)) - 1));
    } else if (!pte.n()) {
      result = (pte.ppn() << 12) | (gpaddr & 0xfff);
    } else if ((pte.ppn() & 0xf) == 8) {
      // The 64 KiB NAPOT page keeps `gpaddr` bits 0-15.
      result = ((pte.ppn() & ~0xfULL) << 12) | (gpaddr & 0xffff);
    } else {
      fault();
    }
    cpu.pbmt = pte.pbmt();
    return result;
  }
  fault();
#undef fault
}

/* ---- single stage and VS stage ----------------------------------------- */

paddr_t isa_mmu_translate(vaddr_t vaddr, int, int type) {
  int priv;
  bool virt;
  if (is_fetch(type)) {
    priv = (int)cpu.mode;
    virt = cpu.v == 1;
  } else if (hld_st) {
    priv = (int)csr_bit(CSR_HSTATUS, HSTATUS_SPVP_BIT);
    virt = true;
  } else if (mstatus_bit(MSTATUS_MPRV_BIT)) {
    // MPRV here uses MPP and MPV without checking NMIE.
    priv = (int)mstatus_mpp();
    virt = mstatus_bit(MSTATUS_MPV_BIT) && priv != MODE_M;
  } else {
    priv = (int)cpu.mode;
    virt = cpu.v == 1;
  }
  // Under V, PBMT is usable only when both `menvcfg` and `henvcfg` enable it.
  bool pbmte =
      csr_bit(CSR_MENVCFG, ENVCFG_PBMTE_BIT) && (!virt || csr_bit(CSR_HENVCFG, ENVCFG_PBMTE_BIT));

  paddr_t base = 0;
  // With `vsatp` bare, only the G stage runs.
  if (virt && atp_mode(CSR_VSATP) == 0) {
    base = gpa_stage(vaddr, vaddr, type, type, hlvx, false) & ~0xfffULL;
  } else {
    int atp = virt ? CSR_VSATP : CSR_SATP;
    int m = atp_mode(atp);
    int levels = m == 9 ? 4 : m == 8 ? 3 : 0;
    if (levels == 0) panic("Invalid satp mode %d", m);
    // The address must be sign-extended from bit 38 (Sv39) or bit 47 (Sv48), or a page fault is
    // raised.
    if (sext_from(vaddr, levels == 4 ? 47 : 38) != vaddr) raise_page_fault(vaddr, type);
    paddr_t table = atp_ppn(atp) << 12;
    for (int i = levels - 1;; i--) {
      if (i < 0) raise_page_fault(vaddr, type);
      word_t vpn = (vaddr >> (12 + 9 * i)) & 0x1ff;
      paddr_t p_pte = table + vpn * 8;
      // Each VS-stage entry address is itself a guest physical address. It goes through the G
      // stage as an implicit read.
      if (virt) p_pte = gpa_stage(p_pte, vaddr, MEM_TYPE_READ, type, false, true);
      Pte pte{read_pt_entry(p_pte, vaddr, type, type, true)};
      if (dynamic_config.debug_cosim)
        fprintf(stderr,
                "[VOREL] ptw: level %d, vaddr 0x%lx, pg_base 0x%lx, p_pte "
                "0x%lx, pte.val 0x%lx\n",
                i, (unsigned long)vaddr, (unsigned long)table, (unsigned long)p_pte,
                (unsigned long)pte.val);
      if (!pte.v() || (pte.w() && !pte.r()) || pte.reserved() || !pbmt_legal(pte.pbmt(), pbmte))
        raise_page_fault(vaddr, type);
      if (!pte.leaf()) {
        if (pte.n() || pte.pbmt() || pte.d() || pte.a() || pte.u() || i == 0)
          raise_page_fault(vaddr, type);
        table = pte.ppn() << 12;
        continue;
      }
      check_permission(pte, true, vaddr, type, virt, priv);
#ifdef CONFIG_RV_MBMC
      pt_level = i;
#endif
      if (i == 0) {
        if (pte.n()) {
          if ((pte.ppn() & 0xf) != 8) raise_page_fault(vaddr, type);
          // The NAPOT base keeps vaddr bits 12-15 from the 64 KiB page.
          base = ((pte.ppn() & ~0xfULL) << 12) | (vaddr & 0xf000);
        } else {
          base = pte.ppn() << 12;
        }
      } else {
        word_t align = (1ULL << (9 * i)) - 1;
        if ((pte.ppn() & align) || pte.n()) raise_page_fault(vaddr, type);
        // The superpage base keeps the vaddr bits between 12 and 12+9i. For example, a 2 MiB page
        // keeps bits 12-20.
        base = (pte.ppn() << 12) | (vaddr & ((1ULL << (12 + 9 * i)) - 1) & ~0xfffULL);
      }
      if (virt) {
        // The final guest physical address, page offset included, goes through the G stage, and
        // the low 12 bits are then dropped.
        base = gpa_stage(base | (vaddr & 0xfff), vaddr, type, type, hlvx, false) & ~0xfffULL;
        // A non-zero VS-stage memory type overrides the G stage's.
        if (pte.pbmt()) cpu.pbmt = pte.pbmt();
      } else {
        cpu.pbmt = pte.pbmt();
      }
      break;
    }
  }
  // Guided faults are checked only after a translation succeeds, so a real fault always wins.
  force_raise_pf(vaddr, type);
  force_raise_gpf(vaddr, type);
  return base;
}

/* ---- faults forced by a guided execution -------------------------------- */

int force_raise_pf(vaddr_t vaddr, int type) {
  // A forced fetch fault ignores the address. It only warns on a mismatch, then reports the
  // guide's tval for the level the fault is delegated to.
  const ExecutionGuide &g = cpu.execution_guide;
  if (is_fetch(type)) {
    if (!guided_wants(EX_IPF)) return 0;
    if (!pf_limiter.allow(vaddr, type)) return 0;
    const char *name;
    word_t expected;
    if (intr_deleg_VS(EX_IPF)) {
      name = "vstval";
      expected = g.vstval;
    } else if (intr_deleg_S(EX_IPF)) {
      name = "stval";
      expected = g.stval;
    } else {
      name = "mtval";
      expected = g.mtval;
    }
    warn_tval(name, vaddr, expected);
    cpu.trapInfo.tval = expected;
    printf("[VOREL]: force raise IPF\n");
    longjmp_exception(EX_IPF);
  }
  word_t cause = is_write(type) ? EX_SPF : EX_LPF;
  if (!guided_wants(cause)) return 0;
  word_t expected = intr_deleg_VS(cause) ? g.vstval : intr_deleg_S(cause) ? g.stval : g.mtval;
  // Forced data faults fire only when vaddr equals the guide's expected tval.
  if (vaddr != expected) return 0;
  if (!pf_limiter.allow(vaddr, type)) return 0;
  printf("[VOREL]: force raise %s\n", cause == EX_SPF ? "SPF" : "LPF");
  cpu.trapInfo.tval = vaddr;
  cpu.amo = false;
  longjmp_exception((int)cause);
}

int force_raise_gpf(vaddr_t vaddr, int type) {
  const ExecutionGuide &g = cpu.execution_guide;
  if (is_fetch(type)) {
    if (!guided_wants(EX_IGPF)) return 0;
    if (!gpf_limiter.allow(vaddr, type)) return 0;
    // Instruction guest-page faults have no VS target; they go to HS or M.
    bool to_hs = intr_deleg_S(EX_IGPF);
    word_t tval = to_hs ? g.stval : g.mtval;
    warn_tval(to_hs ? "stval" : "mtval", vaddr, tval);
    cpu.trapInfo.tval = tval;
    cpu.trapInfo.tval2 = to_hs ? g.htval : g.mtval2;
    printf("[VOREL]: force raise IGPF\n");
    longjmp_exception(EX_IGPF);
  }
  word_t cause = is_write(type) ? EX_SGPF : EX_LGPF;
  if (!guided_wants(cause)) return 0;
  bool to_hs = intr_deleg_S(cause);
  word_t expected = intr_deleg_VS(cause) ? g.vstval : to_hs ? g.stval : g.mtval;
  if (vaddr != expected) return 0;
  if (!gpf_limiter.allow(vaddr, type)) return 0;
  printf("[VOREL]: force raise %s\n", cause == EX_SGPF ? "SGPF" : "LGPF");
  cpu.trapInfo.tval = vaddr;
  cpu.trapInfo.tval2 = to_hs ? g.htval : g.mtval2;
  cpu.amo = false;
  longjmp_exception((int)cause);
}

/* ---- misalignment -------------------------------------------------------- */

void isa_misalign_data_addr_check(vaddr_t, int, int) {}
// Plain and vector misalignment raise nothing; only AMOs fault on misalignment here.
void isa_vec_misalign_data_addr_check(vaddr_t, int, int) {}

void isa_amo_misalign_data_addr_check(vaddr_t vaddr, int len, int type) {
  // `len` must be a power of two. For example, len 8 at 0x1004 faults.
  if ((vaddr & (word_t)(len - 1)) == 0) return;
  cpu.trapInfo.tval = vaddr;
  // Stores and AMOs get `EX_SAM`; plain loads get `EX_LAM`.
  longjmp_exception((type == MEM_TYPE_WRITE || cpu.amo) ? EX_SAM : EX_LAM);
}
