// REF test driver: loads one REF library by path, sets it up through the REF
// API as the host does (ram size, init, flash, memory, register block),
// copies an ELF program into guest RAM, steps it and prints or checks the
// register block and guest memory.
//
// Usage: ref_driver --lib PATH [options]
//   --block BYTES          register block size of the library (default 1400)
//   --ramsize N            cosim_set_ramsize(N) before cosim_init
//   --flash PATH           flash image (default: the library's preset)
//   --golden BYTES         pass a golden memory of BYTES bytes from the RAM
//                          base, holding a copy of the program, through
//                          cosim_put_gmaddr
//   --elf PATH             program to copy into guest RAM
//   --pc ADDR|SYM          start pc (default: ELF entry, else 0x10000000)
//   --set REG=VAL          set a register-block word before the start
//   --steps N              execute exactly N instructions
//   --until ADDR|SYM       execute until pc reaches ADDR (--max-steps bound)
//   --max-steps N          bound of --until (default 1000000)
//   --expect REG=VAL       check a register-block word at the end
//   --expect-mem ADDR|SYM[+OFF]:LEN=VAL   check LEN (1, 2, 4, 8) bytes of RAM
//   --print                print every register-block word at the end
//   --display              call cosim_display at the end
// Exit status: 0 when every check passed, 1 on a failed check or stop
// condition, 2 on a usage or set-up error.
#include <dlfcn.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cosim/cosim_api.h"
#include "elf_image.h"

namespace {

[[noreturn]] void die(const std::string &msg) {
  fprintf(stderr, "ref_driver: %s\n", msg.c_str());
  exit(2);
}

// Names of the register-block words, in block order, for a block size.
// Unknown sizes get raw word names w0, w1, ...
std::vector<std::string> block_names(size_t bytes) {
  std::vector<std::string> n;
  for (int i = 0; i < 32; i++) n.push_back("x" + std::to_string(i));
  for (int i = 0; i < 32; i++) n.push_back("f" + std::to_string(i));
  for (const char *s :
       {"mode", "mstatus", "sstatus", "mepc", "sepc", "mtval", "stval",
        "mtvec", "stvec", "mcause", "scause", "satp", "mip", "mie",
        "mscratch", "sscratch", "mideleg", "medeleg", "pc", "v", "mtval2",
        "mtinst", "hstatus", "hideleg", "hedeleg", "hcounteren", "htval",
        "htinst", "hgatp", "vsstatus", "vstvec", "vsepc", "vscause", "vstval",
        "vsatp", "vsscratch"})
    n.push_back(s);
  if (bytes == COSIM_VEC_REG_SIZE) {
    for (int i = 0; i < 32; i++) {
      n.push_back("v" + std::to_string(i) + "_0");
      n.push_back("v" + std::to_string(i) + "_1");
    }
    for (const char *s : {"vstart", "vxsat", "vxrm", "vcsr", "vl", "vtype",
                          "vlenb"})
      n.push_back(s);
  }
  if (bytes == COSIM_VEC_REG_SIZE || bytes == COSIM_HOST_REG_SIZE) {
    for (const char *s : {"fcsr", "tselect", "tdata1", "tinfo"})
      n.push_back(s);
  } else {
    n.clear();
    for (size_t i = 0; i < bytes / 8; i++) n.push_back("w" + std::to_string(i));
  }
  return n;
}

int word_index(const std::vector<std::string> &names, const std::string &reg) {
  static const char *abi[32] = {
      "zero", "ra", "sp", "gp", "tp",  "t0",  "t1", "t2", "s0", "s1", "a0",
      "a1",   "a2", "a3", "a4", "a5",  "a6",  "a7", "s2", "s3", "s4", "s5",
      "s6",   "s7", "s8", "s9", "s10", "s11", "t3", "t4", "t5", "t6"};
  for (size_t i = 0; i < names.size(); i++)
    if (names[i] == reg) return (int)i;
  if (!names.empty() && names[0] == "x0")
    for (int i = 0; i < 32; i++)
      if (reg == abi[i]) return i;
  if (reg.size() > 1 && reg[0] == 'w') {
    char *end;
    unsigned long i = strtoul(reg.c_str() + 1, &end, 10);
    if (*end == '\0' && i < names.size()) return (int)i;
  }
  return -1;
}

struct Ref {
  void *handle = nullptr;
  template <class F>
  F sym(const char *name, bool required) {
    void *p = dlsym(handle, name);
    if (!p && required) die(std::string("library lacks ") + name);
    return reinterpret_cast<F>(p);
  }
};

uint64_t parse_value(const std::string &text, const ElfImage &elf) {
  std::string base = text;
  uint64_t off = 0;
  size_t plus = text.find('+');
  if (plus != std::string::npos && plus > 0) {
    base = text.substr(0, plus);
    off = parse_value(text.substr(plus + 1), elf);
  }
  char *end = nullptr;
  errno = 0;
  uint64_t v = strtoull(base.c_str(), &end, 0);
  if (!base.empty() && *end == '\0' && errno == 0) return v + off;
  auto it = elf.symbols.find(base);
  if (it == elf.symbols.end()) die("unknown value or symbol '" + text + "'");
  return it->second + off;
}

std::pair<std::string, std::string> split(const std::string &s, char c) {
  size_t p = s.find(c);
  if (p == std::string::npos) die("expected '" + std::string(1, c) + "' in " + s);
  return {s.substr(0, p), s.substr(p + 1)};
}

}  // namespace

