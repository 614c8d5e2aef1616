// The CSR set of the hart (csr_list.h): existence, reset helpers, the
// access-permission check and the read values.
#include <cstdio>

#include "aia.h"
#include "cpu/cpu.h"
#include "csr_ops.h"
#include "csr_table.h"
#include "device/map.h"
#include "intr.h"
#include "trigger.h"
#include "utils.h"

// The bounds check comes first, so csr_info is consulted only for numbers inside the image.
bool csr_exists(uint32_t addr) { return addr < CSR_IMAGE_WORDS && csr_info(addr).exists; }

/* ---- reset ------------------------------------------------------------- */

void init_csr() { cpu.v = 0; }

// Masked write where bits outside mask keep their value; for example, mask 0x3 with value 0 clears
// only bits 0 and 1.
static void set_field(uint32_t csr, word_t mask, word_t value) {
  csr_array[csr] = (csr_array[csr] & ~mask) | (value & mask);
}

void init_custom_csr() {
  // These two values are ORed in, so bits already set stay set; the calls below replace just their
  // masked fields.
  csr_array[CSR_SBPCTL] |= 0x7f;
  csr_array[CSR_SRNCTL] |= 0x5;
  set_field(CSR_MCOREPWR, csr_mask(CSR_MCOREPWR), 0);
  set_field(CSR_MFLUSHPWR, 0x3, 0);
  set_field(CSR_SPFCTL, csr_mask(CSR_SPFCTL), 0x3d7b37);
  set_field(CSR_SLVPREDCTL, csr_mask(CSR_SLVPREDCTL), 0x30);
  set_field(CSR_SMBLOCKCTL, csr_mask(CSR_SMBLOCKCTL), 0x377);
}

void init_smstateen() {
  // Relies on MSTATEEN0 to MSTATEEN3 being consecutive numbers in the image.
  for (int i = 0; i < 4; i++) csr_array[CSR_MSTATEEN0 + i] = 0;
}

/* ---- shared read formulas ---------------------------------------------- */

static inline word_t bit(int n) { return 1ULL << n; }
static inline bool has(word_t w, int n) { return (w >> n) & 1; }
static inline word_t img(uint32_t csr) { return csr_array[csr]; }

// SD is set when either two-bit field, at bit 13 or bit 9, equals 3; the permission check reads
// the same fields for floating-point and vector state. For example, bits 13 and 14 both set gives
// SD.
word_t gen_status_sd(word_t status) {
  bool dirty = ((status >> 13) & 3) == 3 || ((status >> 9) & 3) == 3;
  return dirty ? MSTATUS_SD : 0;
}

word_t mstatus_read() {
  word_t s = img(CSR_MSTATUS);
  // Bit 63 lies outside the mask, so SD always comes from gen_status_sd and never from the stored
  // word.
  return (s & 0x4ff017fffeaULL) | gen_status_sd(s);
}

word_t sstatus_read(bool vsreg_read, bool bare_read) {
  // bare_read forces the mstatus image even when virtualized, while vsreg_read selects vsstatus
  // outside V.
  bool vs_source = (cpu.v || vsreg_read) && !bare_read;
  word_t src = vs_source ? img(CSR_VSSTATUS) : img(CSR_MSTATUS);
  word_t mask = 0x80000003010de762ULL & ~MSTATUS_SD;
  // For the vsstatus source, the SDT bit needs DTE in both henvcfg and menvcfg; for the mstatus
  // source, only menvcfg.
  bool dte = vs_source ? (img(CSR_HENVCFG) & ENVCFG_DTE) && (img(CSR_MENVCFG) & ENVCFG_DTE)
                       : (img(CSR_MENVCFG) & ENVCFG_DTE) != 0;
  if (!dte) mask &= ~MSTATUS_SDT;
  return (src & mask) | gen_status_sd(src);
}

