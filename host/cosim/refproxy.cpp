#include "cosim/refproxy.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "common/common.h"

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

char* cosim_ref_so = nullptr;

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

// ---- the register block -------------------------------------------------------------

namespace {

// How a part of the state record is used besides filling the block.
enum class PartUse {
  kCompared,  // held against the REF's words
  kWaived,    // not compared: the board does not report it (mip)
  kPc,        // the pc of the first commit slot, which the checker holds itself
};

// One part of the register block: `words` 64-bit words of the record at byte
// `state` fill the block from word `word` on; `names` names each word.
struct RegPart {
  size_t state;
  int word;
  int words;
  PartUse use;
  const char* const* names;
};

constexpr const char* kGprNames[] = {"$0", "ra", "sp",  "gp",  "tp", "t0", "t1", "t2",
                                     "s0", "s1", "a0",  "a1",  "a2", "a3", "a4", "a5",
                                     "a6", "a7", "s2",  "s3",  "s4", "s5", "s6", "s7",
                                     "s8", "s9", "s10", "s11", "t3", "t4", "t5", "t6"};
constexpr const char* kFprNames[] = {"ft0", "ft1", "ft2",  "ft3",  "ft4", "ft5", "ft6",  "ft7",
                                     "fs0", "fs1", "fa0",  "fa1",  "fa2", "fa3", "fa4",  "fa5",
                                     "fa6", "fa7", "fs2",  "fs3",  "fs4", "fs5", "fs6",  "fs7",
                                     "fs8", "fs9", "fs10", "fs11", "ft8", "ft9", "ft10", "ft11"};
constexpr const char* kCsrNames[] = {"mode",  "mstatus", "sstatus", "mepc",   "sepc",   "mtval",
                                     "stval", "mtvec",   "stvec",   "mcause", "scause", "satp"};
constexpr const char* kMipNames[] = {"mip"};
constexpr const char* kCsrTailNames[] = {"mie", "mscratch", "sscratch", "mideleg", "medeleg"};
constexpr const char* kPcNames[] = {"pc"};
constexpr const char* kHcsrNames[] = {"v",        "mtval2",     "mtinst", "hstatus", "hideleg",
                                      "hedeleg",  "hcounteren", "htval",  "htinst",  "hgatp",
                                      "vsstatus", "vstvec",     "vsepc",  "vscause", "vstval",
                                      "vsatp",    "vsscratch"};
constexpr const char* kFcsrNames[] = {"fcsr"};
constexpr const char* kTriggerNames[] = {"tselect", "tdata1", "tinfo"};

#define REG_PART(state_field, block_field, names, use) \
  RegPart { \
    offsetof(CoSimState, state_field), static_cast<int>(offsetof(CosimRegBlock, block_field) / 8), \
        static_cast<int>(sizeof names / sizeof names[0]), PartUse::use, names \
  }
// The one map between the state record and the REF register block, in block
// order: filling, comparing and display all go through it.
constexpr RegPart kRegParts[] = {
    REG_PART(regs_int, gpr, kGprNames, kCompared),
    REG_PART(regs_fp, fpr, kFprNames, kCompared),
    REG_PART(csr.privilegeMode, mode, kCsrNames, kCompared),  // mode .. satp
    REG_PART(csr.mip, mip, kMipNames, kWaived),
    REG_PART(csr.mie, mie, kCsrTailNames, kCompared),  // mie .. medeleg
    REG_PART(commit[0].pc, pc, kPcNames, kPc),
    REG_PART(hcsr, v, kHcsrNames, kCompared),  // v .. vsscratch
    REG_PART(fcsr, fcsr, kFcsrNames, kCompared),
    REG_PART(trigger, tselect, kTriggerNames, kCompared),
};
#undef REG_PART
constexpr int kRegPartCount = sizeof kRegParts / sizeof kRegParts[0];

// The parts tile the block in order, and each record struct is taken whole.
constexpr bool parts_tile_the_block() {
  int next = 0;
  for (const RegPart& p : kRegParts) {
    if (p.word != next) return false;
    next += p.words;
  }
  return next == COSIM_HOST_REG_SIZE / 8;
}
static_assert(parts_tile_the_block(), "every block word is filled once, in order");
static_assert(sizeof(ArchIntRegState) == 32 * 8 && sizeof(ArchFpRegState) == 32 * 8);
static_assert(sizeof(CSRState) == 18 * 8 && offsetof(CSRState, mip) == 12 * 8 &&
              offsetof(CSRState, mie) == 13 * 8);
static_assert(sizeof(HCSRState) == 17 * 8 && sizeof(FpCSRState) == 8 &&
              sizeof(TriggerCSRState) == 3 * 8);

// The display order: every word but the pc, in block order.
constexpr int count_shown() {
  int n = 0;
  for (const RegPart& p : kRegParts)
    if (p.use != PartUse::kPc) n += p.words;
  return n;
}
constexpr int kShownCount = count_shown();
constexpr std::array<RegName, kShownCount> shown_words() {
  std::array<RegName, kShownCount> out{};
  int n = 0;
  for (const RegPart& p : kRegParts)
    if (p.use != PartUse::kPc)
      for (int i = 0; i < p.words; i++) out[n++] = RegName{p.names[i], p.word + i};
  return out;
}
constexpr std::array<RegName, kShownCount> kShown = shown_words();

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

// The compared parts, unrolled at compile time so that each difference has
// constant offsets and length.
template <size_t... I>
inline uint64_t compared_diff(const unsigned char* state, const unsigned char* block,
                              std::index_sequence<I...>) {
  return ((kRegParts[I].use == PartUse::kCompared
               ? word_diff(state + kRegParts[I].state, block + 8 * kRegParts[I].word,
                           kRegParts[I].words)
               : 0) |
          ...);
}

}  // namespace

const RegName* const kRegDisplayOrder = kShown.data();
const int kRegDisplayCount = kShownCount;
static_assert(kShownCount == 103, "every word but pc is shown");

void fill_reg_block(CosimRegBlock& b, const CoSimState& s) {
  auto* block = reinterpret_cast<unsigned char*>(&b);
  const auto* state = reinterpret_cast<const unsigned char*>(&s);
  for (const RegPart& p : kRegParts) memcpy(block + 8 * p.word, state + p.state, 8 * p.words);
}

void RefProxy::regcpy(const CoSimState* state) {
  fill_reg_block(regs, *state);
  ref_regcpy(&regs, COSIM_TO_REF, false);
}

void RefProxy::do_csr_waive(CosimRegBlock& dut) const {
  auto* to = reinterpret_cast<uint64_t*>(&dut);
  const auto* from = reinterpret_cast<const uint64_t*>(&regs);
  for (const RegPart& p : kRegParts)
    if (p.use == PartUse::kWaived)
      for (int i = 0; i < p.words; i++) to[p.word + i] = from[p.word + i];
}

int RefProxy::compare(const CoSimState* state) {
  // The design's view of the block is not built: each compared part of the
  // record is held against its words of the block in place.
  uint64_t diff = compared_diff(reinterpret_cast<const unsigned char*>(state),
                                reinterpret_cast<const unsigned char*>(&regs),
                                std::make_index_sequence<kRegPartCount>{});
  return diff != 0 ? 1 : 0;
}

// ---- display -----------------------------------------------------------------------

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
  for (const RegName& r : kShown) {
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

LinkedProxy::LinkedProxy(int core, uint64_t ram_size)
    : RefProxy(core, ram_size, nullptr, nullptr) {}
