// The virtual access path: pointer masking, the translation decision,
// page-crossing splits, translation and the physical accesses; and the
// host TLB flush.
#include <cstdio>

#include "cpu/cpu.h"
#include "isa-def.h"
#include "memory/paddr.h"
#include "memory/vaddr.h"
#include "mmu.h"
#include "utils.h"

HostTLBEntry hosttlb[3 * HOSTTLB_SIZE];

namespace {

constexpr word_t kPage = 4096;

bool crosses_page(vaddr_t addr, int len) { return (addr % kPage) + (word_t)len > kPage; }

int mode_arg() { return (int)cpu.mode; }

// Translates the page of vaddr for an access of `type`; false when the
// translation failed without raising.
bool translate(vaddr_t vaddr, int len, int type, paddr_t *pa) {
  paddr_t base = isa_mmu_translate(vaddr, len, type);
  if (base & 0xfff) return false;
  *pa = base | (vaddr & 0xfff);
  return true;
}

void trace_read(vaddr_t vaddr, paddr_t paddr, word_t data) {
  if (dynamic_config.debug_cosim)
    fprintf(stderr, "[VOREL] mmu_read: vaddr 0x%lx, paddr 0x%lx, rdata 0x%lx\n",
            (unsigned long)vaddr, (unsigned long)paddr, (unsigned long)data);
}

// Fetch of len bytes inside one page through translation. With golden
// memory, fetched bits inside guest RAM come from it, without PMP or PMA
// checks; otherwise (and outside RAM, where no golden copy exists) the
// physical path answers with its checks.
word_t translated_fetch(vaddr_t vaddr, int len) {
  paddr_t pa;
  if (!translate(vaddr, len, MEM_TYPE_IFETCH, &pa)) return 0;
  word_t data;
#ifdef CONFIG_MULTICORE_DIFF
  if (range_in_pmem(pa, len))
    data = golden_pmem_read(pa, len);
  else
#endif
    data = paddr_read(pa, len, MEM_TYPE_IFETCH, MEM_TYPE_IFETCH, mode_arg(), vaddr);
  trace_read(vaddr, pa, data);
  return data;
}

word_t word_bytes(word_t data, int n) { return n >= 8 ? data : data & ((1ULL << (8 * n)) - 1); }

}  // namespace

word_t vaddr_ifetch(vaddr_t addr, int len) {
  // Fetches never apply pointer masking. The common case, an untranslated
  // fetch from guest RAM that nothing else can come of, reads the bytes
  // directly; every other fetch takes the full path below.
  word_t data;
  if (ifetch_is_direct() && paddr_read_plain(addr, len, &data)) return data;
  vaddr_t vaddr = get_effective_address(addr, MEM_TYPE_IFETCH);
  if (isa_mmu_check(vaddr, len, MEM_TYPE_IFETCH) != MMU_TRANSLATE)
    return paddr_read(vaddr, len, MEM_TYPE_IFETCH, MEM_TYPE_IFETCH, mode_arg(), vaddr);
  if (!crosses_page(vaddr, len)) return translated_fetch(vaddr, len);
  // Each page of a fetch that crosses one is translated on its own.
  int k = (int)(kPage - vaddr % kPage);
  word_t lo = translated_fetch(vaddr, k);
  word_t hi = translated_fetch(vaddr + k, len - k);
  return word_bytes(lo, k) | (hi << (8 * k));
}

word_t vaddr_read(Decode *s, vaddr_t addr, int len, int mmu_mode) {
  if (s != nullptr) rvh_hlvx_check(s, MEM_TYPE_READ);
  addr = get_effective_address(addr, MEM_TYPE_READ);
  isa_misalign_data_addr_check(addr, len, MEM_TYPE_READ);
  if (mmu_mode != MMU_DIRECT) mmu_mode = isa_mmu_check(addr, len, MEM_TYPE_READ);
  bool tr = mmu_mode == MMU_TRANSLATE;
  if (!crosses_page(addr, len)) {
    if (!tr) return paddr_read(addr, len, MEM_TYPE_READ, MEM_TYPE_READ, mode_arg(), addr);
    paddr_t pa;
    if (!translate(addr, len, MEM_TYPE_READ, &pa)) return 0;
    word_t data = paddr_read(pa, len, MEM_TYPE_READ, MEM_TYPE_READ, mode_arg(), addr);
    trace_read(addr, pa, data);
    return data;
  }
  // Across a page: byte by byte, lowest address first.
  word_t data = 0;
  for (int i = 0; i < len; i++) {
    vaddr_t a = addr + i;
    paddr_t pa = a;
    if (tr && !translate(a, 1, MEM_TYPE_READ, &pa)) return 0;
    word_t b = paddr_read(pa, 1, MEM_TYPE_READ, MEM_TYPE_READ, mode_arg() | CROSS_PAGE_LD_FLAG, a);
    data |= (b & 0xff) << (8 * i);
  }
  if (tr) trace_read(addr, addr, data);
  return data;
}