// Machine pending word; `with_mvip_seip` adds mvip.seip to SEIP when
// mvien.seie is clear.
static word_t compose_mip(bool with_mvip_seip) {
  // The mip image itself supplies only SSIP, LCOFIP and, when STCE is off, STIP. The other bits
  // come from hvip, the platform lines and the AIA flags.
  const NonRegInterruptPending &p = cpu.non_reg_interrupt_pending;
  word_t slot = img(CSR_MIP), hvip = img(CSR_HVIP);
  word_t mip = slot & (IP_SSIP | IP_LCOFIP);
  mip |= hvip & IP_VSSIP;
  if (p.platform_irp_msip) mip |= IP_MSIP;
  if (img(CSR_MENVCFG) & ENVCFG_STCE) {
    if (p.platform_irp_stip) mip |= IP_STIP;
  } else {
    mip |= slot & IP_STIP;
  }
  if ((hvip & IP_VSTIP) || p.platform_irp_vstip) mip |= IP_VSTIP;
  if (p.platform_irp_mtip) mip |= IP_MTIP;
  bool seip = p.platform_irp_seip || p.from_aia_seip;
  if (with_mvip_seip && !(img(CSR_MVIEN) & MVIEN_SEIE) && (img(CSR_MVIP) & IP_SEIP)) seip = true;
  if (seip) mip |= IP_SEIP;
  if ((hvip & IP_VSEIP) || p.platform_irp_vseip) mip |= IP_VSEIP;
  if (p.platform_irp_meip || p.from_aia_meip) mip |= IP_MEIP;
  // SGEIP is derived: it is set when any guest external line is both pending and enabled within
  // the hgeip mask.
  if (img(CSR_HGEIP) & img(CSR_HGEIE) & csr_mask(CSR_HGEIP)) mip |= IP_SGEIP;
  return mip;
}

// csr_read's virtualized sip read calls compose_mip(false) instead, so there mvip's SEIP is not
// added.
word_t get_mip() { return compose_mip(true); }

word_t get_hideleg() {
  word_t h = img(CSR_HIDELEG);
  // Low 13 bits are delegated only when mideleg also delegates them and the hideleg mask allows
  // them. Bits 13 and up need mvien instead.
  return (h & img(CSR_MIDELEG) & csr_mask(CSR_HIDELEG)) | (h & img(CSR_MVIEN) & ~0x1fffULL);
}

// Accepts even selects from 0x30 to 0x3e; 0x32 passes, while 0x33 and 0x40 fail.
bool iselect_is_major_ip(word_t iselect) {
  return iselect >= 0x30 && iselect <= 0x3f && (iselect & 1) == 0;
}

/* ---- permission -------------------------------------------------------- */

// [V][mode][level]
static const bool access_table[2][4][4] = {
    {{true, false, false, false},
     {true, true, true, false},
     {false, false, false, false},
     {true, true, true, true}},
    {{true, false, false, false},
     {true, true, false, false},
     {false, false, false, false},
     {true, true, true, true}},
};

// longjmp_exception does not return, so any check after an illegal() call runs only when that
// check passed.
[[noreturn]] static void illegal() { longjmp_exception(EX_II); }
[[noreturn]] static void virtual_instr() { longjmp_exception(EX_VI); }

static bool in(uint32_t a, uint32_t lo, uint32_t hi) { return a >= lo && a <= hi; }

