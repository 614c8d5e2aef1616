// CSR writes: the legalisation rule of each CSR, the aliases kept
// consistent, the side effects on the rest of the hart, and the three CSR
// instructions.
#include <cstdio>
#include <initializer_list>

#include "aia.h"
#include "cpu/cpu.h"
#include "csr_ops.h"
#include "csr_table.h"
#include "isa.h"
#include "memory/mbmc.h"
#include "trigger.h"
#include "utils.h"

// Single-bit mask. `n` must be in 0..63, because shifting a 64-bit value by 64 or more is
// undefined.
static inline word_t bit(int n) { return 1ULL << n; }
static inline bool has(word_t w, int n) { return (w >> n) & 1; }
// Returns a reference into the CSR image, so the rules below can change bits in place with `put`.
// There is no bounds check: callers pass numbers below 4096, which `csr_write` asserts.
static inline word_t &slot(uint32_t csr) { return csr_array[csr]; }
static inline bool in(uint32_t a, uint32_t lo, uint32_t hi) { return a >= lo && a <= hi; }

// Replace the bits of `dst` selected by `mask` with those of `src`.
static inline void put(word_t &dst, word_t mask, word_t src) { dst = (dst & ~mask) | (src & mask); }

// Selects interrupt numbers 13 and up. The `sie`/`sip`, `mvip` and virtual-interrupt writes AND it
// with `mvien` or `hvien` to decide which of those high bits a write may reach.
static const word_t kHi = ~0x1fffULL;  // bits 13 to 63

// The mode field is bits 60-63, and only 0 (bare), 8 (Sv39) and 9 (Sv48) pass. For example, a
// value whose top nibble is 0xa has mode 10 and is rejected.
static bool satp_mode_ok(word_t v) {
  word_t mode = v >> 60;
  return mode == 0 || mode == 8 || mode == 9;
}

// Writes `vsatp` field by field. The mode changes only if legal, otherwise the old mode stays.
// ASID bits 44-59 always copy. The PPN is cut to a width chosen by `hgatp`'s mode. It serves both
// the `vsatp` rule and `satp` while V = 1.
void update_vsatp(word_t value) {
  word_t &vsatp = slot(CSR_VSATP);
  if (satp_mode_ok(value)) put(vsatp, 0xfULL << 60, value);
  put(vsatp, 0xffffULL << 44, value);
  word_t ppn_mask;
  // The PPN width follows the G-stage mode: 29 bits for mode 8, 38 bits for mode 9 and 36 bits
  // with the G stage bare. Any other `hgatp` mode panics before `vsatp`'s PPN is touched.
  switch (csr_array[CSR_HGATP] >> 60) {
    case 8: ppn_mask = 0x1fffffffULL; break;
    case 9: ppn_mask = 0x3fffffffffULL; break;
    case 0: ppn_mask = 0xfffffffffULL; break;
    default:
      panic("HGATP.mode is illegal value(%lx), when write vsatp\n",
            (unsigned long)(csr_array[CSR_HGATP] >> 60));
  }
  // Bits 0-43 are cleared and refilled with the masked PPN. For example, with `hgatp` mode 8, a
  // written PPN of 0x123456789 is stored as 0x3456789.
  vsatp = (vsatp & ~((1ULL << 44) - 1)) | (value & ppn_mask);
}

// xtvec: base from src; mode only when direct (0) or vectored (1).
static void tvec_write(word_t &dst, word_t src) {
  // Modes 2 and 3 keep the previous mode while the base still updates. For example, `src` =
  // 0x80000003 with an old mode of 1 stores 0x80000001.
  word_t mode = (src & 3) <= 1 ? (src & 3) : (dst & 3);
  dst = (src & ~3ULL) | mode;
}

// envcfg fields cbie (2 reserved) and pmm (1 reserved).
static void envcfg_common(word_t &dst, word_t src) {
  // `cbcfe` and `cbze` always copy. The two-bit `cbie` and `pmm` fields keep their old value when
  // the written field is the reserved value.
  put(dst, ENVCFG_CBCFE | ENVCFG_CBZE, src);
  if (((src >> ENVCFG_CBIE_SHIFT) & 3) != 2) put(dst, ENVCFG_CBIE_MASK, src);
  if (((src >> ENVCFG_PMM_SHIFT) & 3) != 1) put(dst, ENVCFG_PMM_MASK, src);
}

