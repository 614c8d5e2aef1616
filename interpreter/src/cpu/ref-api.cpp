// The REF API of the interpreter. Every export runs on the caller's thread;
// no exception or unwinding ever leaves one.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cosim/cosim_api.h"
#include "cpu/cpu.h"
#include "csr.h"
#include "device/map.h"
#include "intr.h"
#include "isa.h"
#include "memory/paddr.h"
#include "memory/store_log.h"
#include "memory/store_queue.h"
#include "memory/vec_golden.h"
#include "utils.h"

// Vector-load comparison state. cosim_update_vec_load_pmem reads the three queues up to
// vec_load_cosim_info_queue_cnt entries.
int vec_laod_mul = 0;
VectorReg vec_dual_cosim_reg[8] = {};
uint64_t vec_load_cosim_addr_queue[VEC_LOAD_COSIM_QUEUE_SIZE] = {};
uint64_t vec_load_cosim_data_queue[VEC_LOAD_COSIM_QUEUE_SIZE] = {};
int vec_load_cosim_len_queue[VEC_LOAD_COSIM_QUEUE_SIZE] = {};
int vec_load_cosim_info_queue_cnt = 0;

// Runs the body of an export; anything that would escape is an internal
// error that ends the process through the fatal path.
template <class F>
static auto guarded(F &&body) -> decltype(body()) {
  // The return type follows the body, so both value-returning and void exports can use this
  // wrapper. Both catch clauses end in panic, so no exception reaches the caller.
  try {
    return body();
  } catch (const std::exception &e) {
    panic("internal error: %s", e.what());
  } catch (...) {
    panic("internal error: unexpected unwind out of the REF API");
  }
}

// Guest RAM range check of the bulk copies: a range outside RAM is refused
// with one line and nothing is copied.
static bool copy_range_ok(const char *who, uint64_t addr, uint64_t n) {
  // Guest RAM is created by init_mem in cosim_init, so a copy requested before that is refused.
  if (get_pmem() == nullptr) {
    fprintf(stderr,
            "%s: guest RAM does not exist before cosim_init; nothing "
            "copied\n",
            who);
    return false;
  }
  if (!range_in_pmem(addr, n)) {
    fprintf(stderr,
            "%s: range [0x%016lx, +0x%lx) is outside guest RAM [0x%016lx, "
            "0x%016lx); nothing copied\n",
            who, (unsigned long)addr, (unsigned long)n, (unsigned long)CONFIG_MBASE,
            (unsigned long)(CONFIG_MBASE + MEMORY_SIZE));
    return false;
  }
  return true;
}

// Order matters: the per-hart log opens first, then RAM, then the ISA state. Debug tracing starts
// off and is turned on only by cosim_enable_debug.
void cosim_init() {
  guarded([] {
#ifdef CONFIG_SHARE_OUTPUT_LOG_TO_FILE
    char name[64];
    // One log file per hart, named by PMEM_HARTID, so harts sharing a process do not write into
    // the same file.
    snprintf(name, sizeof name, "vorel-hart-%d.log", (int)PMEM_HARTID);
    init_log(name, false, false);
#endif
    init_mem();
    init_isa();
    dynamic_config.debug_cosim = false;
  });
}

// Copies n bytes through the C library's memcpy. With a size known while
// compiling, the compiler expands a copy of this length inline as a string
// move instruction, whose start-up alone costs more on many x86 cores than
// the library's vector copy of the whole block; the host asks for the block
// after every record, so the copy is hidden behind an opaque size.
static inline void block_copy(void *dst, const void *src, size_t n) {
#if defined(__GNUC__)
  // The empty asm claims to modify n in a register, so the compiler can no longer treat the size
  // as a constant.
  __asm__("" : "+r"(n));
#endif
  memcpy(dst, src, n);
}