void vaddr_write(Decode *, vaddr_t addr, int len, word_t data, int mmu_mode) {
  addr = get_effective_address(addr, MEM_TYPE_WRITE);
  isa_misalign_data_addr_check(addr, len, MEM_TYPE_WRITE);
  if (mmu_mode != MMU_DIRECT) mmu_mode = isa_mmu_check(addr, len, MEM_TYPE_WRITE);
  bool tr = mmu_mode == MMU_TRANSLATE;
  int mode = mode_arg();
  if (!crosses_page(addr, len)) {
    paddr_t pa = addr;
    if (tr) {
      if (!translate(addr, len, MEM_TYPE_WRITE, &pa)) return;
      if (dynamic_config.debug_cosim)
        fprintf(stderr,
                "[VOREL] mmu_write: vaddr 0x%lx, paddr 0x%lx, len %d, data "
                "0x%lx\n",
                (unsigned long)addr, (unsigned long)pa, len, (unsigned long)data);
    }
    paddr_write(pa, len, data, mode, addr);
    return;
  }
  int k = (int)(kPage - addr % kPage);
  vaddr_t next = addr + k;
  word_t lo = word_bytes(data, k);
  word_t hi = data >> (8 * k);
  if (!tr) {
    paddr_write(addr, k, lo, mode | CROSS_PAGE_ST_FLAG, addr);
    paddr_write(next, len - k, hi, mode | CROSS_PAGE_ST_FLAG, next);
    return;
  }
  // Both pages are translated and checked before either part is written.
  paddr_t pa[2];
  const vaddr_t part_addr[2] = {addr, next};
  const int part_len[2] = {k, len - k};
  for (int p = 0; p < 2; p++) {
    if (!translate(part_addr[p], part_len[p], MEM_TYPE_WRITE, &pa[p])) return;
    if (cpu.pbmt)
      isa_mmio_misalign_data_addr_check(pa[p], part_addr[p], part_len[p], MEM_TYPE_WRITE, true);
    check_paddr(pa[p], part_len[p], MEM_TYPE_WRITE, MEM_TYPE_WRITE, mode, part_addr[p]);
  }
  paddr_write(pa[0], k, lo, mode | CROSS_PAGE_ST_FLAG, addr);
  paddr_write(pa[1], len - k, hi, mode | CROSS_PAGE_ST_FLAG, next);
}

word_t vaddr_read_safe(vaddr_t addr, int len) {
  if (isa_mmu_check(addr, len, MEM_TYPE_READ) == MMU_TRANSLATE) {
    paddr_t pa;
    if (!translate(addr, len, MEM_TYPE_READ, &pa)) return 0;
    return paddr_read(pa, len, MEM_TYPE_READ, MEM_TYPE_READ, mode_arg(), addr);
  }
  return paddr_read(addr, len, MEM_TYPE_READ, MEM_TYPE_READ, mode_arg(), addr);
}

/* ---- host TLB ----------------------------------------------------------- */

void hosttlb_init() { hosttlb_flush(0); }

void hosttlb_flush(vaddr_t vaddr) {
  const HostTLBEntry invalid{-1, ~(word_t)0};
  if (vaddr == 0) {
    for (auto &e : hosttlb) e = invalid;
    return;
  }
  word_t gvpn = vaddr >> 12;
  int idx = (int)(gvpn % HOSTTLB_SIZE);
  for (int t = 0; t < 3; t++) {
    HostTLBEntry &e = hosttlb[t * HOSTTLB_SIZE + idx];
    if (e.gvpn == gvpn) e = invalid;
  }
}

void mmu_tlb_flush(vaddr_t vaddr) {
  hosttlb_flush(vaddr);
  if (vaddr == 0) set_sys_state_flag(SYS_STATE_FLUSH_TCACHE);
}
