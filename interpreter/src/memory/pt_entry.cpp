// Page-table entry reads from guest memory.
#include "memory/pt_entry.h"

#include "cpu/cpu.h"
#include "device/map.h"
#include "intr.h"
#include "isa-def.h"
#include "memory/paddr.h"
#include "memory/strict_ref.h"

#ifndef CONFIG_MULTICORE_DIFF

namespace {

// The read form of an access type.
int read_type_of(int type) {
  switch (type) {
    case MEM_TYPE_IFETCH:
    case MEM_TYPE_IFETCH_READ: return MEM_TYPE_IFETCH_READ;
    case MEM_TYPE_WRITE:
    case MEM_TYPE_WRITE_READ: return MEM_TYPE_WRITE_READ;
    default: return MEM_TYPE_READ;
  }
}

void entry_address_check(paddr_t entry, vaddr_t vaddr, int type) {
#ifdef CONFIG_STRICT_REF
  strict_pt_entry_check(entry, vaddr, type);
#else
  // Never read a device for a page-table entry.
  if (!is_in_mmio(entry)) return;
  cpu.trapInfo.tval = vaddr;
  longjmp_exception(type == MEM_TYPE_IFETCH ? EX_IAF : type == MEM_TYPE_WRITE ? EX_SAF : EX_LAF);
#endif
}

}  // namespace

word_t pt_entry_read(paddr_t entry, vaddr_t vaddr, int type, int trap_type, bool first_stage) {
  int t = read_type_of(type);
  // Checked for both stages: a page-table read never reaches a device.
  entry_address_check(entry, vaddr, type);
  return paddr_read(entry, 8, t, first_stage ? t : trap_type, MODE_S, vaddr);
}

#endif
