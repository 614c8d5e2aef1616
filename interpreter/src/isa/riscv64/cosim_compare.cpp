// DUT-mode comparator: this hart's register block and committed stores
// against a second model's.
#include <cstddef>
#include <cstring>

#include "cosim_compare.h"
#include "csr.h"
#include "memory/paddr.h"
#include "memory/store_queue.h"

// These pointers are bound to the second model and stay null until then; the store check and the
// attach assert on the ones they use.
void (*ref_cosim_memcpy)(uint64_t, void *, uint64_t, bool) = nullptr;
void (*ref_cosim_regcpy)(void *, bool) = nullptr;
void (*ref_cosim_exec)(uint64_t) = nullptr;
void (*ref_cosim_raise_intr)(uint64_t) = nullptr;
// It returns nonzero on a mismatch. Afterwards the same addr, data and mask variables are logged
// as the reference's values.
int32_t (*ref_cosim_store_commit)(uint64_t *, uint64_t *, uint8_t *) = nullptr;
void (*ref_cosim_dirty_fsvs)(uint64_t) = nullptr;
void (*ref_cosim_flash_cpy)(uint8_t *, uint64_t) = nullptr;
void (*ref_cosim_pmpcpy)(void *, bool) = nullptr;
void (*ref_cosim_pmp_cfg_cpy)(void *, bool) = nullptr;

