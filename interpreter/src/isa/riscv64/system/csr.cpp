// The CSR set of the hart: which numbers exist, their reset helpers, the
// access-permission check and the composed read values.
#include <cstdio>

#include "aia.h"
#include "cpu/cpu.h"
#include "csr_ops.h"
#include "device/map.h"
#include "intr.h"
#include "trigger.h"
#include "utils.h"

static bool csr_exist[CSR_IMAGE_WORDS];

bool csr_exists(uint32_t addr) { return addr < CSR_IMAGE_WORDS && csr_exist[addr]; }

/* ---- existence and reset ---------------------------------------------- */

static void mark(uint32_t lo, uint32_t hi) {
  for (uint32_t a = lo; a <= hi; a++) csr_exist[a] = true;
}

void init_csr() {
  for (auto &e : csr_exist) e = false;
  static const uint16_t singles[] = {
      // unprivileged floating-point and vector
      0x001, 0x002, 0x003, 0x008, 0x009, 0x00a, 0x00f, 0xc20, 0xc21, 0xc22,
      // supervisor
      0x100, 0x104, 0x105, 0x106, 0x10a, 0x140, 0x141, 0x142, 0x143, 0x144,
      0x14d, 0x150, 0x151, 0x152, 0x153, 0x155, 0x156, 0x157, 0x15c, 0x180,
      0xda0, 0xdb0, 0x5a8,
      // virtual supervisor
      0x200, 0x204, 0x205, 0x240, 0x241, 0x242, 0x243, 0x244, 0x280, 0x24d,
      0x250, 0x251, 0x252, 0x253, 0x255, 0x256, 0x257, 0x25c, 0xeb0,
      // hypervisor
      0x600, 0x602, 0x603, 0x604, 0x605, 0x606, 0x607, 0x60a, 0x608, 0x609,
      0x643, 0x644, 0x645, 0x64a, 0x646, 0x647, 0x680, 0x6a8, 0xe12,
      // machine
      0x300, 0x301, 0x302, 0x303, 0x304, 0x305, 0x306, 0x308, 0x309, 0x30a,
      0x320, 0x340, 0x341, 0x342, 0x343, 0x344, 0x34a, 0x34b, 0x350, 0x351,
      0x352, 0x353, 0x355, 0x356, 0x357, 0x35c, 0xfb0, 0x3a0, 0x3a2, 0x7c0,
      0x7c2, 0x740, 0x741, 0x742, 0x744, 0x747, 0x7a0, 0x7a1, 0x7a2, 0x7a4,
      0x7a8, 0xb00, 0xb02, 0xbc0, 0xbc1, 0xc00, 0xc01, 0xc02, 0xf11, 0xf12,
      0xf13, 0xf14, 0xf15,
  };
  for (uint16_t a : singles) csr_exist[a] = true;
  mark(0x10c, 0x10f);                      // sstateen0-3
  mark(CSR_SBPCTL, CSR_SRNCTL);            // custom supervisor controls
  mark(0x60c, 0x60f);                      // hstateen0-3
  mark(0x30c, 0x30f);                      // mstateen0-3
  mark(CSR_MHPMEVENT3, CSR_MHPMEVENT31);
  mark(CSR_PMPADDR0, CSR_PMPADDR15);
  mark(CSR_PMAADDR0, CSR_PMAADDR15);
  mark(CSR_MHPMCOUNTER3, CSR_MHPMCOUNTER31);
  mark(CSR_HPMCOUNTER3, CSR_HPMCOUNTER31);
#ifdef CONFIG_RV_MBMC
  csr_exist[CSR_MBMC] = true;
#endif
  cpu.v = 0;
}

static void set_field(uint32_t csr, word_t mask, word_t value) {
  csr_array[csr] = (csr_array[csr] & ~mask) | (value & mask);
}

