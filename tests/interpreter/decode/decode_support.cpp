/*
 * Runs the decoder alone against fake hart state, instruction memory and services. set_state
 * writes the status and vtype CSR images, cpu.v and the data-translation mode, and map defines the
 * one fetchable range and empties memory, so it must come before write16 or write32. decode_at
 * stores a word and calls isa_fetch_decode, which calls back into vaddr_ifetch and
 * check_triggers_mcontrol6; both log to events. Guest exceptions become GuestTrap throws, and
 * every handler except inv and rt_inv is replaced by one that raises illegal instruction.
 */
#include "decode_support.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "csr.h"
#include "intr.h"
#include "isa-def.h"
#include "isa/riscv64/instr/decode_internal.h"
#include "isa/riscv64/instr/state_seam.h"

riscv64_CPU_state cpu;
rtlreg_t csr_array[CSR_IMAGE_WORDS];

namespace fake {

std::vector<std::string> events;
int trigger_action = -1;
static int mmu_state = MMU_DIRECT;
static uint64_t mem_base, mem_size;
// Sparse bytes; operator[] makes an unwritten byte read as 0.
static std::map<uint64_t, uint8_t> mem;

void set_state(const HartState &st) {
  // FS sits at bits 14:13 and VS at bits 10:9; each is set to 1 when on, 0 when off.
  const uint64_t fs = 1ull << 13, vs = 1ull << 9;  // Initial
  csr_array[CSR_MSTATUS] = (st.fs_on ? fs : 0) | (st.vs_on ? vs : 0);
  csr_array[CSR_VSSTATUS] = (st.vsfs_on ? fs : 0) | (st.vsvs_on ? vs : 0);
  cpu.v = st.virt;
  mmu_state = st.translate ? MMU_TRANSLATE : MMU_DIRECT;
  // vsew goes into vtype bits 5:3.
  csr_array[CSR_VTYPE] = (uint64_t)st.vsew << 3;
}

void map(uint64_t base, uint64_t size) {
  mem_base = base;
  mem_size = size;
  mem.clear();
}

void write16(uint64_t addr, uint16_t half) {
  mem[addr] = half & 0xff;
  mem[addr + 1] = half >> 8;
}

void write32(uint64_t addr, uint32_t word) {
  write16(addr, word & 0xffff);
  write16(addr + 2, word >> 16);
}

int decode_at(Decode *s, uint64_t pc, uint32_t word, int len) {
  if (len == 4) write32(pc, word); else write16(pc, word);
  s->pc = s->snpc = pc;
#ifdef CONFIG_DEBUG
  log_bytebuf[0] = '\0';
#endif
  return isa_fetch_decode(s);
}

}  // namespace fake

word_t vaddr_ifetch(vaddr_t addr, int len) {
  char buf[40];
  snprintf(buf, sizeof buf, "fetch@%lx", (unsigned long)addr);
  fake::events.push_back(buf);
  // Faults unless every byte of the request lies in the mapped range: a 2-byte fetch at 0x80002000
  // with 4096 bytes mapped from 0x80001000 ends at 0x80002002 and raises EX_IAF.
  if (addr < fake::mem_base || addr + len > fake::mem_base + fake::mem_size) {
    longjmp_exception(EX_IAF);
  }
  word_t v = 0;
  for (int i = 0; i < len; i++) v |= (word_t)fake::mem[addr + i] << (8 * i);
  return v;
}

void longjmp_exception(int cause) { throw GuestTrap{cause}; }

int get_data_mmu_state() { return fake::mmu_state; }

int check_triggers_mcontrol6(TriggerModule *, int op, vaddr_t addr, word_t) {
  char buf[40];
  snprintf(buf, sizeof buf, "trigger%d@%lx", op, (unsigned long)addr);
  fake::events.push_back(buf);
  return fake::trigger_action;
}

void trigger_handler(int type, int action, word_t tval) {
  if (type == TRIG_TYPE_MCONTROL6 && action == TRIG_ACTION_BKPT_EXCPT) {
    cpu.trapInfo.tval = tval;
    longjmp_exception(EX_BP);
  }
}

// The handlers themselves reach memory and the hart services, so the decode
// tests link a fake of each: every handler but the two that fetch-decode
// defines raises illegal instruction. A name is skipped when SKIP_<name> is
// defined as a probe.
#define HANDLER_PROBE() ~, 1
#define HANDLER_SECOND(a, b, ...) b
// HANDLER_IS_PROBE yields 1 only when SKIP_<name> expands to "~, 1", which moves the 1 into second
// place; otherwise it yields 0, and HANDLER_IF_1 drops the definition while HANDLER_IF_0 keeps it.
#define HANDLER_IS_PROBE(...) HANDLER_SECOND(__VA_ARGS__, 0, ~)
#define HANDLER_CAT_(a, b) a##b
#define HANDLER_CAT(a, b) HANDLER_CAT_(a, b)
#define HANDLER_IF_0(...) __VA_ARGS__
#define HANDLER_IF_1(...)
#define SKIP_inv HANDLER_PROBE()
#define SKIP_rt_inv HANDLER_PROBE()
#define DEF_FAKE_HANDLER(name)                                    \
  HANDLER_CAT(HANDLER_IF_, HANDLER_IS_PROBE(SKIP_##name))(        \
      void exec_##name(Decode *s) { decode_raise_illegal(s); })
INSTR_ALL(DEF_FAKE_HANDLER)