// Bits 55-57 are always cleared. Each 5-bit field at bits 40, 45 and 50 accepts only 0, 1, 2 or 4;
// any other written value restores that field from the old register. Bit 63 is mirrored into
// `scountovf`.
static void mhpmevent_write(uint32_t csr, word_t src) {
  word_t old = slot(csr);
  word_t nv = src & ~(7ULL << 55);
  for (int lo : {40, 45, 50}) {
    word_t f = (nv >> lo) & 0x1f;
    if (!(f == 0 || f == 1 || f == 2 || f == 4)) put(nv, 0x1fULL << lo, old);
  }
  slot(csr) = nv;
  // The counter number relies on `mhpmevent3`..`mhpmevent31` being consecutive. For example,
  // `mhpmevent5` gives n = 5, so its bit 63 lands in `scountovf` bit 5.
  int n = csr - CSR_MHPMEVENT3 + 3;
  put(slot(CSR_SCOUNTOVF), bit(n), (nv >> 63) << n);
}

static void counter_write(uint32_t csr, int inhibit_bit, word_t src) {
  // While counting, the slot holds `src` minus the current absolute count, i.e. an offset from it.
  // An inhibited counter holds `src` unchanged.
  bool counting = !has(slot(CSR_MCOUNTINHIBIT), inhibit_bit);
  slot(csr) = counting ? src - get_abs_instr_count_csr() : src;
}

// When an inhibit bit changes, this moves `mcycle` (bit 0) or `minstret` (bit 2) between the
// offset form and the plain form, using the count at this write. Clearing the bit subtracts c;
// setting it adds c. For example, `minstret` = 100 inhibited with c = 1000: clearing bit 2 stores
// 100 - 1000, wrapping mod 2^64.
static void mcountinhibit_write(word_t src) {
  word_t old = slot(CSR_MCOUNTINHIBIT);
  word_t c = get_abs_instr_count_csr();
  auto follow = [&](int b, uint32_t counter) {
    bool was = has(old, b), now = has(src, b);
    if (was && !now) slot(counter) -= c;
    if (!was && now) slot(counter) += c;
  };
  follow(0, CSR_MCYCLE);
  follow(2, CSR_MINSTRET);
  // The inhibit register is written last because `follow` compares against the old value read
  // above.
  put(slot(CSR_MCOUNTINHIBIT), csr_mask(CSR_MCOUNTINHIBIT), src);
}

/* ---- PMP / PMA --------------------------------------------------------- */

static uint8_t prot_cfg(uint32_t cfg0, int i) {
  // Reads the 8-bit config of entry i. Entries 0-7 live in `cfg0` and entries 8-15 in `cfg0 + 2`.
  // For example, i = 10 reads byte 2 of `cfg0 + 2`.
  return (uint8_t)(slot(cfg0 + (i / 8) * 2) >> (8 * (i % 8)));
}

// Legalises each of the eight bytes. A byte locked by bit 7 keeps its old value. Otherwise: W is
// cleared when R is 0, an A field of 2 becomes 3, and for PMP bits 5-6 are cleared. For example,
// 0x12 becomes 0x18.
static void prot_cfg_write(uint32_t cfg0, uint32_t csr, word_t src, bool pma) {
  // The first entry index of this register: `pmpcfg2` gives (2/2)*8 = entry 8.
  int first = (csr - cfg0) / 2 * 8;
  word_t result = 0;
  for (int k = 0; k < 8; k++) {
    uint8_t old = prot_cfg(cfg0, first + k);
    uint8_t nb = (uint8_t)(src >> (8 * k));
    if (old & 0x80) {
      nb = old;
    } else {
      if (!(nb & 1)) nb &= (uint8_t)~2;
      if (((nb >> 3) & 3) == 2) nb |= 3 << 3;
      if (!pma) nb &= (uint8_t)~0x60;
    }
    result |= (word_t)nb << (8 * k);
  }
  slot(csr) = result;
  // The TLB is flushed after every cfg write, even when all eight bytes were locked.
  mmu_tlb_flush(0);
}