void init_custom_csr() {
  csr_array[CSR_SBPCTL] |= 0x7f;
  csr_array[CSR_SRNCTL] |= 0x5;
  set_field(CSR_MCOREPWR, 0x1, 0);
  set_field(CSR_MFLUSHPWR, 0x3, 0);
  set_field(CSR_SPFCTL, 0x3fffff, 0x3d7b37);
  set_field(CSR_SLVPREDCTL, 0x1ff, 0x30);
  set_field(CSR_SMBLOCKCTL, 0x3ff, 0x377);
}

void init_smstateen() {
  for (int i = 0; i < 4; i++) csr_array[CSR_MSTATEEN0 + i] = 0;
}

/* ---- shared read formulas ---------------------------------------------- */

static inline word_t bit(int n) { return 1ULL << n; }
static inline bool has(word_t w, int n) { return (w >> n) & 1; }
static inline word_t img(uint32_t csr) { return csr_array[csr]; }

word_t gen_status_sd(word_t status) {
  bool dirty = ((status >> 13) & 3) == 3 || ((status >> 9) & 3) == 3;
  return dirty ? MSTATUS_SD : 0;
}

word_t mstatus_read() {
  word_t s = img(CSR_MSTATUS);
  return (s & 0x4ff017fffeaULL) | gen_status_sd(s);
}

word_t sstatus_read(bool vsreg_read, bool bare_read) {
  bool vs_source = (cpu.v || vsreg_read) && !bare_read;
  word_t src = vs_source ? img(CSR_VSSTATUS) : img(CSR_MSTATUS);
  word_t mask = 0x80000003010de762ULL & ~MSTATUS_SD;
  bool dte = vs_source ? (img(CSR_HENVCFG) & ENVCFG_DTE) && (img(CSR_MENVCFG) & ENVCFG_DTE)
                       : (img(CSR_MENVCFG) & ENVCFG_DTE) != 0;
  if (!dte) mask &= ~MSTATUS_SDT;
  return (src & mask) | gen_status_sd(src);
}

// Machine pending word; `with_mvip_seip` adds mvip.seip to SEIP when
// mvien.seie is clear.
static word_t compose_mip(bool with_mvip_seip) {
  const NonRegInterruptPending &p = cpu.non_reg_interrupt_pending;
  word_t slot = img(CSR_MIP), hvip = img(CSR_HVIP);
  word_t mip = slot & (bit(1) | bit(13));
  mip |= hvip & bit(2);
  if (p.platform_irp_msip) mip |= bit(3);
  if (img(CSR_MENVCFG) & ENVCFG_STCE) {
    if (p.platform_irp_stip) mip |= bit(5);
  } else {
    mip |= slot & bit(5);
  }
  if ((hvip & bit(6)) || p.platform_irp_vstip) mip |= bit(6);
  if (p.platform_irp_mtip) mip |= bit(7);
  bool seip = p.platform_irp_seip || p.from_aia_seip;
  if (with_mvip_seip && !(img(CSR_MVIEN) & MVIEN_SEIE) && has(img(CSR_MVIP), 9))
    seip = true;
  if (seip) mip |= bit(9);
  if ((hvip & bit(10)) || p.platform_irp_vseip) mip |= bit(10);
  if (p.platform_irp_meip || p.from_aia_meip) mip |= bit(11);
  if (img(CSR_HGEIP) & img(CSR_HGEIE) & 0x3e) mip |= bit(12);
  return mip;
}

word_t get_mip() { return compose_mip(true); }

word_t get_hideleg() {
  word_t h = img(CSR_HIDELEG);
  return (h & img(CSR_MIDELEG) & 0x2444) | (h & img(CSR_MVIEN) & ~0x1fffULL);
}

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

[[noreturn]] static void illegal() { longjmp_exception(EX_II); }
[[noreturn]] static void virtual_instr() { longjmp_exception(EX_VI); }

static bool in(uint32_t a, uint32_t lo, uint32_t hi) { return a >= lo && a <= hi; }