// Illegal-instruction causes in steps 1 to 8 end the check at once, while virtual-instruction
// causes only set vi, which step 9 raises. So an illegal cause found later still wins over an
// earlier virtual one, and the indirect-register checks run only when no virtual cause is pending.
void csr_permit_check(uint32_t addr, bool is_write) {
  vorel_assert(addr < 4096);
  const bool v = cpu.v != 0;
  const int mode = (int)(cpu.mode & 3);
  const bool below_m = mode != MODE_M;
  const bool vs_mode = v && mode == MODE_S;
  const bool hs_mode = !v && mode == MODE_S;
  bool vi = false;

  const CsrAccessRule access = csr_info(addr).access;

  // 1. existence and privilege level
  if (!csr_exists(addr) || in(addr, 0x7b0, 0x7bf)) illegal();
  // Level is address bits 8 and 9; for example, 0x180 gives level 1. A table miss under V is a
  // virtual-instruction cause, except at level 3, where it stays illegal.
  int level = (addr >> 8) & 3;
  if (!access_table[v][mode][level]) {
    if (v && level != 3)
      vi = true;
    else
      illegal();
  }
  // 2. read-only numbers
  if (is_write && (addr >> 10) == 3) illegal();

  // 3. counters and timer compare
  bool counter = access.kind == CsrAccess::kCounter;
  bool tcmp = access.kind == CsrAccess::kTcmp;
  if (counter || tcmp) {
    // Each counter checks the enable bit at its offset from CSR_CYCLE (CSR_CYCLE + 2 checks bit
    // 2), and timer compare checks bit 1.
    word_t mask = counter ? bit(addr - CSR_CYCLE) : bit(1);
    if (below_m) {
      if (!(img(CSR_MCOUNTEREN) & mask)) illegal();
      if (tcmp && !(img(CSR_MENVCFG) & ENVCFG_STCE)) illegal();
    }
    // Under V, a virtual-instruction cause is any of: a missing hcounteren bit, missing henvcfg
    // STCE for timer compare, or, from U mode, a missing scounteren bit. Outside V, only U-mode
    // counters check scounteren, and a miss there is illegal.
    if (v) {
      if (!(img(CSR_HCOUNTEREN) & mask))
        vi = true;
      else if (tcmp) {
        if (!(img(CSR_HENVCFG) & ENVCFG_STCE)) vi = true;
      } else if (mode == MODE_U && !(img(CSR_SCOUNTEREN) & mask)) {
        vi = true;
      }
    } else if (mode == MODE_U && counter && !(img(CSR_SCOUNTEREN) & mask)) {
      illegal();
    }
  }

  // 4. state enables
  auto mstateen = [](int n, int b) { return has(img(CSR_MSTATEEN0 + n), b); };
  auto hstateen = [](int n, int b) { return has(img(CSR_HSTATEEN0 + n), b); };
  // gate needs the bit in mstateen below M (else illegal) and in hstateen under V (else virtual
  // instruction); m_only checks mstateen alone.
  auto gate = [&](int n, int b) {
    if (below_m && !mstateen(n, b)) illegal();
    if (v && !hstateen(n, b)) vi = true;
  };
  auto m_only = [&](int n, int b) {
    if (below_m && !mstateen(n, b)) illegal();
  };
  switch (access.kind) {
    case CsrAccess::kSstateen: gate(addr - CSR_SSTATEEN0, STATEEN_SE0_BIT); break;
    case CsrAccess::kHstateen: m_only(addr - CSR_HSTATEEN0, STATEEN_SE0_BIT); break;
    case CsrAccess::kGate: gate(0, access.bit); break;
    case CsrAccess::kMOnly: m_only(0, access.bit); break;
    default: break;
  }

  // 5. interrupt architecture
  word_t vgein = (img(CSR_HSTATUS) >> 12) & 0x3f;
  // A zero vgein, or one above CONFIG_GEILEN, selects no guest file.
  bool vgein_bad = vgein == 0 || vgein > CONFIG_GEILEN;
  if (addr == CSR_STOPEI) {
    if (hs_mode && (img(CSR_MVIEN) & MVIEN_SEIE)) illegal();
    if (vs_mode && vgein_bad) vi = true;
  }
  // VSTOPEI with no valid guest file is illegal from HS or M mode.
  if (addr == CSR_VSTOPEI && !v && (mode == MODE_S || mode == MODE_M) && vgein_bad) illegal();
  bool vti = (img(CSR_HVICTL) & HVICTL_VTI) != 0;
  if ((addr == CSR_SIP || addr == CSR_SIE) && vs_mode && vti) vi = true;
  if (addr == CSR_STIMECMP && is_write && vs_mode && vti) vi = true;

  // 6. address translation
  bool tvm = has(img(CSR_MSTATUS), MSTATUS_TVM_BIT);
  if (addr == CSR_SATP) {
    if (hs_mode && tvm) illegal();
    if (vs_mode && has(img(CSR_HSTATUS), HSTATUS_VTVM_BIT)) vi = true;
  }
  if (addr == CSR_HGATP && hs_mode && tvm) illegal();

  // 7. floating point, 8. vector
  auto unit_off = [&](int shift) {
    // A unit is off when its mstatus field is zero, or, under V, when its vsstatus field is zero;
    // either case is illegal, not virtual.
    if (((img(CSR_MSTATUS) >> shift) & 3) == 0) return true;
    return v && ((img(CSR_VSSTATUS) >> shift) & 3) == 0;
  };
  if (access.kind == CsrAccess::kFp && unit_off(13)) illegal();
  if (access.kind == CsrAccess::kVec && unit_off(9)) illegal();

  // 9.
  if (vi) virtual_instr();

  // 10. indirect registers
  bool aia_on = mstateen(0, STATEEN_AIA_BIT), imsic_on = mstateen(0, STATEEN_IMSIC_BIT);
  if (addr == CSR_MIREG) {
    word_t s = img(CSR_MISELECT);
    // Accepted miselect values are even 0x30 to 0x3e, any 0x70 to 0x7f, and even 0x80 to 0xfe.
    bool ok =
        (in(s, 0x30, 0x3f) && !(s & 1)) || in(s, 0x70, 0x7f) || (in(s, 0x80, 0xff) && !(s & 1));
    if (!ok) illegal();
  } else if (addr == CSR_SIREG && !v) {
    word_t s = img(CSR_SISELECT);
    if (in(s, 0x30, 0x3f)) {
      if (s & 1) illegal();
      if (below_m && !aia_on) illegal();
    } else if (in(s, 0x70, 0xff)) {
      if (mode == MODE_S && (img(CSR_MVIEN) & MVIEN_SEIE)) illegal();
      if (s >= 0x80 && (s & 1)) illegal();
      if (below_m && !imsic_on) illegal();
    } else {
      illegal();
    }
  } else if (addr == CSR_SIREG) {
    word_t s = img(CSR_VSISELECT);
    if (in(s, 0x30, 0x3f)) {
      if (!aia_on) illegal();
      // Under V, a major-priority select is always a virtual-instruction cause once AIA is enabled
      // in mstateen.
      vi = true;
    } else if (in(s, 0x70, 0xff)) {
      if (!imsic_on) illegal();
      if (vgein_bad)
        vi = true;
      else if ((s >= 0x80 && (s & 1)) || !hstateen(0, STATEEN_IMSIC_BIT))
        vi = true;
    } else {
      illegal();
    }
  } else if (addr == CSR_VSIREG) {
    word_t s = img(CSR_VSISELECT);
    // vsireg is reachable only for guest-file selects with a valid vgein, and every failure here
    // is illegal.
    if (!in(s, 0x70, 0xff) || vgein_bad || (s >= 0x80 && (s & 1)) || (below_m && !imsic_on))
      illegal();
  } else if (in(addr, CSR_MIREG2, CSR_MIREG6) || in(addr, CSR_VSIREG2, CSR_VSIREG6)) {
    illegal();
  } else if (in(addr, CSR_SIREG2, CSR_SIREG6)) {
    if (!v) illegal();
    word_t s = img(CSR_VSISELECT);
    // Under V, these raise virtual instruction for selects in the major-priority or file ranges
    // and illegal otherwise; outside V they are always illegal.
    if (in(s, 0x30, 0x3f) || in(s, 0x70, 0xff)) virtual_instr();
    illegal();
  }

  // 11.
  if (vi) virtual_instr();
}

