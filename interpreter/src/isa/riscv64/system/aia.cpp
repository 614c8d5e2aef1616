// Major-interrupt priorities and the top-interrupt registers.
#include "aia.h"

#include <initializer_list>

#include "csr_ops.h"

// Positions in this table form an order, and each entry is an interrupt number that doubles as a
// bit index into the gather words. get_prio_idx_in_group maps a number back to its position, and
// high_iprio breaks ties in favour of the lower position.
const uint8_t interrupt_default_prio[IPRIO_NUM] = {
    63, 31, 62, 61, 30, 60, 47, 23, 46, 45, 22, 44, 43, 21, 42, 41, 20, 40, 59, 29, 58,
    57, 28, 56, 11, 3,  7,  9,  1,  5,  12, 10, 2,  6,  13, 14, 15, 55, 27, 54, 53, 26,
    52, 39, 19, 38, 37, 18, 36, 35, 17, 34, 33, 16, 32, 51, 25, 50, 49, 24, 48};

// File-static storage behind the cpu pointers. The _rdata copies keep only the bytes of enabled
// interrupts, and they are what the mireg and sireg reads return.
static IpriosModule mi_prios, mi_prios_rdata, si_prios, si_prios_rdata, vsi_prios;
static IpriosSort mi_sort, si_sort, vsi_sort;

// Must run before any update_* call, because those dereference the cpu pointers set here. It also
// zeroes every priority byte and every sort entry.
void init_iprio() {
  cpu.external_interrupt_select = false;
  mi_prios = mi_prios_rdata = si_prios = si_prios_rdata = vsi_prios = {};
  mi_sort = si_sort = vsi_sort = {};
  cpu.MIprios = &mi_prios;
  cpu.MIprios_rdata = &mi_prios_rdata;
  cpu.SIprios = &si_prios;
  cpu.SIprios_rdata = &si_prios_rdata;
  cpu.VSIprios = &vsi_prios;
  cpu.MIpriosSort = &mi_sort;
  cpu.SIpriosSort = &si_sort;
  cpu.VSIpriosSort = &vsi_sort;
}

static inline word_t img(uint32_t csr) { return csr_array[csr]; }
static inline bool has(word_t w, int n) { return (w >> n) & 1; }

// Eight one-byte priorities are packed into each 64-bit word, low byte first; for irq 11 that is
// word 1, shift 24.
static uint8_t prio_byte(const IpriosModule *m, int irq) {
  return (uint8_t)(m->iprios[irq / 8] >> (8 * (irq % 8)));
}

// Zeroes the listed priority bytes, so those interrupts always read a priority of zero whatever
// was written.
static void clear_bytes(IpriosModule *m, std::initializer_list<int> irqs) {
  for (int irq : irqs) m->iprios[irq / 8] &= ~(0xffULL << (8 * (irq % 8)));
}

void clear_miprios_ro() { clear_bytes(cpu.MIprios, {0, 4, 8, 11}); }
void clear_siprios_ro() { clear_bytes(cpu.SIprios, {0, 4, 8, 9}); }

// Copy of `src` keeping only the bytes whose interrupt is enabled.
static void masked_copy(IpriosModule *dst, const IpriosModule *src, word_t enable) {
  // Disabled bytes are cleared and enabled bytes are ORed in. The result equals the source only
  // where dst started at zero, which is why both callers reset the _rdata copy first.
  for (int irq = 0; irq < 64; irq++) {
    word_t m = 0xffULL << (8 * (irq % 8));
    if (has(enable, irq))
      dst->iprios[irq / 8] |= src->iprios[irq / 8] & m;
    else
      dst->iprios[irq / 8] &= ~m;
  }
}

// Read-only bytes are cleared in the writable copy first, then the readable view is rebuilt from
// the enables in mie.
void update_miprios() {
  clear_miprios_ro();
  *cpu.MIprios_rdata = {};
  masked_copy(cpu.MIprios_rdata, cpu.MIprios, img(CSR_MIE));
}

static const word_t kHi = ~0x1fffULL;         // bits 13 to 63
static const word_t kSBits = 0x202ULL | kHi;  // bits 1, 9, 13 to 63