// The register block. With the vector form it is the first 175 words of
// the hart record as they stand; without it, the first 100 words followed by
// fcsr, tselect, tdata1 and tinfo (832 bytes, no vector state).
#ifdef CONFIG_REGCPY_VECTOR
static void regblock_to_hart(const void *dut) { block_copy(&cpu, dut, REG_BLOCK_BYTES); }
static void regblock_from_hart(void *dut) { block_copy(dut, &cpu, REG_BLOCK_BYTES); }
#else
// The head is every byte of the hart record before vr. The tail is the run from fcsr up to amo.
// Together they must give the host's 832-byte block, or the build fails.
static constexpr size_t kRegBlockHead = offsetof(riscv64_CPU_state, vr);
static constexpr size_t kRegBlockTail =
    offsetof(riscv64_CPU_state, amo) - offsetof(riscv64_CPU_state, fcsr);
static_assert(kRegBlockHead == 800 && kRegBlockTail == 32 &&
                  kRegBlockHead + kRegBlockTail == COSIM_HOST_REG_SIZE,
              "832-byte register block");
static void regblock_to_hart(const void *dut) {
  block_copy(&cpu, dut, kRegBlockHead);
  memcpy(&cpu.fcsr, (const uint8_t *)dut + kRegBlockHead, kRegBlockTail);
}
static void regblock_from_hart(void *dut) {
  block_copy(dut, &cpu, kRegBlockHead);
  memcpy((uint8_t *)dut + kRegBlockHead, &cpu.fcsr, kRegBlockTail);
}
#endif

// Towards the hart, the block is written first and the derived state is rebuilt afterwards. x0 is
// forced to zero, and the rounding mode is taken from fcsr bits 5 to 7; for example, fcsr 0x60
// gives mode 3. Towards the host, csr_prepare runs before the block is read out.
void cosim_regcpy(void *dut, bool direction, bool) {
  guarded([&] {
    if (direction == COSIM_TO_REF) {
      regblock_to_hart(dut);
      cpu.gpr[0]._64 = 0;  // x0 is hard-wired to zero
      csr_writeback();
      update_mmu_state();
      fp_update_rm_cache((cpu.fcsr >> 5) & 7);
    } else {
      csr_prepare();
      regblock_from_hart(dut);
    }
  });
}

void cosim_csrcpy(void *dut, bool direction) {
  guarded([&] {
    if (direction == COSIM_TO_REF) {
      // The whole CSR array is copied, then the rounding-mode cache is refreshed from the low
      // three bits of frm.
      memcpy(csr_array, dut, sizeof csr_array);
      fp_update_rm_cache(csr_array[CSR_FRM] & 7);
    } else {
      memcpy(dut, csr_array, sizeof csr_array);
    }
  });
}

void cosim_memcpy(uint64_t addr, void *buf, uint64_t n, bool direction) {
  guarded([&] {
    // The range check runs before the zero-length test, so an out-of-RAM address is reported even
    // when n is 0.
    if (!copy_range_ok("cosim_memcpy", addr, n) || n == 0) return;
    if (direction == COSIM_TO_REF)
      memcpy(guest_to_host(addr), buf, n);
    else
      memcpy(buf, guest_to_host(addr), n);
  });
}

void cosim_memcpy_init(uint64_t addr, void *buf, uint64_t n, bool direction) {
  guarded([&] {
    if (!copy_range_ok("cosim_memcpy_init", addr, n)) return;
    uint8_t *ram = guest_to_host(addr);
    uint8_t *src = direction == COSIM_TO_REF ? (uint8_t *)buf : ram;
    uint8_t *dst = direction == COSIM_TO_REF ? ram : (uint8_t *)buf;
    // The copy goes in 8-byte words, and a word that is zero in the source is skipped, so the
    // destination keeps its old bytes there. With n = 20, bytes 0 to 15 go as two words and bytes
    // 16 to 19 are always copied one by one.
    uint64_t words = n / 8;
    for (uint64_t i = 0; i < words; i++) {
      uint64_t w;
      memcpy(&w, src + 8 * i, 8);
      if (w != 0) memcpy(dst + 8 * i, &w, 8);
    }
    for (uint64_t i = words * 8; i < n; i++) dst[i] = src[i];
  });
}

// cpu_exec asserts that n is at most 1.
void cosim_exec(uint64_t n) {
  guarded([&] { cpu_exec(n); });
}