int main(int argc, char **argv) {
  std::string lib, flash, elf_path, pc_text, until_text;
  size_t block = COSIM_VEC_REG_SIZE;
  uint64_t ramsize = 0, steps = 0, max_steps = 1000000, golden_size = 0;
  bool have_ramsize = false, have_flash = false, print = false,
       display = false, have_steps = false;
  std::vector<std::string> sets, expects, expect_mems;

  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) die("missing value after " + a);
      return argv[++i];
    };
    if (a == "--lib") lib = next();
    else if (a == "--block") block = strtoull(next().c_str(), nullptr, 0);
    else if (a == "--ramsize") { ramsize = strtoull(next().c_str(), nullptr, 0); have_ramsize = true; }
    else if (a == "--flash") { flash = next(); have_flash = true; }
    else if (a == "--golden") golden_size = strtoull(next().c_str(), nullptr, 0);
    else if (a == "--elf") elf_path = next();
    else if (a == "--pc") pc_text = next();
    else if (a == "--set") sets.push_back(next());
    else if (a == "--steps") { steps = strtoull(next().c_str(), nullptr, 0); have_steps = true; }
    else if (a == "--until") until_text = next();
    else if (a == "--max-steps") max_steps = strtoull(next().c_str(), nullptr, 0);
    else if (a == "--expect") expects.push_back(next());
    else if (a == "--expect-mem") expect_mems.push_back(next());
    else if (a == "--print") print = true;
    else if (a == "--display") display = true;
    else die("unknown option " + a);
  }
  if (lib.empty()) die("--lib is required");
  if (block % 8 != 0 || block == 0 || block > 65536) die("bad --block size");

  ElfImage elf;
  std::string err;
  if (!elf_path.empty() && !read_elf_image(elf_path, elf, err)) die(err);

  Ref ref;
  ref.handle = dlopen(lib.c_str(), RTLD_LAZY | COSIM_REF_DEEPBIND);
  if (!ref.handle) die(std::string("cannot load library: ") + dlerror());
  auto init = ref.sym<cosim_init_fn>("cosim_init", true);
  auto regcpy = ref.sym<cosim_regcpy_fn>("cosim_regcpy", true);
  auto memcpy_ = ref.sym<cosim_memcpy_fn>("cosim_memcpy", true);
  auto exec = ref.sym<cosim_exec_fn>("cosim_exec", true);
  auto disp = ref.sym<cosim_display_fn>("cosim_display", true);
  auto memcpy_init = ref.sym<cosim_memcpy_init_fn>("cosim_memcpy_init", false);
  auto set_ramsize = ref.sym<cosim_set_ramsize_fn>("cosim_set_ramsize", false);
  auto load_flash = ref.sym<cosim_load_flash_fn>("cosim_load_flash", false);
  auto load_flash_v2 = ref.sym<cosim_load_flash_v2_fn>("cosim_load_flash_v2", false);

  if (have_ramsize) {
    if (!set_ramsize) die("library lacks cosim_set_ramsize");
    set_ramsize(ramsize);
  }
  init();
  if (load_flash) {
    load_flash(have_flash ? flash.c_str() : nullptr, 0);
  } else if (load_flash_v2 && have_flash) {
    FILE *fp = fopen(flash.c_str(), "rb");
    if (!fp) die("cannot open " + flash);
    std::vector<uint8_t> bytes;
    int c;
    while ((c = fgetc(fp)) != EOF) bytes.push_back((uint8_t)c);
    fclose(fp);
    load_flash_v2(bytes.data(), bytes.size());
  }
  for (ElfSegment &seg : elf.segments) {
    std::vector<uint8_t> bytes = seg.bytes;
    bytes.resize(seg.memsz, 0);
    if (memcpy_init)
      memcpy_init(seg.paddr, seg.bytes.data(), seg.bytes.size(), COSIM_TO_REF);
    else
      memcpy_(seg.paddr, seg.bytes.data(), seg.bytes.size(), COSIM_TO_REF);
    if (seg.memsz > seg.bytes.size())
      memcpy_(seg.paddr + seg.bytes.size(), bytes.data() + seg.bytes.size(),
              seg.memsz - seg.bytes.size(), COSIM_TO_REF);
  }

  // The golden memory outlives every call into the library.
  static std::vector<uint8_t> golden;
  if (golden_size) {
    auto put_gmaddr = ref.sym<void (*)(void *)>("cosim_put_gmaddr", true);
    const uint64_t ram_base = 0x80000000ull;
    golden.assign(golden_size, 0);
    for (const ElfSegment &seg : elf.segments) {
      if (seg.paddr < ram_base || seg.paddr - ram_base + seg.bytes.size() > golden_size)
        die("program segment outside the golden memory");
      if (!seg.bytes.empty())  // an empty segment may have no buffer at all
        memcpy(golden.data() + (seg.paddr - ram_base), seg.bytes.data(), seg.bytes.size());
    }
    put_gmaddr(golden.data());
  }

  std::vector<std::string> names = block_names(block);
  std::vector<uint64_t> regs(block / 8);
  regcpy(regs.data(), COSIM_TO_DUT, false);
  int pc_idx = word_index(names, "pc");
  if (pc_idx >= 0) {
    if (!pc_text.empty()) regs[pc_idx] = parse_value(pc_text, elf);
    else if (!elf_path.empty()) regs[pc_idx] = elf.entry;
  }
  for (const std::string &s : sets) {
    auto [reg, val] = split(s, '=');
    int idx = word_index(names, reg);
    if (idx < 0) die("unknown register " + reg);
    regs[idx] = parse_value(val, elf);
  }
  regcpy(regs.data(), COSIM_TO_REF, false);

  int status = 0;
  if (have_steps)
    for (uint64_t i = 0; i < steps; i++) exec(1);
  if (!until_text.empty()) {
    if (pc_idx < 0) die("--until needs a block with pc");
    uint64_t target = parse_value(until_text, elf);
    uint64_t n = 0;
    for (;;) {
      regcpy(regs.data(), COSIM_TO_DUT, false);
      if (regs[pc_idx] == target) break;
      if (n++ == max_steps) {
        fprintf(stderr, "ref_driver: pc did not reach 0x%" PRIx64
                        " within %" PRIu64 " instructions (pc 0x%" PRIx64 ")\n",
                target, max_steps, regs[pc_idx]);
        status = 1;
        break;
      }
      exec(1);
    }
  }
  regcpy(regs.data(), COSIM_TO_DUT, false);

  if (print)
    for (size_t i = 0; i < names.size(); i++)
      printf("%s=0x%016" PRIx64 "\n", names[i].c_str(), regs[i]);
  if (display) disp();

  for (const std::string &e : expects) {
    auto [reg, val] = split(e, '=');
    int idx = word_index(names, reg);
    if (idx < 0) die("unknown register " + reg);
    uint64_t want = parse_value(val, elf);
    if (regs[idx] != want) {
      printf("MISMATCH %s: got 0x%016" PRIx64 " expected 0x%016" PRIx64 "\n",
             reg.c_str(), regs[idx], want);
      status = 1;
    }
  }
  for (const std::string &e : expect_mems) {
    auto [where, val] = split(e, '=');
    auto [addr_text, len_text] = split(where, ':');
    uint64_t addr = parse_value(addr_text, elf);
    uint64_t len = strtoull(len_text.c_str(), nullptr, 0);
    if (len != 1 && len != 2 && len != 4 && len != 8) die("bad length in " + e);
    uint64_t got = 0;
    memcpy_(addr, &got, len, COSIM_TO_DUT);
    uint64_t want = parse_value(val, elf);
    if (len < 8) want &= (1ULL << (8 * len)) - 1;
    if (got != want) {
      printf("MISMATCH mem[0x%" PRIx64 ":%" PRIu64 "]: got 0x%" PRIx64
             " expected 0x%" PRIx64 "\n",
             addr, len, got, want);
      status = 1;
    }
  }
  fflush(stdout);
  // The library's fixed mappings live until the process ends; unloading is
  // left to exit.
  return status;
}
