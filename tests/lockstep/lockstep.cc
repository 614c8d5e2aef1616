// lockstep: runs one RISC-V program on two models at once, the reference
// interpreter (a REF library loaded through the REF API) and an
// ISA-simulator hart built in this process, one instruction at a time, and
// compares their architectural state after every instruction.
//
// Usage: lockstep --lib PATH --elf PATH [options]
//   --lib PATH         REF library (the interpreter's fast build)
//   --elf PATH         program, linked at 0x80000000, entry _start; it ends
//                      when both models reach the symbol `pass`
//   --isa STR          ISA string of the simulator hart (default: the
//                      interpreter's configuration)
//   --allow PATH       allow-list of specified differences (see
//                      allowlist.txt for the form)
//   --max-steps N      bound on the instructions run (default 1000000)
//   --quiet            no summary line on success
// The fast build's register block (the host's 832-byte form) carries no
// vector registers: programs store them to memory (at lockstep_vdump), which
// is compared after every instruction over [lockstep_data, _end) (else the
// whole image); vstart, vxsat, vxrm, vl and vtype come from the CSR image.
// Exit status: 0 when both reached `pass` with no difference outside the
// allow-list; 1 at the first difference (the report names the instruction,
// both values and the last 32 instructions); 2 when the bound was reached;
// 64 for a usage or set-up error.
#include <dlfcn.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cosim/cosim_api.h"
#include "disasm/disasm.h"
#include "elf_image.h"
#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/memlayout.h"
#include "riscv/processor.h"
#include "riscv/sim.h"

namespace {

constexpr int USAGE_ERROR = 64;
constexpr reg_t RAM_BASE = 0x80000000;
constexpr size_t SIM_RAM_SIZE = 4 << 20;
constexpr size_t HISTORY = 32;

// The interpreter's configuration (VLEN 128) as the simulator names it: the
// extensions both models implement.
const char* const DEFAULT_ISA =
    "rv64imafdcvh_zicsr_zifencei_zicond_zba_zbb_zbc_zbs_zbkb_zbkc_zbkx_zknd_zkne_zknh_zksed_zksh_"
    "zfh_zfa_zcb_zacas_zvfh_zvbb_zvl128b_smdbltrp_ssdbltrp_smrnmi";

[[noreturn]] void die(const std::string& msg) {
  fprintf(stderr, "lockstep: %s\n", msg.c_str());
  exit(USAGE_ERROR);
}

// The REF API bound by name, one pointer per slot.
struct ref_api_t {
#define REF_SLOT(slot, name, member, need, result, host_params, ref_params) \
  result(*member) host_params = nullptr;
  COSIM_API_FUNCTIONS(REF_SLOT)
#undef REF_SLOT