void cosim_display() {
  guarded([] { isa_reg_display(); });
}

void update_dynamic_config(DynamicConfig *config) {
  guarded([&] { dynamic_config = *config; });
}

// Towards the hart, a set lrscValid from the host clears the hart's reservation. Towards the host,
// the reservation flag and address are copied out.
void cosim_uarchstatus_cpy(SyncState *dut, bool direction) {
  guarded([&] {
    if (direction == COSIM_TO_REF) {
      if (dut->lrscValid) cpu.lr_valid = 0;
    } else {
      dut->lrscValid = cpu.lr_valid;
      dut->lrscAddr = cpu.lr_addr;
    }
  });
}

void cosim_uarchstatus_sync(SyncState *sync) { cosim_uarchstatus_cpy(sync, COSIM_TO_REF); }

int32_t cosim_store_commit(uint64_t *saddr, uint64_t *sdata, uint8_t *smask) {
  return guarded([&] { return check_store_commit(saddr, sdata, smask); });
}

// The trap is taken at the current pc, and pc becomes the address raise_intr returns.
void cosim_raise_intr(uint64_t no) {
  guarded([&] { cpu.pc = raise_intr(no, cpu.pc); });
}

void cosim_load_flash(const char *path, uint64_t) {
  guarded([&] { load_flash_contents(path); });
}

void cosim_set_ramsize(uint64_t size) {
  guarded([&] {
    // A size of 0 keeps the current RAM size.
    if (size != 0) MEMORY_SIZE = size;
  });
}

#ifdef CONFIG_MULTICORE_DIFF
void cosim_set_mhartid(int32_t hartid) {
  guarded([&] {
    // The hart id is sign-extended into mhartid and also selects the per-hart log and memory
    // naming through PMEM_HARTID.
    csr_array[CSR_MHARTID] = (rtlreg_t)(int64_t)hartid;
    PMEM_HARTID = (uint32_t)hartid;
  });
}

void cosim_put_gmaddr(void *addr) {
  guarded([&] { golden_pmem = (uint8_t *)addr; });
}
#endif

// The guide applies only to this single step. The flag is cleared again afterwards, and the
// execution loop also clears it when a trap is taken.
void cosim_guided_exec(ExecutionGuide *guide) {
  guarded([&] {
    cpu.execution_guide = *guide;
    cpu.guided_exec = true;
    cpu_exec(1);
    cpu.guided_exec = false;
  });
}

void cosim_raise_nmi_intr(bool has_nmi) {
  guarded([&] { cpu.hasNMI = has_nmi; });
}

void cosim_virtual_interrupt_is_hvictl_inject(bool inject) {
  guarded([&] { cpu.virtualInterruptIsHvictlInject = inject; });
}

void cosim_interrupt_delegate(InterruptDelegate *delegate) {
  guarded([&] { cpu.interrupt_delegate = *delegate; });
}

void cosim_non_reg_interrupt_pending(NonRegInterruptPending *pending) {
  guarded([&] {
    cpu.non_reg_interrupt_pending = *pending;
    // Bit 13 of mip is replaced by lcofi_req. The external-interrupt source is updated only when
    // one of the four pending inputs is set; it is true when the source is the AIA. The three topi
    // values are then recomputed from the new state.
    word_t mip = csr_array[CSR_MIP] & ~(1ULL << 13);
    csr_array[CSR_MIP] = mip | ((word_t)pending->lcofi_req << 13);
    if (pending->platform_irp_meip || pending->platform_irp_seip || pending->from_aia_meip ||
        pending->from_aia_seip)
      cpu.external_interrupt_select = pending->from_aia_meip || pending->from_aia_seip;
    isa_update_mtopi();
    isa_update_stopi();
    isa_update_vstopi();
  });
}