void csr_permit_check(uint32_t addr, bool is_write) {
  vorel_assert(addr < 4096);
  const bool v = cpu.v != 0;
  const int mode = (int)(cpu.mode & 3);
  const bool below_m = mode != MODE_M;
  const bool vs_mode = v && mode == MODE_S;
  const bool hs_mode = !v && mode == MODE_S;
  bool vi = false;

  // 1. existence and privilege level
  if (!csr_exist[addr] || in(addr, 0x7b0, 0x7bf)) illegal();
  int level = (addr >> 8) & 3;
  if (!access_table[v][mode][level]) {
    if (v && level != 3) vi = true;
    else illegal();
  }
  // 2. read-only numbers
  if (is_write && (addr >> 10) == 3) illegal();

  // 3. counters and timer compare
  bool counter = in(addr, CSR_CYCLE, CSR_HPMCOUNTER31);
  bool tcmp = addr == CSR_STIMECMP || addr == CSR_VSTIMECMP;
  if (counter || tcmp) {
    word_t mask = counter ? bit(addr - CSR_CYCLE) : bit(1);
    if (below_m) {
      if (!(img(CSR_MCOUNTEREN) & mask)) illegal();
      if (tcmp && !(img(CSR_MENVCFG) & ENVCFG_STCE)) illegal();
    }
    if (v) {
      if (!(img(CSR_HCOUNTEREN) & mask)) vi = true;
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
  auto gate = [&](int n, int b) {
    if (below_m && !mstateen(n, b)) illegal();
    if (v && !hstateen(n, b)) vi = true;
  };
  auto m_only = [&](int n, int b) {
    if (below_m && !mstateen(n, b)) illegal();
  };
  if (in(addr, 0x10c, 0x10f)) gate(addr - 0x10c, STATEEN_SE0);
  else if (in(addr, 0x60c, 0x60f)) m_only(addr - 0x60c, STATEEN_SE0);
  else if (addr == CSR_SENVCFG) gate(0, STATEEN_ENVCFG);
  else if (addr == CSR_HENVCFG) m_only(0, STATEEN_ENVCFG);
  else if (in(addr, 0x150, 0x157)) gate(0, STATEEN_CSRIND);
  else if (in(addr, 0x250, 0x257)) m_only(0, STATEEN_CSRIND);
  else if (addr == CSR_STOPI) gate(0, STATEEN_AIA);
  else if (addr == CSR_VSTOPI || addr == CSR_HVIEN || addr == CSR_HVICTL ||
           addr == CSR_HVIPRIO1 || addr == CSR_HVIPRIO2)
    m_only(0, STATEEN_AIA);
  else if (addr == CSR_STOPEI) gate(0, STATEEN_IMSIC);
  else if (addr == CSR_VSTOPEI) m_only(0, STATEEN_IMSIC);
  else if (addr == CSR_SCONTEXT) gate(0, STATEEN_CONTEXT);
  else if (addr == CSR_HCONTEXT) m_only(0, STATEEN_CONTEXT);
  else if (in(addr, 0x5c0, 0x5ff) || in(addr, 0x9c0, 0x9ff) || in(addr, 0xdc0, 0xdff))
    gate(0, STATEEN_C);
  else if (in(addr, 0x6c0, 0x6ff) || in(addr, 0xac0, 0xaff) || in(addr, 0xec0, 0xeff))
    m_only(0, STATEEN_C);
  else if (in(addr, 0x800, 0x8ff) || in(addr, 0xcc0, 0xcff)) {
    m_only(0, STATEEN_C);
    bool s_c = has(img(CSR_SSTATEEN0), STATEEN_C);
    if (v) {
      if (!hstateen(0, STATEEN_C)) vi = true;
      else if (mode == MODE_U && !s_c) vi = true;
    } else if (mode == MODE_U && !s_c) {
      illegal();
    }
  }

  // 5. interrupt architecture
  word_t vgein = (img(CSR_HSTATUS) >> 12) & 0x3f;
  bool vgein_bad = vgein == 0 || vgein > CONFIG_GEILEN;
  if (addr == CSR_STOPEI) {
    if (hs_mode && (img(CSR_MVIEN) & MVIEN_SEIE)) illegal();
    if (vs_mode && vgein_bad) vi = true;
  }
  if (addr == CSR_VSTOPEI && !v && (mode == MODE_S || mode == MODE_M) && vgein_bad)
    illegal();
  bool vti = (img(CSR_HVICTL) & HVICTL_VTI) != 0;
  if ((addr == CSR_SIP || addr == CSR_SIE) && vs_mode && vti) vi = true;
  if (addr == CSR_STIMECMP && is_write && vs_mode && vti) vi = true;

  // 6. address translation
  bool tvm = has(img(CSR_MSTATUS), 20);
  if (addr == CSR_SATP) {
    if (hs_mode && tvm) illegal();
    if (vs_mode && has(img(CSR_HSTATUS), 20)) vi = true;
  }
  if (addr == CSR_HGATP && hs_mode && tvm) illegal();

  // 7. floating point, 8. vector
  auto unit_off = [&](int shift) {
    if (((img(CSR_MSTATUS) >> shift) & 3) == 0) return true;
    return v && ((img(CSR_VSSTATUS) >> shift) & 3) == 0;
  };
  if (in(addr, CSR_FFLAGS, CSR_FCSR) && unit_off(13)) illegal();
  bool vec = addr == CSR_VSTART || addr == CSR_VXSAT || addr == CSR_VXRM ||
             addr == CSR_VCSR || in(addr, CSR_VL, CSR_VLENB);
  if (vec && unit_off(9)) illegal();

  // 9.
  if (vi) virtual_instr();

  // 10. indirect registers
  bool aia_on = mstateen(0, STATEEN_AIA), imsic_on = mstateen(0, STATEEN_IMSIC);
  if (addr == CSR_MIREG) {
    word_t s = img(CSR_MISELECT);
    bool ok = (in(s, 0x30, 0x3f) && !(s & 1)) || in(s, 0x70, 0x7f) ||
              (in(s, 0x80, 0xff) && !(s & 1));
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
      vi = true;
    } else if (in(s, 0x70, 0xff)) {
      if (!imsic_on) illegal();
      if (vgein_bad) vi = true;
      else if ((s >= 0x80 && (s & 1)) || !hstateen(0, STATEEN_IMSIC)) vi = true;
    } else {
      illegal();
    }
  } else if (addr == CSR_VSIREG) {
    word_t s = img(CSR_VSISELECT);
    if (!in(s, 0x70, 0xff) || vgein_bad || (s >= 0x80 && (s & 1)) ||
        (below_m && !imsic_on))
      illegal();
  } else if (in(addr, CSR_MIREG2, CSR_MIREG6) || in(addr, CSR_VSIREG2, CSR_VSIREG6)) {
    illegal();
  } else if (in(addr, CSR_SIREG2, CSR_SIREG6)) {
    if (!v) illegal();
    word_t s = img(CSR_VSISELECT);
    if (in(s, 0x30, 0x3f) || in(s, 0x70, 0xff)) virtual_instr();
    illegal();
  }

  // 11.
  if (vi) virtual_instr();
}

/* ---- reads ------------------------------------------------------------- */

static word_t counter_base_count(int inhibit_bit) {
  return has(img(CSR_MCOUNTINHIBIT), inhibit_bit) ? 0 : get_abs_instr_count_csr();
}

static word_t prot_addr_read(uint32_t cfg0, uint32_t addr0, int i, const char *what) {
  uint8_t cfg = (uint8_t)(img(cfg0 + (i / 8) * 2) >> (8 * (i % 8)));
  word_t stored = img(addr0 + i);
  word_t value = ((cfg >> 3) & 3) == 3 ? (stored | 0x1ff) : (stored & ~0x3ffULL);
  if (dynamic_config.debug_cosim)
    fprintf(stderr, "[VOREL] %s addr read %d : 0x%016lx\n", what, i,
            (unsigned long)value);
  return value;
}

static word_t trigger_word(int which) {
  word_t sel = img(CSR_TSELECT);
  // A state copy may carry any tselect; only existing entries are read.
  if (cpu.TM == nullptr || sel >= TRIGGER_ENTRIES) return 0;
  return which == 1 ? cpu.TM->triggers[sel].tdata1 : cpu.TM->triggers[sel].tdata2;
}

static word_t iprio_word(const IpriosModule *m, word_t sel) {
  if (m == nullptr || !iselect_is_major_ip(sel)) return 0;
  return m->iprios[(sel - 0x30) / 2];
}

static const word_t kHi = ~0x1fffULL;  // bits 13 to 63

word_t csr_read(uint32_t csrid) {
  vorel_assert(csrid < 4096);
  const bool v = cpu.v != 0;
  const word_t mideleg = img(CSR_MIDELEG), mie = img(CSR_MIE),
               mvien = img(CSR_MVIEN), mvip = img(CSR_MVIP);
  switch (csrid) {
    case CSR_FFLAGS: return img(CSR_FCSR) & 0x1f;
    case CSR_FRM: return (img(CSR_FCSR) >> 5) & 7;
    case CSR_FCSR: return img(CSR_FCSR) & 0xff;
    case CSR_VCSR: return ((img(CSR_VXRM) & 3) << 1) | (img(CSR_VXSAT) & 1);
    case CSR_VLENB: return VLENB;
    case CSR_SSTATUS: return sstatus_read(false, false);
    case CSR_VSSTATUS: return sstatus_read(true, false);
    case CSR_MSTATUS: return mstatus_read();
    case CSR_STVEC: return img(v ? CSR_VSTVEC : CSR_STVEC);
    case CSR_SSCRATCH: return img(v ? CSR_VSSCRATCH : CSR_SSCRATCH);
    case CSR_SEPC: return img(v ? CSR_VSEPC : CSR_SEPC);
    case CSR_SCAUSE: return img(v ? CSR_VSCAUSE : CSR_SCAUSE);
    case CSR_STVAL: return img(v ? CSR_VSTVAL : CSR_STVAL);
    case CSR_STIMECMP: return img(v ? CSR_VSTIMECMP : CSR_STIMECMP);
    case CSR_SISELECT: return img(v ? CSR_VSISELECT : CSR_SISELECT);
    case CSR_SATP: return img(v ? CSR_VSATP : CSR_SATP);
    case 0x10c: case 0x10d: case 0x10e: case 0x10f: {
      int n = csrid - 0x10c;
      word_t r = img(csrid) & img(CSR_MSTATEEN0 + n);
      return v ? r & img(CSR_HSTATEEN0 + n) : r;
    }
    case 0x60c: case 0x60d: case 0x60e: case 0x60f:
      return img(csrid) & img(CSR_MSTATEEN0 + (csrid - 0x60c));
    case CSR_SIE: {
      word_t slot = img(CSR_SIE);
      word_t sv = slot & mvien & ~mideleg;
      if (!v)
        return (mie & mideleg & 0x222) | (sv & 0x202) |
               (((mie & mideleg) | sv) & kHi);
      word_t h = get_hideleg();
      word_t hi = (h & ((mie & mideleg) | sv)) | (~h & img(CSR_VSIE) & img(CSR_HVIEN));
      return ((mie >> 1) & 0x222) | (mie & kHi) | (hi & kHi);
    }
    case CSR_VSIE: {
      word_t h = get_hideleg();
      word_t w = (h & ((mideleg & mie) | (~mideleg & img(CSR_SIE) & mvien))) |
                 (~h & img(CSR_VSIE) & img(CSR_HVIEN));
      return ((w >> 1) & 0x222) | (w & kHi);
    }
    case CSR_SIP: {
      if (!v) {
        word_t m = get_mip(), t = mvip & mvien & ~mideleg;
        return (m & mideleg & 0x222) | (t & 0x202) | (((m & mideleg) | t) & kHi);
      }
      word_t m = compose_mip(false), h = get_hideleg();
      word_t hi = (h & ((mideleg & m) | (~mideleg & mvip & mvien))) |
                  (~h & img(CSR_HVIP) & img(CSR_HVIEN));
      return ((m >> 1) & 0x222) | (m & kHi) | (hi & kHi);
    }
    case CSR_VSIP: {
      word_t m = get_mip(), h = get_hideleg();
      word_t w = (m & mideleg & h) | (h & mvip & mvien & ~mideleg) |
                 (~h & img(CSR_HVIP) & img(CSR_HVIEN));
      return ((w >> 1) & 0x222) | (w & kHi);
    }
    case CSR_MIP: return get_mip();
    case CSR_MVIEN: return mvien & ~0x3dfdULL;
    case CSR_MVIP: {
      word_t r = mvip & (~0x3fffULL | bit(9));
      word_t ssip_src = (mvien & MVIEN_SSIE) ? mvip : img(CSR_MIP);
      r |= ssip_src & bit(1);
      if (!(img(CSR_MENVCFG) & ENVCFG_STCE)) r |= img(CSR_MIP) & bit(5);
      return r;
    }
    case CSR_HIP: return ((get_mip() & 0x1440) | (img(CSR_HVIP) & 4)) & mideleg;
    case CSR_HIE: return mie & mideleg & 0x1444;
    case CSR_HVIP: return img(CSR_HVIP) & ~0x3bbbULL;
    case CSR_HVIEN: return img(CSR_HVIEN) & ~0x3fffULL;
    case CSR_HIDELEG: return get_hideleg();
    case CSR_HEDELEG: return img(CSR_HEDELEG) & 0xcb1ff;
    case CSR_HGEIE: case CSR_HGEIP: return img(csrid) & 0x3e;
    case CSR_HENVCFG:
      return img(CSR_HENVCFG) & (img(CSR_MENVCFG) | 0x37ffffffffffffffULL) &
             0xc8000003000000f0ULL;
    case CSR_SCOUNTOVF: {
      word_t r = img(CSR_SCOUNTOVF);
      if (cpu.mode == MODE_M) return r;
      r &= img(CSR_MCOUNTEREN);
      return v ? r & img(CSR_HCOUNTEREN) : r;
    }
    case CSR_SCONTEXT: return img(CSR_SCONTEXT) & 0xffffffffULL;
    case CSR_HCONTEXT: case CSR_MCONTEXT: return img(CSR_MCONTEXT) & 0x3fff;
    case CSR_MNEPC: return img(CSR_MNEPC) & ~1ULL;
    case CSR_MNSTATUS: return img(CSR_MNSTATUS) & 0x1888;
    case CSR_TDATA1: return trigger_word(1);
    case CSR_TDATA2: return trigger_word(2);
    case CSR_MIREG: return iprio_word(cpu.MIprios_rdata, img(CSR_MISELECT));
    case CSR_SIREG: return v ? 0 : iprio_word(cpu.SIprios_rdata, img(CSR_SISELECT));
    case CSR_VSIREG: return 0;
    case CSR_MTOPEI: return cpu.old_mtopei;
    case CSR_STOPEI: return v ? cpu.old_vstopei : cpu.old_stopei;
    case CSR_VSTOPEI: return cpu.old_vstopei;
    case CSR_MTOPI: return cpu.old_mtopi;
    case CSR_STOPI: return v ? cpu.old_vstopi : cpu.old_stopi;
    case CSR_VSTOPI: return cpu.old_vstopi;
    case CSR_MCYCLE: case CSR_CYCLE: return img(CSR_MCYCLE) + counter_base_count(0);
    case CSR_MINSTRET: case CSR_INSTRET:
      return img(CSR_MINSTRET) + counter_base_count(2);
    case CSR_TIME: return v ? get_htime() : get_mtime();
    default: break;
  }
  if (in(csrid, CSR_PMPADDR0, CSR_PMPADDR15))
    return prot_addr_read(CSR_PMPCFG0, CSR_PMPADDR0, csrid - CSR_PMPADDR0, "pmp");
  if (in(csrid, CSR_PMAADDR0, CSR_PMAADDR15))
    return prot_addr_read(CSR_PMACFG0, CSR_PMAADDR0, csrid - CSR_PMAADDR0, "pma");
  return img(csrid);
}

/* ---- mirrors ----------------------------------------------------------- */

void csr_prepare() {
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
  cpu.tdata1 = trigger_word(1);
}