// Supervisor-level enables: delegated machine enables and the virtual
// enables of the sie slot.
static word_t s_enable_virtual() { return img(CSR_SIE) & img(CSR_MVIEN) & ~img(CSR_MIDELEG); }

void update_siprios() {
  clear_siprios_ro();
  word_t mie_d = img(CSR_MIE) & img(CSR_MIDELEG);
  word_t virt = s_enable_virtual();
  // Same composition as the non-virtual sie read in csr_read: bits 1, 5 and 9 come from delegated
  // mie, bits 1 and 9 also from the virtual enables, and bits 13 and up from either.
  word_t enable = (mie_d & 0x222) | (virt & 0x202) | ((mie_d | virt) & kHi);
  *cpu.SIprios_rdata = {};
  masked_copy(cpu.SIprios_rdata, cpu.SIprios, enable);
}

// Linear search that returns -1 when irq is not in the table; high_iprio then treats that as a
// position before every candidate.
int get_prio_idx_in_group(int irq) {
  for (int i = 0; i < IPRIO_NUM; i++)
    if (interrupt_default_prio[i] == irq) return i;
  return -1;
}

// idx is a table position, not an interrupt number.
bool intr_enable(uint64_t topi_gather, int idx) {
  return has(topi_gather, interrupt_default_prio[idx]);
}

// Rebuilds one entry per table position from scratch, so entries for interrupts absent from
// topi_gather stay all-zero and disabled. The xei entry takes its priority from the low 11 bits of
// xtopei instead of the priority bytes, and greaterThan255 records values the uint8_t field cannot
// hold (300 is stored as 44 with the flag set).
void set_iprios_sort(uint64_t topi_gather, IpriosSort *sort, const IpriosModule *iprios, int xei,
                     uint64_t xtopei) {
  for (int i = 0; i < IPRIO_NUM; i++) {
    IpriosEnable &e = sort->ipriosEnable[i];
    e = {};
    if (!intr_enable(topi_gather, i)) continue;
    int n = interrupt_default_prio[i];
    e.enable = true;
    if (n == xei) {
      word_t p = xtopei & 0x7ff;
      e.priority = (uint8_t)p;
      e.greaterThan255 = p >= 256;
      // For xei, isZero follows the external_interrupt_select flag rather than the priority value.
      e.isZero = !cpu.external_interrupt_select;
    } else {
      e.priority = prio_byte(iprios, n);
      e.isZero = e.priority == 0;
      e.greaterThan255 = false;
    }
  }
}

// Scans in table order, keeping the best enabled entry, and x (the position of xei) settles zero
// against nonzero. A zero entry beats a nonzero best only when it sits at or before x, and a
// nonzero entry beats a zero best only when x is before that best. Between two nonzero entries the
// smaller priority wins, and an over-255 value loses to any in range. Equal priorities, and two
// zero entries, keep the earlier position.
int high_iprio(const IpriosSort *sort, int xei) {
  const int x = get_prio_idx_in_group(xei);
  const IpriosEnable *s = sort->ipriosEnable;
  // Starting at 0 lets position 0 win without a comparison, while a disabled start is replaced by
  // the first enabled candidate; if nothing is enabled, 0 is returned.
  int best = 0;
  for (int c = 1; c < IPRIO_NUM; c++) {
    const IpriosEnable &cand = s[c], &b = s[best];
    if (!cand.enable) continue;
    bool take = false;
    if (!b.enable) {
      take = true;
    } else if (!cand.isZero && b.isZero) {
      take = x < best;
    } else if (cand.isZero && !b.isZero) {
      take = c <= x;
    } else if (!cand.isZero && !b.isZero) {
      if (b.greaterThan255 && !cand.greaterThan255)
        take = true;
      else if (!b.greaterThan255 && !cand.greaterThan255)
        take = cand.priority < b.priority;
    }
    if (take) best = c;
  }
  return best;
}

// Rewrites only the identity field (bits 16 to 27) and the priority field (bits 0 to 7), keeping
// the other bits of the stored word.
static void store_topi(uint32_t csr, int iid, word_t iprio) {
  word_t &t = csr_array[csr];
  t = (t & ~((0xfffULL << 16) | 0xffULL)) | ((word_t)iid << 16) | (iprio & 0xff);
}

