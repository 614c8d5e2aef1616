// Test harness of the vector unit: runs one instruction word on the
// interpreter's hart (decode and handler, as the loop does) and snapshots
// the state that an instruction may change.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "csr.h"
#include "isa-def.h"
#include "isa/riscv64/instr/decode.h"
#include "memory/paddr.h"

namespace vtest {

constexpr uint64_t kRamBase = 0x80000000;
constexpr uint64_t kRamSize = 0x100000;

// OP-V encodings, field by field.
enum { OPIVV = 0, OPFVV = 1, OPMVV = 2, OPIVI = 3, OPIVX = 4, OPFVF = 5, OPMVX = 6 };
inline uint32_t opv(uint32_t funct6, uint32_t vm, uint32_t vs2, uint32_t vs1,
                    uint32_t funct3, uint32_t vd) {
  return funct6 << 26 | vm << 25 | vs2 << 20 | vs1 << 15 | funct3 << 12 | vd << 7 | 0x57;
}
inline uint32_t vsetvli(uint32_t rd, uint32_t rs1, uint32_t zimm11) {
  return (zimm11 & 0x7ff) << 20 | rs1 << 15 | 7 << 12 | rd << 7 | 0x57;
}
inline uint32_t vsetivli(uint32_t rd, uint32_t uimm, uint32_t zimm10) {
  return 3u << 30 | (zimm10 & 0x3ff) << 20 | uimm << 15 | 7 << 12 | rd << 7 | 0x57;
}
inline uint32_t vsetvl(uint32_t rd, uint32_t rs1, uint32_t rs2) {
  return 0x40u << 25 | rs2 << 20 | rs1 << 15 | 7 << 12 | rd << 7 | 0x57;
}
inline uint64_t vtype_of(int vsew, int vlmul, int vta = 0, int vma = 0) {
  return (uint64_t)vma << 7 | (uint64_t)vta << 6 | (uint64_t)vsew << 3 | (uint64_t)vlmul;
}

struct Snapshot {
  uint8_t vr[32][16];
  uint64_t gpr[32];
  std::vector<uint64_t> csr;

  static Snapshot take() {
    Snapshot s;
    memcpy(s.vr, cpu.vr, sizeof s.vr);
    for (int i = 0; i < 32; i++) s.gpr[i] = cpu.gpr[i]._64;
    s.csr.assign(csr_array, csr_array + CSR_IMAGE_WORDS);
    return s;
  }
  bool operator==(const Snapshot &o) const {
    return memcmp(vr, o.vr, sizeof vr) == 0 && memcmp(gpr, o.gpr, sizeof gpr) == 0 &&
           csr == o.csr;
  }
};

// Runs one instruction: decode at the RAM base, then its handler inside a
// saved context.  Returns the raised cause, 0 when none.
inline int run_insn(uint32_t word) {
  memcpy(guest_to_host(kRamBase), &word, 4);
  Decode s{};
  s.pc = s.snpc = kRamBase;
  cpu.pc = kRamBase;
  context_idx = 0;
  int cause = run_in_context([&] {
    int idx = isa_fetch_decode(&s);
    g_exec_table[idx](&s);
  });
  context_idx = -1;
  return cause;
}

// Vector unit on (mstatus.VS Initial), machine mode, given configuration.
inline void set_config(uint64_t vtype, uint64_t vl, uint64_t vstart = 0) {
  csr_array[CSR_MSTATUS] = (csr_array[CSR_MSTATUS] & ~(3ull << 9)) | (1ull << 9);
  csr_array[CSR_VTYPE] = vtype;
  csr_array[CSR_VL] = vl;
  csr_array[CSR_VSTART] = vstart;
}

}  // namespace vtest