// Address register i is frozen when its own entry is locked, or when entry i+1 is locked with A =
// 1 (TOR), which bounds its range with this address. Entry 15 has no successor. A frozen write
// still logs and flushes.
static void prot_addr_write(uint32_t cfg0, uint32_t addr0, int i, word_t src, const char *what) {
  bool locked = prot_cfg(cfg0, i) & 0x80;
  if (i + 1 < 16) {
    uint8_t next = prot_cfg(cfg0, i + 1);
    if (((next >> 3) & 3) == 1 && (next & 0x80)) locked = true;
  }
  word_t value = src & csr_mask(addr0 + i);
  if (!locked) slot(addr0 + i) = value;
  if (dynamic_config.debug_cosim)
    fprintf(stderr, "[VOREL] write %s addr%d to %016lx\n", what, i, (unsigned long)value);
  mmu_tlb_flush(0);
}

/* ---- triggers ---------------------------------------------------------- */

static void tdata1_write(word_t src) {
  // Writes go to the trigger picked by `tselect`. With no trigger module or an out-of-range
  // `tselect`, the write is dropped. Types none and disable keep only bit 59 and set the type
  // field to all ones; unknown types are ignored.
  word_t sel = slot(CSR_TSELECT);
  if (cpu.TM == nullptr || sel >= (word_t)CONFIG_TRIGGER_NUM) return;
  Trigger *t = &cpu.TM->triggers[sel];
  switch (src >> 60) {
    case TRIG_TYPE_NONE:
    case TRIG_TYPE_DISABLE: t->tdata1 = (t->tdata1 & bit(59)) | (0xfULL << 60); break;
    case TRIG_TYPE_ICOUNT: icount_checked_write(t, src); break;
    case TRIG_TYPE_ITRIG: itrigger_checked_write(t, src); break;
    case TRIG_TYPE_ETRIG: etrigger_checked_write(t, src); break;
    case TRIG_TYPE_MCONTROL6: mcontrol6_checked_write(t, src, cpu.TM); break;
    default: break;
  }
}

/* ---- the per-CSR rules ------------------------------------------------- */

// CSRs that name their VS counterpart while V = 1 (their twin in the list);
// satp keeps its own rule, which goes to vsatp.
static uint32_t vs_alias(uint32_t csr) {
  // The twin comes from the list's `kVsTwin` read rule. `satp` is excluded so that its own rule
  // can choose `update_vsatp`.
  const CsrReadRule &r = csr_info(csr).read;
  return r.kind == CsrRead::kVsTwin && csr != CSR_SATP ? r.twin : csr;
}

// Serves `sie` under V = 1 (`only_where_h` false) and `vsie` (true). VS bits 1, 5 and 9 move up
// one place into `mie`; for `vsie` only the ones `hideleg` delegates. LCOF reaches `mie` when both
// delegations hold. Bits 13+ go to `sie` where `mvien` allows and `mideleg` does not, or to `vsie`
// where `hvien` allows and `hideleg` does not.
static void virtual_ie_write(word_t src, bool only_where_h) {
  word_t h = get_hideleg(), mideleg = slot(CSR_MIDELEG), mvien = slot(CSR_MVIEN);
  // For example, `src` = 0x20 sets `mie` bit 6.
  word_t low = ((src & 0x222) << 1);  // bits 1, 5, 9 -> 2, 6, 10
  put(slot(CSR_MIE), only_where_h ? (0x444 & h) : 0x444, low);
  put(slot(CSR_MIE), IP_LCOFIP & mideleg & h, src);
  put(slot(CSR_SIE), kHi & mvien & ~mideleg & h, src);
  put(slot(CSR_VSIE), kHi & slot(CSR_HVIEN) & ~h, src);
}