void cosim_raise_mhpmevent_overflow(uint64_t vec) {
  guarded([&] {
    // Bit i of vec goes to scountovf bit i + 3 and to bit 63 of mhpmevent(3 + i), for counters 3
    // to 31. For example, vec = 0b101 sets those bits for counters 3 and 5 and clears them for all
    // the others.
    const word_t field = 0x1fffffffULL << 3;  // bits 3 to 31
    csr_array[CSR_SCOUNTOVF] = (csr_array[CSR_SCOUNTOVF] & ~field) | ((vec << 3) & field);
    for (int i = 0; i < 29; i++) {
      word_t &ev = csr_array[CSR_MHPMEVENT3 + i];
      ev = (ev & ~(1ULL << 63)) | (((vec >> i) & 1) << 63);
    }
  });
}

bool cosim_raise_critical_error() {
  return guarded([] { return cpu.critical_error; });
}

void cosim_get_store_event_other_info(void *info) {
  guarded([&] {
    uint64_t pc = get_store_commit_info()->pc;
    // The info buffer receives only the 8-byte pc of the last committed store.
    memcpy(info, &pc, sizeof pc);
  });
}

void cosim_sync_aia(FromAIA *src) {
  guarded([&] {
    // fromaia is stored before the topi recomputation, which reads it; hgeip is written
    // afterwards.
    cpu.fromaia = *src;
    isa_update_mtopi();
    isa_update_stopi();
    isa_update_vstopi();
    csr_array[CSR_HGEIP] = src->hgeip;
  });
}

void cosim_sync_custom_mflushpwr(bool l2_flush_done) {
  guarded([&] {
    // Only bit 1 of mflushpwr changes, to the L2 flush-done state.
    csr_array[CSR_MFLUSHPWR] = (csr_array[CSR_MFLUSHPWR] & ~2ULL) | ((word_t)l2_flush_done << 1);
  });
}

#ifdef CONFIG_MULTICORE_DIFF
int32_t cosim_get_vec_load_vdNum() {
  return guarded([] { return (int32_t)vec_laod_mul; });
}

void *cosim_get_vec_load_dual_goldenmem_reg(void *) {
  return guarded([] { return (void *)vec_dual_cosim_reg; });
}

void cosim_update_vec_load_pmem() {
  guarded([] {
    int cnt = vec_load_cosim_info_queue_cnt;
    // The count is clamped to the queue size. Entries whose length is not 1, 2, 4 or 8, or whose
    // range is outside guest RAM, are skipped.
    if (cnt > VEC_LOAD_COSIM_QUEUE_SIZE) cnt = VEC_LOAD_COSIM_QUEUE_SIZE;
    for (int i = 0; i < cnt; i++) {
      uint64_t addr = vec_load_cosim_addr_queue[i];
      int len = vec_load_cosim_len_queue[i];
      if (!(len == 1 || len == 2 || len == 4 || len == 8) ||
          !copy_range_ok("cosim_update_vec_load_pmem", addr, len))
        continue;
      host_write(guest_to_host(addr), len, vec_load_cosim_data_queue[i]);
    }
  });
}
#endif

void cosim_query_ref(void *result_buffer, uint32_t type) {
  guarded([&] {
    if (type != REF_QUERY_MEM_EVENT) panic("Invalid ref query type");
    // The event is stamped with the pc of the instruction being executed and copied out. Its
    // access fields are then cleared, so a later query reports an access only if a new one has
    // been recorded.
    cpu.query_mem_event.pc = cpu.debug.current_pc;
    memcpy(result_buffer, &cpu.query_mem_event, sizeof cpu.query_mem_event);
    cpu.query_mem_event.pc = 0;
    cpu.query_mem_event.mem_access = false;
    cpu.query_mem_event.mem_access_is_load = false;
    cpu.query_mem_event.mem_access_vaddr = 0;
  });
}

void cosim_enable_debug() {
  guarded([] { dynamic_config.debug_cosim = true; });
}

#ifdef CONFIG_STORE_LOG
void cosim_store_log_reset() {
  guarded([] { pmem_record_reset(); });
}

void cosim_store_log_restore() {
  guarded([] { pmem_record_restore(); });
}
#endif

// These two exports accept their arguments and do nothing.
void cosim_runahead_init() {}
void cosim_get_backed_memory(void *, size_t) {}

// Start-up hook of the comparator against another model; nothing to do in
// this build.
void init_cosim() {}