namespace {

// A CSR word's report name and its byte offset in CPU_state.
struct CsrField {
  const char *name;
  size_t offset;
};

// The macro stringizes the member name and takes its offset, so a name and its offset cannot drift
// apart.
#define FIELD(f) \
  { #f, offsetof(CPU_state, f) }
// The CSR words of the register block in report order.
const CsrField kCsrFields[] = {
    FIELD(mstatus),  FIELD(mcause),     FIELD(mepc),    FIELD(sstatus), FIELD(scause),
    FIELD(sepc),     FIELD(satp),       FIELD(mip),     FIELD(mie),     FIELD(mscratch),
    FIELD(sscratch), FIELD(mideleg),    FIELD(medeleg), FIELD(mtval),   FIELD(stval),
    FIELD(mtvec),    FIELD(stvec),      FIELD(vtype),   FIELD(vstart),  FIELD(vxsat),
    FIELD(vxrm),     FIELD(vl),         FIELD(vcsr),    FIELD(vlenb),   FIELD(fcsr),
    FIELD(v),        FIELD(mtval2),     FIELD(mtinst),  FIELD(hstatus), FIELD(hideleg),
    FIELD(hedeleg),  FIELD(hcounteren), FIELD(htval),   FIELD(htinst),  FIELD(hgatp),
    FIELD(vsstatus), FIELD(vstvec),     FIELD(vsepc),   FIELD(vscause), FIELD(vstval),
    FIELD(vsatp),    FIELD(vsscratch),  FIELD(tselect), FIELD(tdata1),  FIELD(tinfo),
};
#undef FIELD

// memcpy reads 8 bytes at the offset whatever its alignment, so every listed field is compared as
// a 64-bit word.
uint64_t word_at(const CPU_state *st, size_t offset) {
  uint64_t v;
  memcpy(&v, reinterpret_cast<const char *>(st) + offset, sizeof v);
  return v;
}

}  // namespace

// It returns true when the values are equal; a difference is logged and never aborts.
bool cosim_check_reg(const char *name, vaddr_t pc, uint64_t ref, uint64_t dut) {
  if (ref == dut) return true;
  log_write(
      "[%s] %s is different after executing instruction at pc = "
      "0x%016lx, right = 0x%016lx, wrong = 0x%016lx\n",
      "cosim_check_reg", name, (unsigned long)pc, (unsigned long)ref, (unsigned long)dut);
  return false;
}

// Every byte is compared, but the log shows only the two lowest 64-bit words of each side.
bool cosim_check_vreg(const char *name, vaddr_t pc, const uint64_t *ref, const uint64_t *dut,
                      size_t bytes) {
  if (memcmp(ref, dut, bytes) == 0) return true;
  log_write(
      "[%s] %s is different after executing instruction at pc = "
      "0x%016lx, right =  0x%016lx_%016lx , wrong =  %016lx_%016lx\n",
      "cosim_check_vreg", name, (unsigned long)pc, (unsigned long)ref[1], (unsigned long)ref[0],
      (unsigned long)dut[1], (unsigned long)dut[0]);
  return false;
}

// The loop drains at most the queue size taken at entry, and each entry is popped before it is
// compared. The first mismatch returns false and leaves any later entries queued.
bool cosim_check_store(vaddr_t pc) {
  size_t n = store_queue_size();
  for (size_t i = 0; i < n; i++) {
    if (store_queue_empty()) return true;
    store_commit_t dut = store_queue_front();
    store_queue_pop();
    uint64_t addr = dut.addr, data = dut.data;
    uint8_t mask = dut.mask;
    Assert(ref_cosim_store_commit != nullptr, "no second model is bound to check stores against");
    if (ref_cosim_store_commit(&addr, &data, &mask) != 0) {
      log_write(
          "[%s] \n\t,is different memory executing instruction at pc = "
          "0x%016lx\n",
          "cosim_check_store", (unsigned long)pc);
      log_write(
          "[%s] ,ref addr = 0x%016lx, data = 0x%016lx, mask = 0x%x\n\t "
          "dut addr = 0x%016lx, data = 0x%016lx, mask = 0x%x\n",
          "cosim_check_store", (unsigned long)addr, (unsigned long)data, (unsigned)mask,
          (unsigned long)dut.addr, (unsigned long)dut.data, (unsigned)dut.mask);
      return false;
    }
  }
  return true;
}

bool isa_cosim_checkregs(CPU_state *ref_r, vaddr_t pc) {
  csr_prepare();
  // csr_prepare updates the block's CSR words first. The reference's mip is then overwritten with
  // this hart's, so pending-interrupt differences never count.
  if (ref_r->mip != cpu.mip) ref_r->mip = cpu.mip;

  // Everything but x0 as one range.
  const char *r = reinterpret_cast<const char *>(ref_r);
  const char *d = reinterpret_cast<const char *>(&cpu);
  // The fast path is one memcmp over the block past its first 8 bytes. Stores are checked only
  // when every register matches.
  if (memcmp(r + 8, d + 8, REG_BLOCK_BYTES - 8) == 0) return cosim_check_store(pc);

  // Every field is compared and reported; mode has no line of its own.
  for (int i = 1; i < 32; i++) cosim_check_reg(regsl[i], pc, ref_r->gpr[i]._64, cpu.gpr[i]._64);
  cosim_check_reg("pc", pc, ref_r->pc, cpu.pc);
  for (int i = 0; i < 32; i++)
    cosim_check_vreg(vregsl[i], pc, ref_r->vr[i]._64, cpu.vr[i]._64, sizeof(VectorReg));
  for (int i = 0; i < 32; i++) cosim_check_reg(fpregsl[i], pc, ref_r->fpr[i]._64, cpu.fpr[i]._64);
  for (const CsrField &f : kCsrFields)
    cosim_check_reg(f.name, pc, word_at(ref_r, f.offset), word_at(&cpu, f.offset));
  return false;
}

void isa_cosim_attach() {
  csr_prepare();
  Assert(ref_cosim_memcpy && ref_cosim_pmpcpy && ref_cosim_pmp_cfg_cpy,
         "no second model is bound to attach to");
  // The whole guest memory, the PMP address CSRs and the PMP configuration are copied to the
  // reference; the assert below then stops the run.
  ref_cosim_memcpy(CONFIG_MBASE, guest_to_host(CONFIG_MBASE), MEMORY_SIZE, COSIM_TO_REF);
  ref_cosim_pmpcpy(&csr_array[CSR_PMPADDR0], COSIM_TO_REF);
  ref_cosim_pmp_cfg_cpy(&csr_array[0], COSIM_TO_REF);
  // Attaching is not carried further than the copies.
  vorel_assert(0 && "attaching to a second model is not supported");
}