// Bit 1 of `src` moves to `hvip`'s VSSIP; for `vsip` this happens only when `hideleg` delegates
// it. `mip` is refreshed from `get_mip()` first, so the LCOF put merges into the current pending
// state.
static void virtual_ip_write(word_t src, bool only_where_h) {
  word_t h = get_hideleg(), mideleg = slot(CSR_MIDELEG), mvien = slot(CSR_MVIEN);
  if (!only_where_h || has(h, IP_VSSIP_BIT)) put(slot(CSR_HVIP), IP_VSSIP, src << 1);
  slot(CSR_MIP) = get_mip();
  put(slot(CSR_MIP), IP_LCOFIP & mideleg & h, src);
  put(slot(CSR_MVIP), kHi & ~mideleg & mvien & h, src);
  put(slot(CSR_HVIP), kHi & slot(CSR_HVIEN) & ~h, src);
}

// Table kinds other than `kRule` finish at once. `kRule` goes to the per-CSR switch, then to the
// `mhpmevent` and PMP/PMA address ranges. A `kRule` CSR that none of these handle panics, so each
// new `kRule` entry in the list needs a case here.
static void apply_rule(uint32_t csr, word_t src) {
  const bool v = cpu.v != 0;
  const CsrInfo &info = csr_info(csr);
  switch (info.write) {
    case CsrWrite::kPlain: slot(csr) = src; return;
    case CsrWrite::kMask: slot(csr) = src & info.mask; return;
    case CsrWrite::kPut: put(slot(csr), info.mask, src); return;
    case CsrWrite::kIgnore: return;
    case CsrWrite::kRule: break;
  }
  // `fcsr` is the composite: `fflags` in its low bits and `frm` shifted left by 5. Every write to
  // any of the three updates both the part and the composite.
  const word_t fflags = csr_mask(CSR_FFLAGS), frm = csr_mask(CSR_FRM);
  switch (csr) {
    case CSR_FFLAGS:
      put(slot(CSR_FCSR), fflags, src);
      slot(CSR_FFLAGS) = src & fflags;
      return;
    case CSR_FRM:
      put(slot(CSR_FCSR), frm << 5, src << 5);
      slot(CSR_FRM) = src & frm;
      return;
    case CSR_FCSR:
      slot(CSR_FCSR) = src & info.mask;
      slot(CSR_FFLAGS) = src & fflags;
      slot(CSR_FRM) = (src >> 5) & frm;
      return;
    case CSR_VXSAT:
      slot(CSR_VXSAT) = src & info.mask;
      // `vcsr` packs `vxrm` above `vxsat` (`vxrm` << 1). It is rebuilt after either part changes.
      slot(CSR_VCSR) = (slot(CSR_VXRM) << 1) | slot(CSR_VXSAT);
      return;
    case CSR_VXRM:
      slot(CSR_VXRM) = src & info.mask;
      slot(CSR_VCSR) = (slot(CSR_VXRM) << 1) | slot(CSR_VXSAT);
      return;
    case CSR_VCSR:
      slot(CSR_VCSR) = src & info.mask;
      slot(CSR_VXSAT) = src & csr_mask(CSR_VXSAT);
      slot(CSR_VXRM) = (src >> 1) & csr_mask(CSR_VXRM);
      return;
    case CSR_MSTATUS: {
      word_t &ms = slot(CSR_MSTATUS);
      // An MPP value of 2 is reserved: the field reverts to its old value while the other bits
      // still take `src`. Setting MDT clears MIE, and setting SDT clears SIE, in the same write.
      word_t old_mpp = ms & MSTATUS_MPP_MASK;
      put(ms, info.mask, src);
      if (((src >> MSTATUS_MPP_SHIFT) & 3) == 2) ms = (ms & ~MSTATUS_MPP_MASK) | old_mpp;
      update_mmu_state();
      if (src & MSTATUS_MDT) ms &= ~MSTATUS_MIE;
      if (src & MSTATUS_SDT) ms &= ~MSTATUS_SIE;
      return;
    }
    case CSR_SSTATUS:
      // Without V, `sstatus` is `mstatus` seen through `sstatus`'s mask, and SDT is writable only
      // while `menvcfg.DTE` is set. With V = 1 the write falls through to `vsstatus`.
      if (!v) {
        word_t &ms = slot(CSR_MSTATUS);
        bool dte = slot(CSR_MENVCFG) & ENVCFG_DTE;
        put(ms, dte ? info.mask : info.mask & ~MSTATUS_SDT, src);
        if (ms & MSTATUS_SDT) ms &= ~MSTATUS_SIE;
        return;
      }
      [[fallthrough]];
    case CSR_VSSTATUS: {
      word_t &vs = slot(CSR_VSSTATUS);
      put(vs, csr_mask(CSR_VSSTATUS), src);
      // SIE is cleared only when SDT is written and both `menvcfg` and `henvcfg` enable DTE.
      if ((src & MSTATUS_SDT) && (slot(CSR_MENVCFG) & ENVCFG_DTE) &&
          (slot(CSR_HENVCFG) & ENVCFG_DTE))
        vs &= ~MSTATUS_SIE;
      return;
    }
    case CSR_MTVEC:
    case CSR_STVEC:
    case CSR_VSTVEC: tvec_write(slot(csr), src); return;
    // `hie` has no storage of its own: its mask picks the `mie` bits it writes.
    case CSR_HIE: put(slot(CSR_MIE), info.mask, src); return;
    case CSR_MCOUNTINHIBIT: mcountinhibit_write(src); return;
    case CSR_MCYCLE: counter_write(CSR_MCYCLE, 0, src); return;
    case CSR_MINSTRET: counter_write(CSR_MINSTRET, 2, src); return;
    case CSR_SATP:
      // An illegal mode drops the whole `satp` write, whereas a `vsatp` write still updates the
      // ASID and PPN.
      if (!satp_mode_ok(src)) return;
      if (v)
        update_vsatp(src);
      else
        slot(CSR_SATP) = src & info.mask;
      return;
    case CSR_VSATP: update_vsatp(src); return;
    case CSR_HGATP: {
      word_t &hg = slot(CSR_HGATP);
      // VMID bits 44-57 copy. PPN bits 2-43 copy while bits 0-1 become zero. The mode copies only
      // if legal.
      put(hg, 0x3fffULL << 44, src);
      hg = (hg & ~((1ULL << 44) - 1)) | (src & 0xffffffffcULL);
      if (satp_mode_ok(src)) put(hg, 0xfULL << 60, src);
      return;
    }
    case CSR_MENVCFG:
    case CSR_HENVCFG:
      put(slot(csr), ENVCFG_STCE | ENVCFG_PBMTE | ENVCFG_DTE, src);
      envcfg_common(slot(csr), src);
      // Turning `henvcfg.DTE` off also clears `vsstatus.SDT`.
      if (csr == CSR_HENVCFG && !(slot(CSR_HENVCFG) & ENVCFG_DTE))
        slot(CSR_VSSTATUS) &= ~MSTATUS_SDT;
      return;
    case CSR_SENVCFG: envcfg_common(slot(csr), src); return;
    case CSR_MSECCFG:
      if (((src >> ENVCFG_PMM_SHIFT) & 3) != 1) put(slot(csr), ENVCFG_PMM_MASK, src);
      return;
    case CSR_HSTATUS:
      put(slot(csr), info.mask, src);
      // An HUPMM value of 1 is reserved and keeps the old field.
      if (((src >> HSTATUS_HUPMM_SHIFT) & 3) != 1) put(slot(csr), HSTATUS_HUPMM_MASK, src);
      return;
    case CSR_HIDELEG:
      // The result is `src` under the mask, ORed with the previous bits 14 and up that `mvien`
      // enables, so those bits stay set whatever `src` holds.
      slot(csr) = (src & info.mask) | (slot(csr) & slot(CSR_MVIEN) & ~0x3fffULL);
      return;
    // Of `hip`, only VSSIP is writable, and it is stored in `hvip`.
    case CSR_HIP: put(slot(CSR_HVIP), IP_VSSIP, src); return;
    case CSR_MIP: {
      // SSIP and LCOFIP always copy into `mip`, and VSSIP goes to `hvip`. STIP is writable only
      // while `menvcfg.STCE` is clear. SEIP goes to `mvip` only while `mvien.SEIE` is clear.
      put(slot(CSR_MIP), IP_SSIP | IP_LCOFIP, src);
      put(slot(CSR_HVIP), IP_VSSIP, src);
      if (!(slot(CSR_MENVCFG) & ENVCFG_STCE)) put(slot(CSR_MIP), IP_STIP, src);
      if (!(slot(CSR_MVIEN) & MVIEN_SEIE)) put(slot(CSR_MVIP), IP_SEIP, src);
      return;
    }
    case CSR_MVIP: {
      // `keep` saves `mip` before `get_mip()` refreshes it, so SSIP, STIP and LCOFIP keep their
      // stored values unless this write changes them. SSIP goes to `mvip` when `mvien.SSIE` is
      // set, otherwise to `mip`.
      word_t keep = slot(CSR_MIP);
      put(slot(CSR_MVIP), kHi & ~IP_LCOFIP, src);
      put(slot(CSR_MVIP), IP_SEIP, src);
      word_t mip = get_mip();
      word_t mine = IP_SSIP | IP_STIP | IP_LCOFIP;
      mip = (mip & ~mine) | (keep & mine);
      if (slot(CSR_MVIEN) & MVIEN_SSIE)
        put(slot(CSR_MVIP), IP_SSIP, src);
      else
        put(mip, IP_SSIP, src);
      if (!(slot(CSR_MENVCFG) & ENVCFG_STCE)) put(mip, IP_STIP, src);
      slot(CSR_MIP) = mip;
      return;
    }
    case CSR_SIE: {
      if (v) {
        virtual_ie_write(src, false);
        return;
      }
      // Bits 1, 5, 9 and 13 delegated by `mideleg` write `mie`. Undelegated bits that `mvien`
      // enables write `sie`'s own storage.
      word_t mideleg = slot(CSR_MIDELEG);
      put(slot(CSR_MIE), 0x2222ULL & mideleg, src);
      put(slot(CSR_SIE), (0x2202ULL | kHi) & slot(CSR_MVIEN) & ~mideleg, src);
      return;
    }
    case CSR_VSIE: virtual_ie_write(src, true); return;
    case CSR_SIP: {
      if (v) {
        virtual_ip_write(src, false);
        return;
      }
      word_t mideleg = slot(CSR_MIDELEG);
      // `mip` is refreshed before the put, so only the delegated SSIP and LCOFIP bits change.
      slot(CSR_MIP) = get_mip();
      put(slot(CSR_MIP), (IP_SSIP | IP_LCOFIP) & mideleg, src);
      put(slot(CSR_MVIP), (IP_SSIP | kHi) & slot(CSR_MVIEN) & ~mideleg, src);
      return;
    }
    case CSR_VSIP: virtual_ip_write(src, true); return;
    case CSR_MISELECT:
    case CSR_SISELECT:
    case CSR_VSISELECT:
      // A value above the mask is dropped entirely rather than truncated.
      if (src <= info.mask) slot(csr) = src;
      return;
    case CSR_MIREG: {
      // Only a major-interrupt priority select writes. The array index is (sel - 0x30)/2, e.g. sel
      // 0x32 gives index 1. The read-only bits are then cleared and the priorities recomputed.
      word_t sel = slot(CSR_MISELECT);
      if (!iselect_is_major_ip(sel)) return;
      cpu.MIprios->iprios[(sel - 0x30) / 2] = src;
      clear_miprios_ro();
      update_miprios();
      return;
    }
    case CSR_SIREG: {
      // With V = 1, `sireg` writes are dropped here.
      if (v) return;
      word_t sel = slot(CSR_SISELECT);
      if (!iselect_is_major_ip(sel)) return;
      cpu.SIprios->iprios[(sel - 0x30) / 2] = src;
      clear_siprios_ro();
      update_siprios();
      return;
    }
    case CSR_MNSTATUS: {
      word_t &ns = slot(csr);
      word_t old_mnpp = ns & MNSTATUS_MNPP_MASK;
      put(ns, info.mask, src);
      // MNPP treats the value 2 like MPP does: it is reserved and the old field stays.
      if (((src >> MNSTATUS_MNPP_SHIFT) & 3) == 2) ns = (ns & ~MNSTATUS_MNPP_MASK) | old_mnpp;
      return;
    }
    case CSR_PMPCFG0:
    case CSR_PMPCFG2: prot_cfg_write(CSR_PMPCFG0, csr, src, false); return;
    case CSR_PMACFG0:
    case CSR_PMACFG2: prot_cfg_write(CSR_PMACFG0, csr, src, true); return;
    case CSR_TSELECT:
      // An out-of-range trigger index is dropped, leaving `tselect` unchanged.
      if (src < (word_t)CONFIG_TRIGGER_NUM) slot(csr) = src;
      return;
    case CSR_TDATA1: tdata1_write(src); return;
    case CSR_TDATA2: {
      word_t sel = slot(CSR_TSELECT);
      if (cpu.TM != nullptr && sel < (word_t)CONFIG_TRIGGER_NUM) cpu.TM->triggers[sel].tdata2 = src;
      return;
    }
    case CSR_MCONTEXT:
    // Both `mcontext` and `hcontext` store into `mcontext`'s slot.
    case CSR_HCONTEXT: slot(CSR_MCONTEXT) = src & info.mask; return;
#ifdef CONFIG_RV_MBMC
    case CSR_MBMC: slot(csr) = mbmc_write_value(slot(csr), src); return;
#endif
    default: break;
  }
  // Range CSRs with `kRule` are handled after the switch because case labels cannot cover ranges.
  if (in(csr, CSR_MHPMEVENT3, CSR_MHPMEVENT31)) {
    mhpmevent_write(csr, src);
  } else if (in(csr, CSR_PMPADDR0, CSR_PMPADDR15)) {
    prot_addr_write(CSR_PMPCFG0, CSR_PMPADDR0, csr - CSR_PMPADDR0, src, "pmp");
  } else if (in(csr, CSR_PMAADDR0, CSR_PMAADDR15)) {
    prot_addr_write(CSR_PMACFG0, CSR_PMAADDR0, csr - CSR_PMAADDR0, src, "pma");
  } else {
    panic("CSR 0x%03x is listed with a write rule that csr_write lacks", csr);
  }
}