// Shared tail of mtopi and stopi.
static void update_xtopi(uint32_t csr, word_t gather, IpriosSort *sort, const IpriosModule *prios,
                         int xei, uint64_t xtopei) {
  // The sort table is refreshed even when gather is empty, so it never keeps stale entries.
  set_iprios_sort(gather, sort, prios, xei, xtopei);
  if (gather == 0) {
    csr_array[csr] = 0;
    return;
  }
  int w = high_iprio(sort, xei);
  int m = get_prio_idx_in_group(xei);
  const IpriosEnable &e = sort->ipriosEnable[w];
  // Starts from the priority byte already stored. That byte is kept when the winner is xei with
  // isZero set, or when a nonzero entry has priority 0.
  word_t iprio = csr_array[csr] & 0xff;
  // A zero winner placed after xei's position reports 255, and one placed before reports 0; for
  // example, m = 24 and w = 30 gives 255.
  if (e.greaterThan255)
    iprio = 255;
  else if (e.isZero && w > m)
    iprio = 255;
  else if (e.isZero && w < m)
    iprio = 0;
  else if (!e.isZero && e.priority != 0)
    iprio = e.priority;
  store_topi(csr, interrupt_default_prio[w], iprio);
}

void update_mtopi() {
  update_miprios();
  // Only undelegated, enabled, pending interrupts compete, and the rdata priorities are used so
  // disabled bytes read zero.
  word_t gather = get_mip() & ~img(CSR_MIDELEG) & img(CSR_MIE);
  update_xtopi(CSR_MTOPI, gather, cpu.MIpriosSort, cpu.MIprios_rdata, 11, cpu.fromaia.mtopei);
}

void update_stopi() {
  update_siprios();
  word_t mideleg = img(CSR_MIDELEG), mvien = img(CSR_MVIEN);
  // The pending set is the delegated mip bits plus, for undelegated bits in kSBits, the mvip bits
  // that mvien turns on.
  word_t pending = (get_mip() & mideleg) | (img(CSR_MVIP) & mvien & ~mideleg & kSBits);
  word_t enable = (img(CSR_MIE) & mideleg & (0x1666ULL | kHi)) | (s_enable_virtual() & kSBits);
  // Bits that hideleg delegates onward are removed, leaving them to vstopi.
  word_t gather = pending & enable & ~get_hideleg();
  update_xtopi(CSR_STOPI, gather, cpu.SIpriosSort, cpu.SIprios_rdata, 9, cpu.fromaia.stopei);
}

// Every enabled entry is marked zero-priority, so high_iprio picks the earliest table position
// among them.
void set_viprios_sort(uint64_t topi_gather) {
  for (int i = 0; i < IPRIO_NUM; i++) {
    IpriosEnable &e = cpu.VSIpriosSort->ipriosEnable[i];
    e = {};
    if (!intr_enable(topi_gather, i)) continue;
    e.enable = true;
    e.isZero = true;
  }
}

