// Guest physical memory: the fixed-address host mapping of guest RAM, the
// physical read and write paths with their checks and faults, and the read
// side of golden memory.
#ifndef VOREL_PADDR_H
#define VOREL_PADDR_H

#include <cstring>

#include "common.h"

// Access types.
enum {
  MEM_TYPE_IFETCH = 0,
  MEM_TYPE_READ = 1,
  MEM_TYPE_WRITE = 2,
  MEM_TYPE_IFETCH_READ = 3,
  MEM_TYPE_WRITE_READ = 4,
};

// Bit of the mode argument marking one part of a page-crossing access.
#define CROSS_PAGE_LD_FLAG (1 << 12)
#define CROSS_PAGE_ST_FLAG (1 << 12)
#define MODE_ARG_MASK 0xff

extern uint64_t MEMORY_SIZE;
extern uint32_t PMEM_HARTID;
extern uint8_t *golden_pmem;

// Vector-load golden record.
extern bool need_read_golden_mem;
extern uint64_t vec_read_golden_mem_addr;
extern uint64_t vec_read_golden_mem_data;

static inline bool in_pmem(paddr_t addr) {
  return addr >= CONFIG_MBASE && addr - CONFIG_MBASE < MEMORY_SIZE;
}
// True when [addr, addr + len) lies inside guest RAM (len may be 0).
static inline bool range_in_pmem(paddr_t addr, uint64_t len) {
  return addr >= CONFIG_MBASE && addr - CONFIG_MBASE <= MEMORY_SIZE &&
         len <= MEMORY_SIZE - (addr - CONFIG_MBASE);
}

void allocate_memory_with_mmap();
void init_mem();
uint8_t *get_pmem();
void set_pmem(bool pass_pmem_from_dut, uint8_t *pmem);
uint8_t *guest_to_host(paddr_t paddr);
paddr_t host_to_guest(uint8_t *haddr);

word_t paddr_read(paddr_t addr, int len, int type, int trap_type, int mode, vaddr_t vaddr);
void paddr_write(paddr_t addr, int len, word_t data, int mode, vaddr_t vaddr);
// When paddr_read(addr, len, ...) would be nothing but the read of
// [addr, addr + len) in guest RAM (no check, fault, trace or side record can
// come of it in this build and state), reads those bytes into *data and
// answers true; otherwise reads nothing and answers false.
bool paddr_read_plain(paddr_t addr, int len, word_t *data);
bool check_paddr(paddr_t addr, int len, int type, int trap_type, int mode, vaddr_t vaddr);
// Raises the access fault of a failed read-side access (1, 5 or 7).
[[noreturn]] void raise_read_access_fault(int type, vaddr_t vaddr);
void isa_mmio_misalign_data_addr_check(paddr_t paddr, vaddr_t vaddr, int len, int type,
                                       bool is_cross_page);

// Reads len (1, 2, 4 or 8) bytes of golden memory at guest physical addr.
// Stops the process with one clear line when no golden-memory base was
// passed through cosim_put_gmaddr.
word_t golden_pmem_read(paddr_t addr, int len);

void dump_pmem(const char *file);

// PMP and PMA checks (src/isa/riscv64/system).
bool isa_pmp_check_permission(paddr_t addr, int len, int type, int mode);
bool isa_pma_check_permission(paddr_t addr, int len, int type);

// Host accesses of 1 to 8 bytes, little-endian; guest addresses need not be
// aligned, so the bytes are moved with memcpy (one host access for 1, 2, 4
// and 8 bytes).
static inline word_t host_read(const void *addr, int len) {
  switch (len) {
    case 1: {
      uint8_t v;
      memcpy(&v, addr, 1);
      return v;
    }
    case 2: {
      uint16_t v;
      memcpy(&v, addr, 2);
      return v;
    }
    case 4: {
      uint32_t v;
      memcpy(&v, addr, 4);
      return v;
    }
    case 8: {
      uint64_t v;
      memcpy(&v, addr, 8);
      return v;
    }
  }
  word_t v = 0;
  for (int i = len - 1; i >= 0; i--) v = (v << 8) | ((const uint8_t *)addr)[i];
  return v;
}

static inline void host_write(void *addr, int len, word_t data) {
  switch (len) {
    case 1: {
      uint8_t v = data;
      memcpy(addr, &v, 1);
      return;
    }
    case 2: {
      uint16_t v = data;
      memcpy(addr, &v, 2);
      return;
    }
    case 4: {
      uint32_t v = data;
      memcpy(addr, &v, 4);
      return;
    }
    case 8: memcpy(addr, &data, 8); return;
  }
  for (int i = 0; i < len; i++) ((uint8_t *)addr)[i] = data >> (8 * i);
}

#endif
