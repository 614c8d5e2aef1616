// Cache-block operations.  The hart has no caches: clean, flush and
// invalidate perform only the checks an implementation must make (enable
// fields, triggers, translation, PMP, PMA, RAM) and raise their faults;
// cbo.zero also writes the 64 zero bytes of the block.  Every fault carries
// the rs1 value as its trap value, never the block address.
#include "memory/paddr.h"
#include "memory/strict_ref.h"
#include "rtl.h"

namespace {

constexpr word_t kBlockBytes = 64;

// Enable fields of menvcfg, henvcfg and senvcfg.
enum class Field { kInval, kCleanFlush, kZero };

bool field_enabled(int csr, Field f) {
  const word_t v = csr_array[csr];
  switch (f) {
    case Field::kInval: return ((v >> 4) & 3) != 0;       // CBIE
    case Field::kCleanFlush: return ((v >> 6) & 1) != 0;  // CBCFE
    case Field::kZero: return ((v >> 7) & 1) != 0;        // CBZE
  }
  return false;
}

void enable_check(Field f) {
  if (cpu.mode == MODE_M) return;
  if (!field_enabled(CSR_MENVCFG, f)) longjmp_exception(EX_II);
  if (cpu.v) {
    if (!field_enabled(CSR_HENVCFG, f)) longjmp_exception(EX_VI);
    if (cpu.mode == MODE_U && !field_enabled(CSR_SENVCFG, f)) longjmp_exception(EX_VI);
  } else if (cpu.mode == MODE_U && !field_enabled(CSR_SENVCFG, f)) {
    longjmp_exception(EX_II);
  }
}

// A store trigger on any byte of the block fires, with the rs1 value as its
// trap value.
void trigger_check(vaddr_t a) {
  const vaddr_t block = a & ~(kBlockBytes - 1);
  for (word_t i = 0; i < kBlockBytes; i++) {
    int action = check_triggers_mcontrol6(cpu.TM, TRIG_OP_STORE, block + i, TRIGGER_NO_VALUE);
    trigger_handler(TRIG_TYPE_MCONTROL6, action, a);
  }
}

[[noreturn]] void store_access_fault(vaddr_t a) {
  cpu.trapInfo.tval = a;
  cpu.amo = false;
  longjmp_exception(EX_SAF);
}

// The physical checks of the direct workers.
void not_translate_check(vaddr_t a, int type) {
  check_paddr(a, 8, type, MEM_TYPE_WRITE, cpu.mode, a);
  if (!in_pmem(a)) store_access_fault(a);
}

// Translation and physical checks of the translating workers; returns the
// physical address of a.
paddr_t translate_and_check(vaddr_t a, int type) {
  trigger_check(a);
  paddr_t p = a;
  if (isa_mmu_check(a, 8, type) == MMU_TRANSLATE) {
    paddr_t r = isa_mmu_translate(a, 8, type);
#ifdef CONFIG_STRICT_REF
    // The strict build refuses block operations on non-default memory types.
    strict_cbo_pbmt_check(a);
#endif
    if ((r & 0xFFF) == 0) p = r | (a & 0xFFF);
  }
  check_paddr(p, 8, type, MEM_TYPE_WRITE, cpu.mode, a);
  if (!in_pmem(p)) store_access_fault(a);
  return p;
}

// Load-type faults of the checks become their store-type twins.
int convert_load_to_store_exception(int cause) {
  switch (cause) {
    case EX_LAF: return EX_SAF;
    case EX_LPF: return EX_SPF;
    case EX_LGPF: return EX_SGPF;
    default: return cause;
  }
}

// Clean, flush and invalidate: the checks run in a context of their own so
// that a load-type fault can be raised again as the store-type one.
template <bool translate>
void cbo_check_only(vaddr_t a) {
  int cause = run_in_context([a] {
    if (translate) {
      translate_and_check(a, MEM_TYPE_READ);
    } else {
      trigger_check(a);
      not_translate_check(a, MEM_TYPE_READ);
    }
  });
  if (cause != 0) longjmp_exception(convert_load_to_store_exception(cause));
}

// Eight ordinary doubleword stores through the physical path, each
// recorded; a fault part-way leaves the earlier doublewords written.
void zero_block(Decode *s, paddr_t block) {
  const rtlreg_t zero = 0;
  for (word_t k = 0; k < kBlockBytes / 8; k++) {
    const rtlreg_t addr = block + 8 * k;
    rtl_sm(s, &zero, &addr, 0, 8, MMU_DIRECT);
  }
}

template <bool translate>
void cbo_zero_worker(Decode *s, vaddr_t a) {
  paddr_t p;
  if (translate) {
    p = translate_and_check(a, MEM_TYPE_WRITE);
  } else {
    trigger_check(a);
    not_translate_check(a, MEM_TYPE_WRITE);
    p = a;
  }
  zero_block(s, p & ~(kBlockBytes - 1));
}

}  // namespace

void exec_cbo_zero(Decode *s) {
  enable_check(Field::kZero);
  cbo_zero_worker<false>(s, *s->src1.preg);
}
void exec_cbo_zero_mmu(Decode *s) {
  enable_check(Field::kZero);
  cbo_zero_worker<true>(s, *s->src1.preg);
}

// An enabled cbo.inval performs the checks of a flush.
#define DEF_CBO_CHECK(name, field) \
  void exec_##name(Decode *s) { \
    enable_check(field); \
    cbo_check_only<false>(*s->src1.preg); \
  } \
  void exec_##name##_mmu(Decode *s) { \
    enable_check(field); \
    cbo_check_only<true>(*s->src1.preg); \
  }
DEF_CBO_CHECK(cbo_inval, Field::kInval)
DEF_CBO_CHECK(cbo_flush, Field::kCleanFlush)
DEF_CBO_CHECK(cbo_clean, Field::kCleanFlush)
#undef DEF_CBO_CHECK