// The rule applies to the V-aliased target, but the side effects below are keyed on `csrid` as
// written. For example, an `sstatus` write under V = 1 changes `vsstatus` yet raises
// `SYS_STATE_UPDATE` as an `sstatus` write.
void csr_write(uint32_t csrid, word_t src) {
  vorel_assert(csrid < 4096);
  // With V = 1 the supervisor registers name their VS counterparts (satp
  // keeps its own rule, which goes to vsatp).
  uint32_t target = cpu.v ? vs_alias(csrid) : csrid;
  apply_rule(target, src);

  const uint32_t c = csrid;
  // 1. floating point
  if (c == CSR_FFLAGS || c == CSR_FRM || c == CSR_FCSR) {
    fp_set_dirty();
    // The rounding-mode cache is refreshed from `fcsr` bits 5-7 after the rule ran, so it sees the
    // legalised value.
    fp_update_rm_cache((uint32_t)((slot(CSR_FCSR) >> 5) & 7));
  }
  // 2. vector
  if (c == CSR_VSTART || c == CSR_VCSR || c == CSR_VXSAT || c == CSR_VXRM) vp_set_dirty();
  // 3. translation
  if (c == CSR_SATP || c == CSR_VSATP || c == CSR_MSTATUS || c == CSR_HGATP || c == CSR_MNSTATUS)
    update_mmu_state();
  // 4.
  if (c == CSR_HSTATUS) set_sys_state_flag(SYS_STATE_FLUSH_TCACHE);
  // 5.
  if (c == CSR_SATP) mmu_tlb_flush(0);
  // The listed CSRs raise `SYS_STATE_UPDATE` after every write, whatever value was stored.
  if (c == CSR_SATP || c == CSR_MSTATUS || c == CSR_SSTATUS || c == CSR_MIE || c == CSR_SIE ||
      c == CSR_MIP || c == CSR_SIP)
    set_sys_state_flag(SYS_STATE_UPDATE);
  // 6. top interrupts
  switch (c) {
    case CSR_MSTATUS:
    case CSR_SSTATUS:
    case CSR_MIE:
    case CSR_SIE:
    case CSR_MIP:
    case CSR_SIP:
    case CSR_MIDELEG:
    case CSR_HIDELEG:
    case CSR_VSSTATUS:
    case CSR_HSTATUS:
    case CSR_HVICTL:
    case CSR_MVIP:
    case CSR_HVIP:
    case CSR_HIP:
    case CSR_VSIP:
    case CSR_MVIEN:
    case CSR_HVIEN:
    case CSR_HIE:
    case CSR_VSIE:
    case CSR_MIREG:
    case CSR_SIREG:
      // All three top-interrupt values are recomputed together whenever any listed enable,
      // pending, delegation or status CSR is written.
      update_mtopi();
      update_stopi();
      update_vstopi();
      break;
    default: break;
  }
  // 7. readable priority copies follow the enables
  if (c == CSR_MIE || c == CSR_SIE || c == CSR_VSIE) {
    // Priorities follow `mie`, `sie` and `vsie` writes so that read-only priority copies track the
    // enables.
    update_miprios();
    update_siprios();
  }
}

