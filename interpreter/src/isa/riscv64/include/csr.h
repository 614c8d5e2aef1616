// CSR numbers and fields (generated from csr_list.h) and the operations on
// the CSR image that the core calls. The CSR set itself, its read and write rules, trap entry,
// translation, PMP/PMA, AIA and triggers live in src/isa/riscv64/system.
#ifndef VOREL_CSR_H
#define VOREL_CSR_H

#include "csr_list.h"
#include "isa-def.h"

// CSR_<name> for every CSR of the list; a range gives its first and last.
#define CSR_ENUM_ONE(name, number, ...) CSR_##name = number,
#define CSR_ENUM_RANGE(first, last, lo, hi, ...) CSR_##first = lo, CSR_##last = hi,
enum { CSR_LIST(CSR_ENUM_ONE, CSR_ENUM_RANGE) };
#undef CSR_ENUM_ONE
#undef CSR_ENUM_RANGE

// <csr>_<name>_BIT and the mask <csr>_<name> of a one-bit field;
// <csr>_<name>_SHIFT and <csr>_<name>_MASK of a wider one.
#define CSR_FIELD_BIT(csr, name, position) \
  constexpr int csr##_##name##_BIT = position; \
  constexpr uint64_t csr##_##name = 1ULL << position;
#define CSR_FIELD_WIDE(csr, name, lsb, width) \
  constexpr int csr##_##name##_SHIFT = lsb; \
  constexpr uint64_t csr##_##name##_MASK = ((1ULL << width) - 1) << lsb;
CSR_FIELDS(CSR_FIELD_BIT, CSR_FIELD_WIDE)
#undef CSR_FIELD_BIT
#undef CSR_FIELD_WIDE

/* ---- operations provided by src/isa/riscv64/system -------------------- */

// Marks the implemented CSRs and sets v := 0.
void init_csr();
// Sets the reset fields of the custom CSRs.
void init_custom_csr();
void init_smstateen();
// Refreshes the mirror words of `cpu` from the CSR image.
void csr_prepare();
// Value of mip as a CSR read composes it.
word_t get_mip();
// Value of hideleg as a CSR read composes it.
word_t get_hideleg();
// Recomputes the translation modes that decode depends on; true when the
// data-access decision changed.
bool update_mmu_state();
// Writes the default PMA regions.
void init_pma();
// Creates the trigger module (5 entries) and resets tselect and tinfo.
void init_trigger();
// AIA reset and top-interrupt recomputation.
void init_iprio();
void isa_update_mtopi();
void isa_update_stopi();
void isa_update_vstopi();
// Configuration byte and address register of PMP / PMA entry i.
uint8_t pmpcfg_from_index(int i);
word_t pmpaddr_from_index(int i);
uint8_t pmacfg_from_index(int i);
word_t pmaaddr_from_index(int i);

/* ---- operations of the core (src/isa/riscv64) ------------------------- */

// Writes the mirror words of `cpu` into the CSR image after a register
// block came in.
void csr_writeback();

// Keeps the cached dynamic rounding mode equal to frm (floating-point unit).
void fp_update_rm_cache(uint32_t rm);

#endif
