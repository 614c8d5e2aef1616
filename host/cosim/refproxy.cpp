#include "cosim/refproxy.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/common.h"
#include "fpga/fpga.h"

namespace {

struct SlotInfo {
  int slot;
  const char* name;    // exported symbol
  const char* member;  // the proxy's field, named in failure messages
  int need;
};

#define COSIM_API_X_INFO(slot, name, member, need, result, host_params, ref_params) \
  {slot, #name, #member, need},
constexpr SlotInfo kSlots[] = {COSIM_API_FUNCTIONS(COSIM_API_X_INFO)};
#undef COSIM_API_X_INFO

static_assert(sizeof kSlots / sizeof kSlots[0] == COSIM_API_SLOT_COUNT);
constexpr bool slots_in_order() {
  for (int i = 0; i < COSIM_API_SLOT_COUNT; i++)
    if (kSlots[i].slot != i) return false;
  return true;
}
static_assert(slots_in_order(), "the function table lists the slots in order");
// Slots 0 to 9 are the always-required functions.
constexpr int kRequiredSlots = 10;
constexpr int kSetRamsizeSlot = 14;

[[noreturn]] void loading_failed(const char* what, const char* error, const char* func) {
  printf("Failed loading %s: %s\n", what, error);
  fflush(stdout);
  assertion_failed(what, __FILE__, __LINE__, func);
}

constexpr uint8_t kGuard[8] = {0xA5, 0x5A, 0xC3, 0x3C, 0x96, 0x69, 0xF0, 0x0F};

}  // namespace

// ---- loading and binding ---------------------------------------------------------

AbstractRefProxy::AbstractRefProxy(int core, uint64_t ram_size, const char* env_name,
                                   const char* file_name) {
  (void)core;
  so_handler = load_handler(env_name, file_name);
  bind(ram_size);
}

AbstractRefProxy::~AbstractRefProxy() {
  if (so_handler != nullptr) dlclose(so_handler);
  so_handler = nullptr;
}

void* AbstractRefProxy::load_handler(const char* env_name, const char* file_name) {
  if (cosim_ref_so != nullptr) {
    lib_path = cosim_ref_so;
  } else {
    if (env_name == nullptr || file_name == nullptr) {
      printf("FATAL: no reference model is given: name its library with --diff <path>\n");
      stop_program(1);
    }
    const char* dir = getenv(env_name);
    if (dir == nullptr) {
      printf("FATAL: $(%s) is not defined!\n", env_name);
      stop_program(1);
    }
    // The whole path is kept: a cut one could name another file.
    lib_path = std::string(dir) + "/" + file_name;
  }
  if (sim_verbose) eprintf("The reference model is %s\n", lib_path.c_str());

  void* h = dlopen(lib_path.c_str(), RTLD_LAZY | COSIM_REF_DEEPBIND);
  if (h == nullptr) {
    const char* err = dlerror();
    loading_failed("so_handler", err ? err : "unknown error", __func__);
  }
  return h;
}

void AbstractRefProxy::bind(uint64_t ram_size) {
  void* found[COSIM_API_SLOT_COUNT] = {};
  std::string errors[COSIM_API_SLOT_COUNT];
  auto lookup = [&](int slot) {
    dlerror();
    found[slot] = dlsym(so_handler, kSlots[slot].name);
    if (found[slot] == nullptr) {
      const char* err = dlerror();
      errors[slot] = err ? err : std::string("undefined symbol: ") + kSlots[slot].name;
    }
  };

  for (int i = 0; i < kRequiredSlots; i++) lookup(i);
  for (int i = 0; i < kRequiredSlots; i++)
    if (found[i] == nullptr) loading_failed(kSlots[i].member, errors[i].c_str(), __func__);
  for (int i = kRequiredSlots; i < COSIM_API_SLOT_COUNT; i++) lookup(i);

#define COSIM_API_X_ASSIGN(slot, name, member, need, result, host_params, ref_params) \
  member = reinterpret_cast<name##_fn>(found[slot]);
  COSIM_API_FUNCTIONS(COSIM_API_X_ASSIGN)
#undef COSIM_API_X_ASSIGN

  if (ram_size != 0) {
    if (ref_set_ramsize == nullptr)
      loading_failed(kSlots[kSetRamsizeSlot].member, errors[kSetRamsizeSlot].c_str(), __func__);
    ref_set_ramsize(ram_size);
  }
  ref_init();
}

// ---- RefProxy ------------------------------------------------------------------------

RefProxy::RefProxy(int core, uint64_t ram_size, const char* env_name, const char* file_name)
    : AbstractRefProxy(core, ram_size, env_name, file_name), regs_storage{} {
  check_register_form();
}

RefProxy::~RefProxy() {
  if (ref_close != nullptr) ref_close();
}

bool RefProxy::in_disambiguation_state() {
  return disambiguation_state != nullptr && disambiguation_state() != 0;
}

void RefProxy::check_register_form() {
  // One copy out of the REF into a guard-filled buffer far larger than any
  // form: the extent it wrote is the form it uses.
  std::vector<uint8_t> probe(4096);
  for (size_t i = 0; i < probe.size(); i++) probe[i] = kGuard[i % 8];
  ref_regcpy(probe.data(), COSIM_TO_DUT, false);
  size_t written = 0;
  for (size_t i = probe.size(); i > 0; i--) {
    if (probe[i - 1] != kGuard[(i - 1) % 8]) {
      written = (i + 7) / 8 * 8;
      break;
    }
  }
  if (written != COSIM_HOST_REG_SIZE) {
    printf(
        "The reference model %s copies a %zu-byte register block; this host needs the "
        "%d-byte form (the fast interpreter build)\n",
        library_path().c_str(), written, COSIM_HOST_REG_SIZE);
    stop_program(EXIT_FAILURE);
  }
}

void fill_reg_block(CosimRegBlock& b, const CoSimState& s) {
  memcpy(b.gpr, &s.regs_int, sizeof b.gpr);
  memcpy(b.fpr, &s.regs_fp, sizeof b.fpr);
  static_assert(sizeof(CSRState) == 18 * 8 && sizeof(HCSRState) == 17 * 8);
  memcpy(&b.mode, &s.csr, sizeof(CSRState));  // privilegeMode .. medeleg
  memcpy(&b.pc, &s.commit[0].pc, 8);
  memcpy(&b.v, &s.hcsr, sizeof(HCSRState));   // virtMode .. vsscratch
  memcpy(&b.fcsr, &s.fcsr, 8);
  memcpy(&b.tselect, &s.trigger, sizeof(TriggerCSRState));
}

void RefProxy::regcpy(const CoSimState* state) {
  fill_reg_block(regs, *state);
  ref_regcpy(&regs, COSIM_TO_REF, false);
}

void RefProxy::do_csr_waive(CosimRegBlock& dut) const { dut.mip = regs.mip; }

namespace {

// Bitwise OR of the differences between `n` 64-bit words at `a` and at `b`;
// 0 when they are equal.  The words may sit unaligned (the record is
// packed); the loop has no branch and vectorises.
inline uint64_t word_diff(const void* a, const void* b, size_t n) {
  const auto* pa = static_cast<const unsigned char*>(a);
  const auto* pb = static_cast<const unsigned char*>(b);
  uint64_t acc = 0;
  for (size_t i = 0; i < n; i++) {
    uint64_t x, y;
    memcpy(&x, pa + 8 * i, 8);
    memcpy(&y, pb + 8 * i, 8);
    acc |= x ^ y;
  }
  return acc;
}

// The waived word of the CSR part, the one do_csr_waive overwrites.
constexpr size_t kMipWord = offsetof(CSRState, mip) / 8;
constexpr size_t kCsrWords = sizeof(CSRState) / 8;
static_assert(offsetof(CosimRegBlock, mip) - offsetof(CosimRegBlock, mode) == 8 * kMipWord);

}  // namespace

int RefProxy::compare(const CoSimState* state) {
  // The design's view of the block is not built: each part of the record is
  // held against its words of the block in place, skipping the pc and the
  // word do_csr_waive exempts (mip).
  const auto* block = reinterpret_cast<const unsigned char*>(&regs);
  const auto* csr = reinterpret_cast<const unsigned char*>(&state->csr);
  if (word_diff(&state->regs_int, block + offsetof(CosimRegBlock, gpr), 32) != 0) return 1;
  uint64_t diff =
      word_diff(csr, block + offsetof(CosimRegBlock, mode), kMipWord) |
      word_diff(csr + 8 * (kMipWord + 1), block + offsetof(CosimRegBlock, mie),
                kCsrWords - kMipWord - 1) |
      word_diff(&state->trigger, block + offsetof(CosimRegBlock, tselect), 3) |
      word_diff(&state->hcsr, block + offsetof(CosimRegBlock, v), sizeof(HCSRState) / 8) |
      word_diff(&state->fcsr, block + offsetof(CosimRegBlock, fcsr), 1) |
      word_diff(&state->regs_fp, block + offsetof(CosimRegBlock, fpr), 32);
  return diff != 0 ? 1 : 0;
}

// ---- display -----------------------------------------------------------------------

const RegName kRegDisplayOrder[] = {
    {"$0", 0},      {"ra", 1},        {"sp", 2},        {"gp", 3},        {"tp", 4},
    {"t0", 5},      {"t1", 6},        {"t2", 7},        {"s0", 8},        {"s1", 9},
    {"a0", 10},     {"a1", 11},       {"a2", 12},       {"a3", 13},       {"a4", 14},
    {"a5", 15},     {"a6", 16},       {"a7", 17},       {"s2", 18},       {"s3", 19},
    {"s4", 20},     {"s5", 21},       {"s6", 22},       {"s7", 23},       {"s8", 24},
    {"s9", 25},     {"s10", 26},      {"s11", 27},      {"t3", 28},       {"t4", 29},
    {"t5", 30},     {"t6", 31},
    {"ft0", 32},    {"ft1", 33},      {"ft2", 34},      {"ft3", 35},      {"ft4", 36},
    {"ft5", 37},    {"ft6", 38},      {"ft7", 39},      {"fs0", 40},      {"fs1", 41},
    {"fa0", 42},    {"fa1", 43},      {"fa2", 44},      {"fa3", 45},      {"fa4", 46},
    {"fa5", 47},    {"fa6", 48},      {"fa7", 49},      {"fs2", 50},      {"fs3", 51},
    {"fs4", 52},    {"fs5", 53},      {"fs6", 54},      {"fs7", 55},      {"fs8", 56},
    {"fs9", 57},    {"fs10", 58},     {"fs11", 59},     {"ft8", 60},      {"ft9", 61},
    {"ft10", 62},   {"ft11", 63},
    {"mode", 64},   {"mstatus", 65},  {"sstatus", 66},  {"mepc", 67},     {"sepc", 68},
    {"mtval", 69},  {"stval", 70},    {"mtvec", 71},    {"stvec", 72},    {"mcause", 73},
    {"scause", 74}, {"satp", 75},     {"mip", 76},      {"mie", 77},      {"mscratch", 78},
    {"sscratch", 79}, {"mideleg", 80}, {"medeleg", 81},
    {"v", 83},      {"mtval2", 84},   {"mtinst", 85},   {"hstatus", 86},  {"hideleg", 87},
    {"hedeleg", 88}, {"hcounteren", 89}, {"htval", 90}, {"htinst", 91},   {"hgatp", 92},
    {"vsstatus", 93}, {"vstvec", 94}, {"vsepc", 95},    {"vscause", 96},  {"vstval", 97},
    {"vsatp", 98},  {"vsscratch", 99},
    {"fcsr", 100},  {"tselect", 101}, {"tdata1", 102},  {"tinfo", 103},
};
const int kRegDisplayCount = sizeof kRegDisplayOrder / sizeof kRegDisplayOrder[0];
static_assert(sizeof kRegDisplayOrder / sizeof kRegDisplayOrder[0] == 103,
              "every word but pc is shown");

void RefProxy::display(const CoSimState* state) {
  if (state == nullptr) {
    ref_reg_display();
    return;
  }
  CosimRegBlock dut;
  fill_reg_block(dut, *state);
  do_csr_waive(dut);
  const auto* wrong = reinterpret_cast<const uint64_t*>(&dut);
  const auto* right = reinterpret_cast<const uint64_t*>(&regs);
  uint64_t pc;
  memcpy(&pc, &state->commit[0].pc, 8);
  for (const RegName& r : kRegDisplayOrder) {
    if (right[r.word] != wrong[r.word] && sim_verbose) {
      eprintf("%7s different at pc = 0x%010lx, right= 0x%016lx, wrong = 0x%016lx\n", r.name,
              static_cast<unsigned long>(pc), static_cast<unsigned long>(right[r.word]),
              static_cast<unsigned long>(wrong[r.word]));
    }
  }
}

// ---- flash ---------------------------------------------------------------------------

void RefProxy::flash_init(const void* bytes, uint64_t size, const char* path) {
  if (load_flash_bin_v2 != nullptr) {
    load_flash_bin_v2(bytes, size);
  } else if (load_flash_bin != nullptr) {
    load_flash_bin(path, size);
  } else {
    printf("Require load_flash_bin or load_flash_bin_v2 to initialize the flash\n");
    fflush(stdout);
    host_assert(load_flash_bin != nullptr || load_flash_bin_v2 != nullptr);
  }
}

// ---- variants ------------------------------------------------------------------------

VorelProxy::VorelProxy(int core, uint64_t ram_size)
    : RefProxy(core, ram_size, "VOREL_HOME", "build/riscv64-vorel-interpreter-so") {}

KestinProxy::KestinProxy(int core, uint64_t ram_size)
    : RefProxy(core, ram_size, "KESTIN_HOME", "cosim/build/riscv64-kestin-so") {}

LinkedProxy::LinkedProxy(int core, uint64_t ram_size) : RefProxy(core, ram_size, nullptr, nullptr) {}