/* ---- reads ------------------------------------------------------------- */

static word_t counter_base_count(int inhibit_bit) {
  // Inhibit bit 0 drops the count from cycle reads and bit 2 drops it from instret reads, leaving
  // just the stored base.
  return has(img(CSR_MCOUNTINHIBIT), inhibit_bit) ? 0 : get_abs_instr_count_csr();
}

static word_t prot_addr_read(uint32_t cfg0, uint32_t addr0, int i, const char *what) {
  // Config bytes are packed eight per register, at every second register number; i = 10 reads cfg0
  // + 2, byte 2.
  uint8_t cfg = (uint8_t)(img(cfg0 + (i / 8) * 2) >> (8 * (i % 8)));
  word_t stored = img(addr0 + i);
  // When bits 3 and 4 of the config byte are both set, the low 9 bits read as ones; otherwise the
  // low 10 bits read as zero.
  word_t value = ((cfg >> 3) & 3) == 3 ? (stored | 0x1ff) : (stored & ~0x3ffULL);
  if (dynamic_config.debug_cosim)
    fprintf(stderr, "[VOREL] %s addr read %d : 0x%016lx\n", what, i, (unsigned long)value);
  return value;
}

static word_t trigger_word(int which) {
  word_t sel = img(CSR_TSELECT);
  // A state copy may carry any tselect; only existing entries are read.
  if (cpu.TM == nullptr || sel >= TRIGGER_ENTRIES) return 0;
  // which == 1 selects tdata1, and any other value selects tdata2.
  return which == 1 ? cpu.TM->triggers[sel].tdata1 : cpu.TM->triggers[sel].tdata2;
}