void update_vstopi() {
  // Uses csr_read so that vsip and vsie carry csr_read's hideleg and hvien composition, already
  // shifted down to their low positions.
  const word_t p = csr_read(CSR_VSIP), e = csr_read(CSR_VSIE);
  const word_t hvictl = img(CSR_HVICTL);
  const word_t h_iprio = hvictl & 0xff, h_iid = (hvictl >> 16) & 0xfff;
  const bool ipriom = has(hvictl, 8), dpr = has(hvictl, 9), vti = has(hvictl, 30);
  const word_t vgein = (img(CSR_HSTATUS) >> 12) & 0x3f;
  // Table position of interrupt 10, which splits default-order candidates into priority 0
  // (earlier) and 255 (later).
  const int t = get_prio_idx_in_group(10);

  // External candidate.
  enum { NONE, FILE_EXT, HVICTL_EXT, DEFAULT_EXT } ext = NONE;
  word_t f = 0;
  // An external candidate exists only when bit 9 is both pending and enabled. The guest file form
  // applies when vgein selects a file and vstopei is nonzero. The hvictl form needs vgein 0, iid 9
  // and a nonzero priority. Otherwise the default form is used.
  if (has(p & e, 9)) {
    word_t vstopei = cpu.fromaia.vstopei;
    if (vgein != 0 && vstopei != 0) {
      ext = FILE_EXT;
      // Identity field of vstopei; f_iprio clamps it to a byte, so 300 becomes 255.
      f = (vstopei >> 16) & 0x7ff;
    } else if (vgein == 0 && h_iid == 9 && h_iprio != 0) {
      ext = HVICTL_EXT;
    } else {
      ext = DEFAULT_EXT;
    }
  }
  const word_t f_iprio = f >= 256 ? 255 : f;

  // Other candidate.
  bool other = false;
  int o_iid = 0, o_pos = 0;
  word_t o_iprio = 0;
  // Without vti, the other candidate is the earliest remaining pending-and-enabled interrupt in
  // table order. With vti, it is hvictl itself, unless hvictl names iid 9.
  if (!vti) {
    word_t rest = p & e & ~(1ULL << 9);
    if (rest != 0) {
      set_viprios_sort(rest);
      o_pos = high_iprio(cpu.VSIpriosSort, 10);
      o_iid = interrupt_default_prio[o_pos];
      o_iprio = o_pos < t ? 0 : 255;
      other = true;
    }
  } else if (h_iid != 9) {
    other = true;
    o_iid = (int)h_iid;
    // A zero hvictl priority becomes 255 when dpr is set and 0 otherwise.
    o_iprio = h_iprio != 0 ? h_iprio : (dpr ? 255 : 0);
  }

  word_t iid = 0, iprio = 0;
  if (ext == NONE && !other) {
    csr_array[CSR_VSTOPI] = 0;
    return;
  } else if (!other) {
    iid = 9;
    iprio = ext == FILE_EXT ? f_iprio : ext == HVICTL_EXT ? h_iprio : 255;
  } else if (ext == NONE) {
    iid = (word_t)o_iid;
    iprio = o_iprio;
  } else if (!vti) {
    // Without vti the external competes by default order: the other candidate wins only from a
    // position before interrupt 10, and then reports priority 0.
    if (o_pos < t) {
      iid = (word_t)o_iid;
      iprio = 0;
    } else {
      iid = 9;
      iprio = ext == FILE_EXT ? f_iprio : ext == HVICTL_EXT ? h_iprio : 255;
    }
  } else if (ext == FILE_EXT || ext == HVICTL_EXT) {
    // An hvictl external needs iid 9, which leaves no hvictl candidate;
    // so only the interrupt file meets the hvictl candidate here.
    if (h_iprio != 0) {
      // The lower value wins, and on equal values dpr gives the win to the interrupt file; for
      // example, f = 5 and h_iprio = 7 gives iid 9 with priority 5.
      if (f < h_iprio || (f == h_iprio && dpr)) {
        iid = 9;
        iprio = f;
      } else {
        iid = h_iid;
        iprio = h_iprio;
      }
    } else if (dpr) {
      iid = 9;
      iprio = f_iprio;
    } else {
      iid = h_iid;
      iprio = 0;
    }
  } else {  // default external against the hvictl candidate
    // The reported priority is always the hvictl candidate's, whichever iid is chosen.
    iid = (dpr || h_iprio != 0) ? h_iid : 9;
    iprio = o_iprio;
  }
  // With ipriom clear, every result that reaches here reports priority 1.
  if (!ipriom) iprio = 1;
  store_topi(CSR_VSTOPI, (int)iid, iprio);
}

void isa_update_mtopi() { update_mtopi(); }
void isa_update_stopi() { update_stopi(); }
void isa_update_vstopi() { update_vstopi(); }

// True when the identity field is zero, meaning no interrupt is reported.
bool no_mtopi() { return ((img(CSR_MTOPI) >> 16) & 0xfff) == 0; }
bool no_stopi() { return ((img(CSR_STOPI) >> 16) & 0xfff) == 0; }
bool no_vstopi() { return ((img(CSR_VSTOPI) >> 16) & 0xfff) == 0; }
