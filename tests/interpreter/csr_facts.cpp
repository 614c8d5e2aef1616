// Prints a digest of everything the CSR code decides, for every CSR number
// 0 to 4095 of the build it is linked with: existence, the access check for
// reads and writes, the read value, and what a write leaves in the CSR image,
// the triggers and the interrupt priorities. Each number is tried in five
// privilege states (M, HS, U, VS, VU) over three CSR images (after reset;
// reset with the state enables, counter enables and unit states all on; a
// pseudo-random image kept legal where the hart asserts it) with three
// written values.
//
// The output is a bitmap of the existing numbers and one digest per block of
// 16 numbers. The expected files fixtures/csr_facts_<build>.txt were written
// by the CSR code as it was before its facts were generated from the one CSR
// list; the test holds the code to them. A change meant to alter a CSR's
// behaviour rewrites them (run the program without arguments) in the same
// commit, with the reason.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "aia.h"
#include "cpu/cpu.h"
#include "csr_ops.h"
#include "guest_context.h"
#include "isa-def.h"
#include "mmu.h"
#include "test_util.h"
#include "utils.h"

namespace {

constexpr uint32_t kCsrCount = 4096;

uint64_t mix(uint64_t x) {  // splitmix64 finaliser
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

struct Digest {
  uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  void add(uint64_t v) {
    for (int i = 0; i < 8; i++) {
      h ^= (v >> (8 * i)) & 0xff;
      h *= 0x100000001b3ULL;
    }
  }
};

std::array<IpriosModule *, 5> iprio_modules() {
  return {cpu.MIprios, cpu.MIprios_rdata, cpu.SIprios, cpu.SIprios_rdata, cpu.VSIprios};
}

// Everything a CSR write can change, saved and put back around each trial.
struct HartCopy {
  rtlreg_t csrs[kCsrCount];
  riscv64_CPU_state hart;
  TriggerModule triggers;
  IpriosModule iprios[5];
  IpriosSort sorts[3];
  uint32_t flags;

  void save() {
    memcpy(csrs, csr_array, sizeof csrs);
    hart = cpu;
    triggers = *cpu.TM;
    for (int i = 0; i < 5; i++) iprios[i] = *iprio_modules()[i];
    sorts[0] = *cpu.MIpriosSort, sorts[1] = *cpu.SIpriosSort, sorts[2] = *cpu.VSIpriosSort;
    flags = g_sys_state_flag;
  }
  void restore() const {
    memcpy(csr_array, csrs, sizeof csrs);
    cpu = hart;
    *cpu.TM = triggers;
    for (int i = 0; i < 5; i++) *iprio_modules()[i] = iprios[i];
    *cpu.MIpriosSort = sorts[0], *cpu.SIpriosSort = sorts[1], *cpu.VSIpriosSort = sorts[2];
    g_sys_state_flag = flags;
    update_mmu_state();
  }
};

// What a write changed: every image word that differs from the saved one,
// the trigger words and the priority words.
void add_effects(Digest &d, const HartCopy &before) {
  for (uint32_t i = 0; i < kCsrCount; i++)
    if (csr_array[i] != before.csrs[i]) d.add((uint64_t)i << 48 ^ csr_array[i]);
  for (const Trigger &t : cpu.TM->triggers) d.add(t.tdata1), d.add(t.tdata2);
  for (IpriosModule *m : iprio_modules())
    for (uint64_t w : m->iprios) d.add(w);
}

void set_image(int pattern) {
  if (pattern == 0) return;
  if (pattern == 1) {
    for (uint32_t c : {0x30cu, 0x30du, 0x30eu, 0x30fu, 0x60cu, 0x60du, 0x60eu, 0x60fu,
                       0x10cu, 0x10du, 0x10eu, 0x10fu, 0x306u, 0x606u, 0x106u})
      csr_array[c] = ~0ULL;
    csr_array[0x30a] |= (1ULL << 63) | (1ULL << 59);  // menvcfg STCE, DTE
    csr_array[0x60a] |= (1ULL << 63) | (1ULL << 59);  // henvcfg
    csr_array[0x300] |= (3ULL << 13) | (3ULL << 9);   // mstatus FS, VS dirty
    csr_array[0x200] |= (3ULL << 13) | (3ULL << 9);   // vsstatus
    csr_array[0x600] |= 1ULL << 12;                   // hstatus VGEIN 1
    csr_array[0x308] = ~0ULL;                         // mvien
    csr_array[0x609] |= 1ULL << 30;                   // hvictl VTI
    csr_array[0x350] = 0x30, csr_array[0x150] = 0x70, csr_array[0x250] = 0x80;
    return;
  }
  for (uint32_t c = 0; c < kCsrCount; c++) csr_array[c] = mix(c * 7919 + 17);
  // Kept legal where the hart asserts it: the MPP field and the translation
  // modes.
  csr_array[0x300] = (csr_array[0x300] & ~(3ULL << 11)) | (1ULL << 11);
  for (uint32_t c : {0x180u, 0x280u, 0x680u})
    csr_array[c] = (csr_array[c] & ~(0xfULL << 60)) | (8ULL << 60);
}

struct HartState {
  int mode, v;
} const kStates[] = {{MODE_M, 0}, {MODE_S, 0}, {MODE_U, 0}, {MODE_S, 1}, {MODE_U, 1}};

std::string facts() {
  PrivateWorkDir dir;
  cosim_set_ramsize(0x100000);
  cosim_init();
  dynamic_config = DynamicConfig{false, false, false};

  HartCopy reset;
  reset.save();
  HartCopy start;
  Digest blocks[kCsrCount / 16];
  for (int pattern = 0; pattern < 3; pattern++) {
    for (const HartState &st : kStates) {
      reset.restore();
      set_image(pattern);
      cpu.mode = st.mode;
      cpu.v = st.v;
      update_mmu_state();
      start.save();
      for (uint32_t c = 0; c < kCsrCount; c++) {
        Digest &d = blocks[c / 16];
        start.restore();
        d.add(raised_by([&] { csr_permit_check(c, false); }));
        d.add(raised_by([&] { csr_permit_check(c, true); }));
        d.add(csr_read(c));
        for (uint64_t src : {uint64_t{0}, ~uint64_t{0}, mix(c ^ ((uint64_t)pattern << 32))}) {
          start.restore();
          csr_write(c, src);
          add_effects(d, start);
          d.add(csr_read(c));
        }
      }
    }
  }
  reset.restore();

  std::string out = "# existing CSR numbers, 256 per line\n";
  char line[64];
  for (uint32_t first = 0; first < kCsrCount; first += 256) {
    snprintf(line, sizeof line, "%03x ", first);
    out += line;
    for (uint32_t c = first; c < first + 256; c += 4) {
      int nibble = 0;
      for (int k = 0; k < 4; k++) nibble |= csr_exists(c + k) << k;
      out += "0123456789abcdef"[nibble];
    }
    out += '\n';
  }
  out += "# digest of the checks, reads and writes of CSRs n to n+15\n";
  for (uint32_t b = 0; b < kCsrCount / 16; b++) {
    snprintf(line, sizeof line, "%03x %016llx\n", b * 16, (unsigned long long)blocks[b].h);
    out += line;
  }
  return out;
}

}  // namespace

// csr_facts            prints the facts
// csr_facts FILE       compares them with FILE; names the differing lines
int main(int argc, char **argv) {
  const std::string got = facts();
  if (argc < 2) {
    fputs(got.c_str(), stdout);
    return 0;
  }
  const std::string want = read_file(argv[1]);
  if (got == want) return 0;
  size_t g = 0, w = 0;
  while (g < got.size() || w < want.size()) {
    size_t ge = got.find('\n', g), we = want.find('\n', w);
    std::string gl = got.substr(g, ge - g), wl = w < want.size() ? want.substr(w, we - w) : "";
    if (gl != wl) printf("expected: %s\n     got: %s\n", wl.c_str(), gl.c_str());
    g = ge == std::string::npos ? got.size() : ge + 1;
    w = we == std::string::npos ? want.size() : we + 1;
  }
  printf("the CSR facts differ from %s\n", argv[1]);
  return 1;
}