static word_t iprio_word(const IpriosModule *m, word_t sel) {
  if (m == nullptr || !iselect_is_major_ip(sel)) return 0;
  // Each image word holds eight priorities, so select 0x30 reads word 0 and 0x3e reads word 7. A
  // null module, or a select failing iselect_is_major_ip, reads 0.
  return m->iprios[(sel - 0x30) / 2];
}

static const word_t kHi = ~0x1fffULL;  // bits 13 to 63

word_t csr_read(uint32_t csrid) {
  vorel_assert(csrid < 4096);
  const bool v = cpu.v != 0;
  const word_t mideleg = img(CSR_MIDELEG), mie = img(CSR_MIE), mvien = img(CSR_MVIEN),
               mvip = img(CSR_MVIP);
  const CsrInfo &info = csr_info(csrid);
  // Table-driven kinds return directly. kRule falls through to the switch and then to the PMP/PMA
  // ranges, and a rule listed with none of them panics.
  switch (info.read.kind) {
    case CsrRead::kImage: return img(csrid);
    case CsrRead::kMask: return img(csrid) & info.mask;
    // A kVsTwin register reads its twin's image while virtualized.
    case CsrRead::kVsTwin: return img(v ? info.read.twin : csrid);
    case CsrRead::kRule: break;
  }
  switch (csrid) {
    case CSR_FFLAGS: return img(CSR_FCSR) & csr_mask(CSR_FFLAGS);
    case CSR_FRM: return (img(CSR_FCSR) >> 5) & csr_mask(CSR_FRM);
    // vcsr is built from vxrm (bits 1 and 2) and vxsat (bit 0) rather than from its own image.
    case CSR_VCSR: return ((img(CSR_VXRM) & 3) << 1) | (img(CSR_VXSAT) & 1);
    case CSR_VLENB: return VLENB;
    case CSR_SSTATUS: return sstatus_read(false, false);
    case CSR_VSSTATUS: return sstatus_read(true, false);
    case CSR_MSTATUS: return mstatus_read();
    case CSR_SSTATEEN0:
    case CSR_SSTATEEN1:
    case CSR_SSTATEEN1 + 1:
    case CSR_SSTATEEN3: {
      int n = csrid - CSR_SSTATEEN0;
      // Reads the sstateen image ANDed with mstateen and, under V, with hstateen too.
      word_t r = img(csrid) & img(CSR_MSTATEEN0 + n);
      return v ? r & img(CSR_HSTATEEN0 + n) : r;
    }
    case CSR_HSTATEEN0:
    case CSR_HSTATEEN1:
    case CSR_HSTATEEN1 + 1:
    case CSR_HSTATEEN3: return img(csrid) & img(CSR_MSTATEEN0 + (csrid - CSR_HSTATEEN0));
    case CSR_SIE: {
      word_t slot = img(CSR_SIE);
      word_t sv = slot & mvien & ~mideleg;
      // Outside V the result holds delegated mie bits 1, 5 and 9, the virtual bits 1 and 9 that
      // mvien enables for undelegated interrupts, and bits 13 and up from either source.
      if (!v) return (mie & mideleg & 0x222) | (sv & 0x202) | (((mie & mideleg) | sv) & kHi);
      word_t h = get_hideleg();
      // Under V, bits 13 and up follow hideleg: delegated bits come from the HS sources and the
      // rest from vsie gated by hvien. The low fields come from mie shifted down one bit.
      word_t hi = (h & ((mie & mideleg) | sv)) | (~h & img(CSR_VSIE) & img(CSR_HVIEN));
      return ((mie >> 1) & 0x222) | (mie & kHi) | (hi & kHi);
    }
    case CSR_VSIE: {
      word_t h = get_hideleg();
      word_t w = (h & ((mideleg & mie) | (~mideleg & img(CSR_SIE) & mvien))) |
                 (~h & img(CSR_VSIE) & img(CSR_HVIEN));
      // The VS view moves its low fields down one bit, so bits 2, 6 and 10 read at 1, 5 and 9.
      return ((w >> 1) & 0x222) | (w & kHi);
    }
    case CSR_SIP: {
      if (!v) {
        word_t m = get_mip(), t = mvip & mvien & ~mideleg;
        return (m & mideleg & 0x222) | (t & 0x202) | (((m & mideleg) | t) & kHi);
      }
      // Same shape as the VS sie read, but compose_mip(false) leaves mvip's SEIP out.
      word_t m = compose_mip(false), h = get_hideleg();
      word_t hi =
          (h & ((mideleg & m) | (~mideleg & mvip & mvien))) | (~h & img(CSR_HVIP) & img(CSR_HVIEN));
      return ((m >> 1) & 0x222) | (m & kHi) | (hi & kHi);
    }
    case CSR_VSIP: {
      word_t m = get_mip(), h = get_hideleg();
      word_t w =
          (m & mideleg & h) | (h & mvip & mvien & ~mideleg) | (~h & img(CSR_HVIP) & img(CSR_HVIEN));
      return ((w >> 1) & 0x222) | (w & kHi);
    }
    case CSR_MIP: return get_mip();
    case CSR_MVIP: {
      // Bits 14 and up, and SEIP, read from the mvip image. SSIP comes from mvip only when mvien
      // enables it, otherwise from the mip image. STIP mirrors the mip image when STCE is off.
      word_t r = mvip & (~0x3fffULL | IP_SEIP);
      word_t ssip_src = (mvien & MVIEN_SSIE) ? mvip : img(CSR_MIP);
      r |= ssip_src & IP_SSIP;
      if (!(img(CSR_MENVCFG) & ENVCFG_STCE)) r |= img(CSR_MIP) & IP_STIP;
      return r;
    }
    // Mask 0x1440 picks bits 6, 10 and 12 of mip, hvip bit 2 is added, and the result is limited
    // to delegated bits.
    case CSR_HIP: return ((get_mip() & 0x1440) | (img(CSR_HVIP) & 4)) & mideleg;
    case CSR_HIE: return mie & mideleg & csr_mask(CSR_HIE);
    case CSR_HIDELEG: return get_hideleg();
    case CSR_HENVCFG:
      // Bits 63, 62 and 59 read as set only when menvcfg also has them; the other bits pass,
      // subject to the henvcfg mask.
      return img(CSR_HENVCFG) & (img(CSR_MENVCFG) | 0x37ffffffffffffffULL) & csr_mask(CSR_HENVCFG);
    case CSR_SCOUNTOVF: {
      word_t r = img(CSR_SCOUNTOVF);
      // M mode sees every overflow bit, while lower modes are limited by mcounteren and, under V,
      // also by hcounteren.
      if (cpu.mode == MODE_M) return r;
      r &= img(CSR_MCOUNTEREN);
      return v ? r & img(CSR_HCOUNTEREN) : r;
    }
    case CSR_HCONTEXT:
    // Both register numbers read the mcontext image.
    case CSR_MCONTEXT: return img(CSR_MCONTEXT) & csr_mask(CSR_MCONTEXT);
    case CSR_TDATA1: return trigger_word(1);
    case CSR_TDATA2: return trigger_word(2);
    case CSR_MIREG: return iprio_word(cpu.MIprios_rdata, img(CSR_MISELECT));
    case CSR_SIREG: return v ? 0 : iprio_word(cpu.SIprios_rdata, img(CSR_SISELECT));
    case CSR_VSIREG: return 0;
    // The top-interrupt registers return the cpu.old_* snapshots rather than the images that the
    // update_* functions write.
    case CSR_MTOPEI: return cpu.old_mtopei;
    case CSR_STOPEI: return v ? cpu.old_vstopei : cpu.old_stopei;
    case CSR_VSTOPEI: return cpu.old_vstopei;
    case CSR_MTOPI: return cpu.old_mtopi;
    case CSR_STOPI: return v ? cpu.old_vstopi : cpu.old_stopi;
    case CSR_VSTOPI: return cpu.old_vstopi;
    case CSR_MCYCLE:
    // Stored base plus the instruction count unless inhibited, so cycle and instret both add the
    // same count.
    case CSR_CYCLE: return img(CSR_MCYCLE) + counter_base_count(0);
    case CSR_MINSTRET:
    case CSR_INSTRET: return img(CSR_MINSTRET) + counter_base_count(2);
    // Virtualized reads see htime.
    case CSR_TIME: return v ? get_htime() : get_mtime();
    default: break;
  }
  if (in(csrid, CSR_PMPADDR0, CSR_PMPADDR15))
    return prot_addr_read(CSR_PMPCFG0, CSR_PMPADDR0, csrid - CSR_PMPADDR0, "pmp");
  if (in(csrid, CSR_PMAADDR0, CSR_PMAADDR15))
    return prot_addr_read(CSR_PMACFG0, CSR_PMAADDR0, csrid - CSR_PMAADDR0, "pma");
  panic("CSR 0x%03x is listed with a read rule that csr_read lacks", csrid);
}

