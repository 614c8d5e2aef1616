// State of the floating-point and vector units: enable checks, Dirty
// marking, rounding-mode lookup and flag accumulation, shared by decode, the
// CSR code, the floating-point engines and the handlers.
#include "cpu/cpu.h"
#include "csr.h"
#include "fpu.h"
#include "decode.h"
#include "intr.h"

uint32_t vorel_rm_cache = 0;

namespace {

constexpr word_t kFsField = 3ULL << 13;
constexpr word_t kVsField = 3ULL << 9;

bool unit_enabled(word_t field) {
  if ((csr_array[CSR_MSTATUS] & field) == 0) return false;
  return cpu.v == 0 || (csr_array[CSR_VSSTATUS] & field) != 0;
}

// Dirty is the all-ones value of the field. The mirrors in cpu follow, so
// a register-block read without a refresh still sees the change.
void unit_set_dirty(word_t field) {
  csr_array[CSR_MSTATUS] |= field;
  cpu.mstatus |= field | MSTATUS_SD;
  if (cpu.v) {
    csr_array[CSR_VSSTATUS] |= field;
    cpu.vsstatus |= field | MSTATUS_SD;
  }
}

}  // namespace

bool fp_enable() { return unit_enabled(kFsField); }
bool vp_enable() { return unit_enabled(kVsField); }
void fp_set_dirty() { unit_set_dirty(kFsField); }
void vp_set_dirty() { unit_set_dirty(kVsField); }

void isa_fp_csr_check() {
  if (!fp_enable()) longjmp_exception(EX_II);
}

uint32_t isa_fp_get_frm() { return (uint32_t)(csr_array[CSR_FCSR] >> 5) & 7; }

// frm is read from fcsr itself rather than from the cache, so a path that
// replaces fcsr without refreshing the cache cannot leave a stale mode.
uint32_t isa_fp_get_rm(Decode *s) {
  uint32_t rm = s->isa.instr.fp.rm;
  return rm == 7 ? isa_fp_get_frm() : rm;
}

void isa_fp_rm_check(uint32_t rm) {
  if (rm > FPCALL_RM_RMM) longjmp_exception(EX_II);
}

void isa_fp_set_ex(uint32_t ex) {
  word_t fflags = (csr_array[CSR_FCSR] | ex) & 0x1F;
  csr_array[CSR_FFLAGS] = fflags;
  csr_array[CSR_FCSR] = (csr_array[CSR_FCSR] & ~0x1FULL) | fflags;
  cpu.fcsr = csr_array[CSR_FCSR];
  fp_set_dirty();
}

void fp_update_rm_cache(uint32_t rm) { vorel_rm_cache = rm; }