// Raw copies that bypass legalisation and every side effect of `csr_write`.
void vcsr_write(uint32_t addr, const rtlreg_t *src) { csr_array[addr] = *src; }
void vcsr_read(uint32_t addr, rtlreg_t *dest) { *dest = csr_array[addr]; }

/* ---- the CSR instructions --------------------------------------------- */

void sync_old_xtopei() {
  // Snapshot the current top-interrupt values as the "old" values, taken after each CSR
  // instruction.
  cpu.old_mtopei = cpu.fromaia.mtopei;
  cpu.old_stopei = cpu.fromaia.stopei;
  cpu.old_vstopei = cpu.fromaia.vstopei;
}

void sync_old_xtopi() {
  cpu.old_mtopi = csr_array[CSR_MTOPI];
  cpu.old_stopi = csr_array[CSR_STOPI];
  cpu.old_vstopi = csr_array[CSR_VSTOPI];
}

static void aia_sync() {
  sync_old_xtopei();
  sync_old_xtopi();
}

// The permission check always treats `csrrw` as a write. The old value is read only when rd != 0,
// and the read comes before the write so rd gets the pre-write value.
void riscv64_priv_csrrw(rtlreg_t *dest, word_t val, uint32_t csrid, uint32_t rd) {
  csr_permit_check(csrid, true);
  if (rd != 0) *dest = csr_read(csrid);
  csr_write(csrid, val);
  // The sync runs after the write so the old copies include any change the write made.
  aia_sync();
}

// With rs1 = x0 this is a pure read: it is checked as a read and nothing is written. Otherwise old
// | val goes through `csr_write`'s legalisation.
void riscv64_priv_csrrs(rtlreg_t *dest, word_t val, uint32_t csrid, uint32_t rs1) {
  csr_permit_check(csrid, rs1 != 0);
  word_t old = csr_read(csrid);
  if (rs1 != 0) csr_write(csrid, old | val);
  *dest = old;
  aia_sync();
}

// Same shape as `csrrs`, writing old & ~val. For example, old = 0xa and val = 0x2 store 0x8 and
// return 0xa.
void riscv64_priv_csrrc(rtlreg_t *dest, word_t val, uint32_t csrid, uint32_t rs1) {
  csr_permit_check(csrid, rs1 != 0);
  word_t old = csr_read(csrid);
  if (rs1 != 0) csr_write(csrid, old & ~val);
  *dest = old;
  aia_sync();
}
