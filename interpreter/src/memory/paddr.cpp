// Guest physical memory: fixed-address mapping of guest RAM and the
// physical read and write paths.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#include "cpu/cpu.h"
#include "device/map.h"
#include "intr.h"
#include "isa-def.h"
#include "memory/mbmc.h"
#include "memory/paddr.h"
#include "memory/store_log.h"
#include "memory/store_queue.h"
#include "memory/strict_ref.h"
#include "utils.h"

uint64_t MEMORY_SIZE = CONFIG_MSIZE;
uint32_t PMEM_HARTID = 0;
uint8_t *golden_pmem = nullptr;

bool need_read_golden_mem = false;
uint64_t vec_read_golden_mem_addr = 0;
uint64_t vec_read_golden_mem_data = 0;

static uint8_t *pmem = nullptr;
static uint64_t pmem_mapped_size = 0;

uint8_t *get_pmem() { return pmem; }
uint8_t *guest_to_host(paddr_t paddr) { return pmem + paddr - CONFIG_MBASE; }
paddr_t host_to_guest(uint8_t *haddr) { return haddr - pmem + CONFIG_MBASE; }

void allocate_memory_with_mmap() {
  // The mapping must land exactly at its place; a range that is already
  // taken (another hart's RAM, a library) is refused, never replaced.
  void *want = (void *)(uintptr_t)(PMEMBASE + MEMORY_SIZE * PMEM_HARTID);
  void *got = mmap(want, MEMORY_SIZE, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (got != MAP_FAILED && got != want) {
    // Kernels without MAP_FIXED_NOREPLACE treat it as a hint.
    munmap(got, MEMORY_SIZE);
    errno = EEXIST;
    got = MAP_FAILED;
  }
  if (got == MAP_FAILED) {
    perror("mmap");
    vorel_assert(got != MAP_FAILED);
  }
  pmem = (uint8_t *)got;
  pmem_mapped_size = MEMORY_SIZE;
}

void set_pmem(bool pass_pmem_from_dut, uint8_t *p) {
  if (!pass_pmem_from_dut) {
    allocate_memory_with_mmap();
  } else {
    Log("Set pmem start to %p\n", (void *)p);
    pmem = p;
  }
}

void init_mem() {
  // A later initialisation starts again from fresh RAM: only the mapping
  // this library made is released before the new one is placed.
  if (pmem != nullptr && pmem_mapped_size != 0) {
    munmap(pmem, pmem_mapped_size);
    pmem = nullptr;
    pmem_mapped_size = 0;
  }
  set_pmem(false, nullptr);
  store_queue_reset();
}

word_t golden_pmem_read(paddr_t addr, int len) {
  if (golden_pmem == nullptr) {
    fflush(stdout);
    fprintf(stderr,
            "golden memory read at 0x%016lx needs a golden-memory base: "
            "cosim_put_gmaddr was not called\n",
            (unsigned long)addr);
    fflush(nullptr);
    _exit(1);
  }
  return host_read(golden_pmem + addr - CONFIG_MBASE, len);
}

void raise_read_access_fault(int type, vaddr_t vaddr) {
  int cause;
  if (type == MEM_TYPE_IFETCH || type == MEM_TYPE_IFETCH_READ)
    cause = EX_IAF;
  else if (cpu.amo || type == MEM_TYPE_WRITE || type == MEM_TYPE_WRITE_READ)
    cause = EX_SAF;
  else
    cause = EX_LAF;
  cpu.trapInfo.tval = vaddr;
  cpu.amo = false;
  longjmp_exception(cause);
}

static void raise_store_access_fault(vaddr_t vaddr) {
  cpu.trapInfo.tval = vaddr;
  cpu.amo = false;
  longjmp_exception(EX_SAF);
}

void isa_mmio_misalign_data_addr_check(paddr_t paddr, vaddr_t vaddr, int len, int type,
                                       bool is_cross_page) {
  if ((paddr & (len - 1)) != 0 || is_cross_page) {
    int cause = (type == MEM_TYPE_WRITE || cpu.amo) ? EX_SAM : EX_LAM;
    cpu.trapInfo.tval = vaddr;
    longjmp_exception(cause);
  }
}

bool check_paddr([[maybe_unused]] paddr_t addr, [[maybe_unused]] int len, [[maybe_unused]] int type,
                 int trap_type, [[maybe_unused]] int mode, vaddr_t vaddr) {
  // A build without the PMP or PMA check allows every access; the
  // registers stay readable and writable.
#ifdef CONFIG_RV_PMP_CHECK
  bool pmp_ok = isa_pmp_check_permission(addr, len, type, mode);
#else
  bool pmp_ok = true;
#endif
#ifdef CONFIG_RV_PMA_CHECK
  bool pma_ok = pmp_ok && isa_pma_check_permission(addr, len, type);
#else
  bool pma_ok = true;
#endif
  if (!(pmp_ok && pma_ok)) {
    if (trap_type == MEM_TYPE_WRITE) raise_store_access_fault(vaddr);
    if (!pmp_ok)
      Log("isa pmp check failed\n");
    else
      Log("isa pma check failed\n");
    raise_read_access_fault(trap_type, vaddr);
  }
#ifdef CONFIG_RV_MBMC
  // A page marked in the bitmap faults by the access type (not the trap
  // type); a store fault carries no log line.
  if (!isa_bmc_check_permission(addr, len, type, mode)) {
    if (type == MEM_TYPE_WRITE) raise_store_access_fault(vaddr);
    Log("isa mbmc check failed");
    raise_read_access_fault(type, vaddr);
  }
#endif
  return true;
}

bool paddr_read_plain(paddr_t addr, int len, word_t *data) {
#if defined(CONFIG_RV_PMP_CHECK) || defined(CONFIG_RV_PMA_CHECK) || defined(CONFIG_RV_MBMC)
  (void)addr;
  (void)len;
  (void)data;
  return false;  // check_paddr has work to do
#else
  // The steps of paddr_read that act besides the read itself: the guided
  // hardware-error step, the misalignment check under pbmt, the golden
  // side read and the trace line.
  if (cpu.guided_exec || cpu.pbmt != 0 || need_read_golden_mem || dynamic_config.debug_cosim ||
      !range_in_pmem(addr, len))
    return false;
  *data = host_read(guest_to_host(addr), len);
  return true;
#endif
}

word_t paddr_read(paddr_t addr, int len, int type, int trap_type, int mode, vaddr_t vaddr) {
#ifdef CONFIG_STRICT_REF
  strict_guided_hwe_check(vaddr);
#endif
  vorel_assert(type == MEM_TYPE_READ || type == MEM_TYPE_IFETCH_READ || type == MEM_TYPE_IFETCH ||
               type == MEM_TYPE_WRITE_READ);
  bool cross_page = (mode & CROSS_PAGE_LD_FLAG) != 0;
  int pmode = mode & MODE_ARG_MASK;
  if (cpu.pbmt) isa_mmio_misalign_data_addr_check(addr, vaddr, len, MEM_TYPE_READ, cross_page);
  check_paddr(addr, len, type, trap_type, pmode, vaddr);
  if (!in_pmem(addr)) {
    if (is_in_mmio(addr)) {
#ifdef CONFIG_STRICT_REF
      if (strict_device_refused()) raise_read_access_fault(trap_type, vaddr);
#endif
      isa_mmio_misalign_data_addr_check(addr, vaddr, len, MEM_TYPE_READ, cross_page);
      if (mmio_is_real_device(addr)) return mmio_read(addr, len);
      raise_read_access_fault(trap_type, vaddr);
    }
    if (dynamic_config.ignore_illegal_mem_access) return 0;
    raise_read_access_fault(trap_type, vaddr);
  }
  // A read that starts in RAM but runs past its end faults like an address
  // outside RAM instead of reading beyond the mapping.
  if (!range_in_pmem(addr, len)) raise_read_access_fault(trap_type, vaddr);
  if (need_read_golden_mem) {
    need_read_golden_mem = false;
    vec_read_golden_mem_addr = addr;
    vec_read_golden_mem_data = golden_pmem_read(addr, len);
  }
  word_t data = host_read(guest_to_host(addr), len);
  if (dynamic_config.debug_cosim)
    fprintf(stderr,
            "[VOREL] paddr read addr:0x%016lx, data: %016lx, len:%d, "
            "type:%d, mode:%d\n",
            (unsigned long)addr, (unsigned long)data, len, type, pmode);
  return data;
}

void paddr_write(paddr_t addr, int len, word_t data, int mode, vaddr_t vaddr) {
#ifdef CONFIG_STRICT_REF
  strict_guided_hwe_check(vaddr);
#endif
  bool cross_page = (mode & CROSS_PAGE_ST_FLAG) != 0;
  int pmode = mode & MODE_ARG_MASK;
  if (cpu.pbmt) isa_mmio_misalign_data_addr_check(addr, vaddr, len, MEM_TYPE_WRITE, cross_page);
  check_paddr(addr, len, MEM_TYPE_WRITE, MEM_TYPE_WRITE, pmode, vaddr);
  if (!in_pmem(addr)) {
    if (is_in_mmio(addr)) {
#ifdef CONFIG_STRICT_REF
      if (strict_device_refused()) raise_store_access_fault(vaddr);
#endif
      isa_mmio_misalign_data_addr_check(addr, vaddr, len, MEM_TYPE_WRITE, cross_page);
      if (mmio_is_real_device(addr)) {
        mmio_write(addr, len, data);
        return;
      }
      raise_store_access_fault(vaddr);
    }
    if (dynamic_config.ignore_illegal_mem_access) return;
    printf(
        "ERROR: invalid mem write to paddr 0x%016lx, VOREL raise access "
        "exception\n",
        (unsigned long)addr);
    raise_store_access_fault(vaddr);
  }
  if (!range_in_pmem(addr, len)) raise_store_access_fault(vaddr);
#ifdef CONFIG_STORE_LOG
  pmem_record_store_range(addr, len);
#endif
  if (dynamic_config.debug_cosim)
    fprintf(stderr,
            "[VOREL] paddr write addr:0x%016lx, data:%016lx, len:%d, "
            "mode:%d\n",
            (unsigned long)addr, (unsigned long)data, len, pmode);
  store_commit_queue_push(addr, data, len, cross_page);
  switch (len) {
    case 1:
    case 2:
    case 4:
    case 8: host_write(guest_to_host(addr), len, data); break;
    case 3:
    case 5:
    case 6:
    case 7:
      vorel_assert(cross_page);
      host_write(guest_to_host(addr), len, data);
      break;
    default: vorel_assert(0);
  }
}

void dump_pmem(const char *file) {
  if (file == nullptr) {
    printf("No memory dump file is specified, memory dump skipped.\n");
    return;
  }
  FILE *fp = fopen(file, "wb");
  if (fp == nullptr) {
    printf("Cannot open file %s, memory dump skipped.\n", file);
    return;
  }
  fwrite(pmem, 1, MEMORY_SIZE, fp);
  fclose(fp);
}