/* ---- mirrors ----------------------------------------------------------- */

void csr_prepare() {
  // Snapshots values into the cpu mirror fields. sstatus uses bare_read, so its mirror holds the
  // mstatus-based view even under V, while vsstatus always uses the VS source.
  cpu.mstatus = mstatus_read();
  cpu.sstatus = sstatus_read(false, true);
  cpu.mip = get_mip();
  cpu.hideleg = get_hideleg();
  cpu.vsstatus = sstatus_read(true, false);
  cpu.mepc = img(CSR_MEPC);
  cpu.sepc = img(CSR_SEPC);
  cpu.mtval = img(CSR_MTVAL);
  cpu.stval = img(CSR_STVAL);
  cpu.mtvec = img(CSR_MTVEC);
  cpu.stvec = img(CSR_STVEC);
  cpu.mcause = img(CSR_MCAUSE);
  cpu.scause = img(CSR_SCAUSE);
  cpu.satp = img(CSR_SATP);
  cpu.mie = img(CSR_MIE);
  cpu.mscratch = img(CSR_MSCRATCH);
  cpu.sscratch = img(CSR_SSCRATCH);
  cpu.mideleg = img(CSR_MIDELEG);
  cpu.medeleg = img(CSR_MEDELEG);
  cpu.mtval2 = img(CSR_MTVAL2);
  cpu.mtinst = img(CSR_MTINST);
  cpu.hstatus = img(CSR_HSTATUS);
  cpu.hedeleg = img(CSR_HEDELEG);
  cpu.hcounteren = img(CSR_HCOUNTEREN);
  cpu.htval = img(CSR_HTVAL);
  cpu.htinst = img(CSR_HTINST);
  cpu.hgatp = img(CSR_HGATP);
  cpu.vstvec = img(CSR_VSTVEC);
  cpu.vsepc = img(CSR_VSEPC);
  cpu.vscause = img(CSR_VSCAUSE);
  cpu.vstval = img(CSR_VSTVAL);
  cpu.vsatp = img(CSR_VSATP);
  cpu.vsscratch = img(CSR_VSSCRATCH);
  cpu.vstart = img(CSR_VSTART);
  cpu.vxsat = img(CSR_VXSAT);
  cpu.vxrm = img(CSR_VXRM);
  cpu.vcsr = img(CSR_VCSR);
  cpu.vl = img(CSR_VL);
  cpu.vtype = img(CSR_VTYPE);
  cpu.vlenb = img(CSR_VLENB);
  cpu.fcsr = img(CSR_FCSR);
  cpu.tselect = img(CSR_TSELECT);
  cpu.tinfo = img(CSR_TINFO);
  // tdata1 reads 0 when no trigger module exists or tselect is out of range.
  cpu.tdata1 = trigger_word(1);
}