  void bind(void* handle) {
#define REF_BIND(slot, name, member, need, result, host_params, ref_params)  \
  member = reinterpret_cast<decltype(member)>(dlsym(handle, #name));        \
  if (!member && need != COSIM_OPTIONAL) die("the library lacks " #name);
    COSIM_API_FUNCTIONS(REF_BIND)
#undef REF_BIND
  }
};

// Bits of an item left out of the comparison, always or only while another
// item (as the interpreter holds it) has a given value.
struct allow_rule_t {
  uint64_t bits;
  std::string when_item;  // empty: always
  uint64_t when_value = 0;
  bool below = false;  // when_item < when_value rather than ==
};

struct allow_t {
  std::map<std::string, std::vector<allow_rule_t>> rules;  // item -> rules
  // The bits of the item that count; `lookup` gives another item's value.
  uint64_t mask(const std::string& item, const std::function<bool(const std::string&, uint64_t*)>& lookup) const {
    auto it = rules.find(item);
    if (it == rules.end()) return ~uint64_t(0);
    uint64_t m = ~uint64_t(0);
    for (const allow_rule_t& r : it->second) {
      uint64_t v;
      if (r.when_item.empty() || (lookup(r.when_item, &v) && (r.below ? v < r.when_value : v == r.when_value)))
        m &= ~r.bits;
    }
    return m;
  }
};

// Allow-list lines: "<item> <bits> [when <item>=<value>]" or "... when
// <item><<value>" (numbers in hex);
// '#' starts a comment.
allow_t read_allow_list(const std::string& path) {
  allow_t a;
  std::ifstream in(path);
  if (!in) die("cannot open allow-list " + path);
  std::string line;
  int n = 0;
  auto number = [&](const std::string& text) {
    char* end;
    errno = 0;
    uint64_t v = strtoull(text.c_str(), &end, 16);
    if (text.empty() || *end || errno) die(path + ":" + std::to_string(n) + ": bad number " + text);
    return v;
  };
  while (std::getline(in, line)) {
    n++;
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string item, bits, when, cond, extra;
    if (!(words >> item)) continue;
    if (!(words >> bits)) die(path + ":" + std::to_string(n) + ": expected <item> <bits>");
    allow_rule_t r{number(bits), "", 0};
    if (words >> when) {
      size_t eq;
      if (when != "when" || !(words >> cond) || (eq = cond.find_first_of("=<")) == std::string::npos ||
          (words >> extra))
        die(path + ":" + std::to_string(n) + ": expected when <item>=<value> or <item><<value>");
      r.below = cond[eq] == '<';
      r.when_item = cond.substr(0, eq);
      r.when_value = number(cond.substr(eq + 1));
      if (r.when_item != "mcause" && r.when_item != "scause" && r.when_item != "step")
        die(path + ":" + std::to_string(n) + ": a condition names mcause, scause or step");
    }
    a.rules[item].push_back(r);
  }
  return a;
}

struct history_entry_t {
  reg_t pc;
  reg_t bits;
};

class lockstep_t {
 public:
  lockstep_t(const std::string& lib, const std::string& isa, const ElfImage& elf, allow_t allow)
      : elf(elf), allow(std::move(allow)), isa(isa), cfg(make_cfg(this->isa.c_str())),
        mems(make_mems(cfg.mem_layout)) {
    handle = dlopen(lib.c_str(), RTLD_LAZY | COSIM_REF_DEEPBIND);
    if (!handle) die(std::string("cannot load library: ") + dlerror());
    ref.bind(handle);
    // The simulator as its standalone driver builds it: RAM, boot ROM,
    // devices and one hart; the hart is then run one instruction at a time
    // from the program's entry instead of through the host-target loop.
    sim = std::make_unique<sim_t>(&cfg, false, mems, std::vector<device_factory_sargs_t>{},
                                  std::vector<std::string>{}, debug_module_config_t(), nullptr, true,
                                  nullptr, false, nullptr);
    hart = sim->get_core(0);
    find_data_range();
    load();
  }

  ~lockstep_t() {
    sim.reset();
    for (auto& [base, mem] : mems) delete mem;
  }

  // Steps both models to `pass`; the exit status.
  int run(uint64_t max_steps, bool quiet) {
    auto pass = elf.symbols.find("pass");
    if (pass == elf.symbols.end()) die("the program has no symbol `pass`");
    if (int s = compare(); s) return s;
    for (steps = 0; steps < max_steps; steps++) {
      const reg_t pc = hart->get_state()->pc;
      if (pc == pass->second && ref_block[COSIM_PC_WORD] == pc) {
        if (!quiet) printf("lockstep: %" PRIu64 " instructions, no difference\n", steps);
        return 0;
      }
      history.push_back({pc, fetch_bits(pc)});
      if (history.size() > HISTORY) history.erase(history.begin());
      ref.ref_exec(1);
      sim->step(1);
      if (int s = compare(); s) return s;
    }
    fprintf(stderr, "lockstep: `pass` not reached within %" PRIu64 " instructions (pc 0x%" PRIx64 ")\n",
            max_steps, hart->get_state()->pc);
    return 2;
  }

 private:
  static constexpr size_t COSIM_PC_WORD = offsetof(CosimRegBlock, pc) / 8;

  static cfg_t make_cfg(const char* isa) {
    cfg_t c;
    c.isa = isa;
    c.priv = "MSU";
    c.pmpregions = 0;
    c.num_triggers = 0;
    c.misaligned = false;
    c.always_update_vtype = true;
    c.mem_layout = {mem_cfg_t(RAM_BASE, SIM_RAM_SIZE)};
    return c;
  }

  void find_data_range() {
    auto lo = elf.symbols.find("lockstep_data");
    auto hi = elf.symbols.find("_end");
    for (const ElfSegment& s : elf.segments) {
      data_lo = std::min(data_lo, s.paddr);
      data_hi = std::max(data_hi, s.paddr + s.memsz);
    }
    if (lo != elf.symbols.end()) data_lo = lo->second;
    if (hi != elf.symbols.end()) data_hi = hi->second;
    if (data_lo < RAM_BASE || data_hi > RAM_BASE + SIM_RAM_SIZE || data_lo > data_hi)
      die("the program does not fit the simulator's RAM");
  }

  void load() {
    ref.ref_set_ramsize(0x7ff80000000ull);
    ref.ref_init();
    if (ref.load_flash_bin) ref.load_flash_bin(nullptr, 0);
    for (const ElfSegment& seg : elf.segments) {
      if (seg.paddr < RAM_BASE || seg.paddr - RAM_BASE + seg.memsz > SIM_RAM_SIZE)
        die("program segment outside the simulator's RAM");
      std::vector<uint8_t> bytes = seg.bytes;
      bytes.resize(seg.memsz, 0);
      if (bytes.empty()) continue;
      if (ref.ref_memcpy_init)
        ref.ref_memcpy_init(seg.paddr, bytes.data(), bytes.size(), COSIM_TO_REF);
      else
        ref.ref_memcpy(seg.paddr, bytes.data(), bytes.size(), COSIM_TO_REF);
      sim_copy(seg.paddr, bytes.data(), bytes.size(), true);
    }
    ref_block.assign(COSIM_HOST_REG_SIZE / 8, 0);
    ref.ref_regcpy(ref_block.data(), COSIM_TO_DUT, false);
    ref_block[COSIM_PC_WORD] = elf.entry;
    ref.ref_regcpy(ref_block.data(), COSIM_TO_REF, false);
    hart->get_state()->pc = elf.entry;
  }

  // Copies between the simulator's RAM and a buffer, page by page (the RAM
  // holds its pages apart).
  void sim_copy(reg_t addr, void* buf, size_t n, bool to_sim) {
    auto* p = static_cast<uint8_t*>(buf);
    while (n) {
      const size_t chunk = std::min<size_t>(n, mem_t::PAGE_SIZE - addr % mem_t::PAGE_SIZE);
      char* host = sim->addr_to_mem(addr);
      if (!host) die("address outside the simulator's RAM");
      if (to_sim)
        memcpy(host, p, chunk);
      else
        memcpy(p, host, chunk);
      addr += chunk;
      p += chunk;
      n -= chunk;
    }
  }

  reg_t fetch_bits(reg_t pc) {
    if (pc < RAM_BASE || pc + 4 > RAM_BASE + SIM_RAM_SIZE) return 0;
    uint32_t w;
    sim_copy(pc, &w, 4, false);
    return (w & 3) == 3 ? w : (w & 0xffff);
  }

  std::string disasm(reg_t bits) { return hart->get_disassembler()->disassemble(insn_t(bits)); }

  // Compares everything; 0, or 1 after the report of the first difference.
  int compare() {
    ref.ref_regcpy(ref_block.data(), COSIM_TO_DUT, false);
    state_t& s = *hart->get_state();
    const auto* rb = reinterpret_cast<const CosimRegBlock*>(ref_block.data());
    auto csr = [&](int n) { return hart->get_csr(n); };

    if (!same("pc", rb->pc, s.pc)) return report();
    for (int i = 1; i < NXPR; i++)
      if (!same(std::string("x") + std::to_string(i), rb->gpr[i], s.xpr[i])) return report();
    for (int i = 0; i < NFPR; i++)
      if (!same(std::string("f") + std::to_string(i), rb->fpr[i], s.fpr[i].v[0])) return report();
    if (!same("mode", rb->mode, s.prv)) return report();
    const std::pair<const char*, std::pair<uint64_t, uint64_t>> csrs[] = {
        {"mstatus", {rb->mstatus, s.mstatus->read()}},
        {"mepc", {rb->mepc, s.mepc->read()}},
        {"mtval", {rb->mtval, s.mtval->read()}},
        {"mtvec", {rb->mtvec, s.mtvec->read()}},
        {"mcause", {rb->mcause, s.mcause->read()}},
        {"mie", {rb->mie, s.mie->read()}},
        {"mscratch", {rb->mscratch, s.mscratch->read()}},
        {"mideleg", {rb->mideleg, s.mideleg->read()}},
        {"medeleg", {rb->medeleg, s.medeleg->read()}},
        {"sstatus", {rb->sstatus, s.nonvirtual_sstatus->read()}},
        {"sepc", {rb->sepc, s.nonvirtual_sepc->read()}},
        {"stval", {rb->stval, s.nonvirtual_stval->read()}},
        {"stvec", {rb->stvec, s.nonvirtual_stvec->read()}},
        {"scause", {rb->scause, s.nonvirtual_scause->read()}},
        {"sscratch", {rb->sscratch, s.nonvirtual_sscratch->read()}},
        {"satp", {rb->satp, s.nonvirtual_satp->read()}},
        {"fcsr", {rb->fcsr, csr(csr_num::fcsr)}},
    };
    for (const auto& [name, v] : csrs)
      if (!same(name, v.first, v.second)) return report();

    if (hart->VU().VLEN) {
      std::vector<uint64_t> image(COSIM_CSR_IMAGE_WORDS);
      ref.ref_csrcpy(image.data(), COSIM_TO_DUT);
      const std::pair<const char*, int> vcsrs[] = {
          {"vstart", csr_num::vstart}, {"vxsat", csr_num::vxsat}, {"vxrm", csr_num::vxrm},
          {"vl", csr_num::vl},         {"vtype", csr_num::vtype},
      };
      for (const auto& [name, num] : vcsrs)
        if (!same(name, image[num], csr(num))) return report();
    }

    // Memory of the data range, one doubleword at a time.
    const size_t n = data_hi - data_lo;
    ref_mem.resize(n);
    if (n) ref.ref_memcpy(data_lo, ref_mem.data(), n, COSIM_TO_DUT);
    sim_mem.resize(n);
    if (n) sim_copy(data_lo, sim_mem.data(), n, false);
    const uint8_t* mine = sim_mem.data();
    if (n && memcmp(ref_mem.data(), mine, n) != 0) {
      for (size_t off = 0; off < n; off += 8) {
        uint64_t a = 0, b = 0;
        memcpy(&a, ref_mem.data() + off, std::min<size_t>(8, n - off));
        memcpy(&b, mine + off, std::min<size_t>(8, n - off));
        char name[40];
        snprintf(name, sizeof name, "mem[0x%" PRIx64 "]", uint64_t(data_lo + off));
        if (!same(name, a, b)) return report();
      }
    }
    return 0;
  }

  // Records the first difference outside the allow-list.
  bool same(const std::string& item, uint64_t ref_value, uint64_t sim_value) {
    if (ref_value == sim_value) return true;
    const auto* rb = reinterpret_cast<const CosimRegBlock*>(ref_block.data());
    auto lookup = [&](const std::string& name, uint64_t* v) {
      if (name == "mcause") *v = rb->mcause;
      else if (name == "scause") *v = rb->scause;
      else if (name == "step") *v = history.empty() ? 0 : steps + 1;
      else return false;
      return true;
    };
    if (((ref_value ^ sim_value) & allow.mask(item, lookup)) == 0) return true;
    diff_item = item;
    diff_ref = ref_value;
    diff_sim = sim_value;
    return false;
  }

  int report() {
    fflush(stdout);
    if (history.empty()) {
      printf("lockstep: the models differ before the first instruction\n");
    } else {
      const history_entry_t& h = history.back();
      printf("lockstep: difference after instruction %" PRIu64 " at pc 0x%016" PRIx64 ": %s (0x%0*" PRIx64
             ")\n",
             steps + 1, h.pc, disasm(h.bits).c_str(), (h.bits & 3) == 3 ? 8 : 4, h.bits);
    }
    printf("  %s: interpreter 0x%016" PRIx64 "  simulator 0x%016" PRIx64 "\n", diff_item.c_str(), diff_ref,
           diff_sim);
    {
      const auto* rb = reinterpret_cast<const CosimRegBlock*>(ref_block.data());
      const state_t& st = *hart->get_state();
      printf("  interpreter: pc 0x%" PRIx64 " mcause 0x%" PRIx64 " mtval 0x%" PRIx64 "\n", rb->pc, rb->mcause,
             rb->mtval);
      printf("  simulator:   pc 0x%" PRIx64 " mcause 0x%" PRIx64 " mtval 0x%" PRIx64 "\n", st.pc,
             st.mcause->read(), st.mtval->read());
    }
    if (diff_item.rfind("mem[", 0) == 0) {
      // A vector register dump names the register it holds.
      auto dump = elf.symbols.find("lockstep_vdump");
      reg_t addr = strtoull(diff_item.c_str() + 4, nullptr, 16);
      if (dump != elf.symbols.end() && addr >= dump->second && addr < dump->second + 32 * 16)
        printf("  (the dump of v%d)\n", int((addr - dump->second) / 16));
    }
    printf("last %zu instructions (oldest first):\n", history.size());
    for (const history_entry_t& h : history)
      printf("  0x%016" PRIx64 "  %0*" PRIx64 "  %s\n", h.pc, (h.bits & 3) == 3 ? 8 : 4, h.bits,
             disasm(h.bits).c_str());
    fflush(stdout);
    return 1;
  }

  const ElfImage& elf;
  allow_t allow;
  std::string isa;  // held for cfg
  cfg_t cfg;
  std::vector<std::pair<reg_t, abstract_mem_t*>> mems;
  std::unique_ptr<sim_t> sim;
  processor_t* hart = nullptr;
  void* handle = nullptr;
  ref_api_t ref;
  std::vector<uint64_t> ref_block;
  std::vector<uint8_t> ref_mem, sim_mem;
  reg_t data_lo = ~reg_t(0), data_hi = 0;
  std::vector<history_entry_t> history;
  uint64_t steps = 0;
  std::string diff_item;
  uint64_t diff_ref = 0, diff_sim = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string lib, elf_path, allow_path, isa = DEFAULT_ISA;
  uint64_t max_steps = 1000000;
  bool quiet = false;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) die("missing value after " + a);
      return argv[++i];
    };
    if (a == "--lib") lib = next();
    else if (a == "--elf") elf_path = next();
    else if (a == "--allow") allow_path = next();
    else if (a == "--isa") isa = next();
    else if (a == "--max-steps") max_steps = strtoull(next().c_str(), nullptr, 0);
    else if (a == "--quiet") quiet = true;
    else die("unknown option " + a);
  }
  if (lib.empty() || elf_path.empty()) die("usage: lockstep --lib PATH --elf PATH [options]");
  ElfImage elf;
  std::string err;
  if (!read_elf_image(elf_path, elf, err)) die(err);
  allow_t allow;
  if (!allow_path.empty()) allow = read_allow_list(allow_path);
  try {
    lockstep_t l(lib, isa, elf, std::move(allow));
    return l.run(max_steps, quiet);
  } catch (const std::exception& e) {
    die(e.what());
  }
}
