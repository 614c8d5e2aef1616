/*
 * Implements RefModel and the word-name lookup. The constructor opens the model library with
 * dlopen and binds its cosim_* entry points once: required ones throw when missing, optional ones
 * stay null and are checked at each use. The library's register block lives in raw_, sized to the
 * library's own form. read_block and write_block convert raw_ to and from the 104-word HostBlock.
 * They copy the first 100 words straight across and map host words 100 to 103 to the last four
 * words of raw_.
 */
#include "ref_model.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

namespace boardsim {

// The table is built once, by the lambda, into a function-local static. It holds 103 entries: 32
// integer, 32 floating-point, 18 words from kMode (64 to 81), 17 from kVirt (83 to 99), then 100
// to 103. Word 82, the pc, has no name.
const std::vector<NamedWord>& compared_words() {
  static const std::vector<NamedWord> table = [] {
    static const char* gpr[32] = {"$0", "ra", "sp", "gp", "tp", "t0", "t1", "t2",
                                  "s0", "s1", "a0", "a1", "a2", "a3", "a4", "a5",
                                  "a6", "a7", "s2", "s3", "s4", "s5", "s6", "s7",
                                  "s8", "s9", "s10", "s11", "t3", "t4", "t5", "t6"};
    static const char* fpr[32] = {"ft0", "ft1", "ft2", "ft3", "ft4", "ft5", "ft6", "ft7",
                                  "fs0", "fs1", "fa0", "fa1", "fa2", "fa3", "fa4", "fa5",
                                  "fa6", "fa7", "fs2", "fs3", "fs4", "fs5", "fs6", "fs7",
                                  "fs8", "fs9", "fs10", "fs11", "ft8", "ft9", "ft10", "ft11"};
    static const char* csr[18] = {"mode", "mstatus", "sstatus", "mepc", "sepc", "mtval",
                                  "stval", "mtvec", "stvec", "mcause", "scause", "satp",
                                  "mip", "mie", "mscratch", "sscratch", "mideleg", "medeleg"};
    static const char* hcsr[17] = {"v", "mtval2", "mtinst", "hstatus", "hideleg", "hedeleg",
                                   "hcounteren", "htval", "htinst", "hgatp", "vsstatus",
                                   "vstvec", "vsepc", "vscause", "vstval", "vsatp",
                                   "vsscratch"};
    std::vector<NamedWord> t;
    // The integer register at index 0 is listed as "$0"; find_word accepts "zero" for it
    // separately.
    for (int i = 0; i < 32; i++) t.push_back({gpr[i], word::kGpr + i});
    for (int i = 0; i < 32; i++) t.push_back({fpr[i], word::kFpr + i});
    for (int i = 0; i < 18; i++) t.push_back({csr[i], word::kMode + i});
    for (int i = 0; i < 17; i++) t.push_back({hcsr[i], word::kVirt + i});
    t.push_back({"fcsr", 100});
    t.push_back({"tselect", 101});
    t.push_back({"tdata1", 102});
    t.push_back({"tinfo", 103});
    return t;
  }();
  return table;
}

// Table names are tried first, so "ra" gives 1 and "fa0" gives 42. Then "zero" gives 0. Then x<n>
// and f<n> give kGpr+n and kFpr+n, so "x7" is 7 and "f10" is 42.
int find_word(const std::string& name) {
  for (const NamedWord& w : compared_words())
    if (name == w.name) return w.index;
  if (name == "zero") return 0;
  if (name.size() >= 2 && (name[0] == 'x' || name[0] == 'f')) {
    char* end = nullptr;
    // The name must be digits to its end and 0 to 31. "x32", "x-1" and "xa" all give -1, and a
    // single "x" never gets here.
    long n = strtol(name.c_str() + 1, &end, 10);
    if (*end == '\0' && n >= 0 && n < 32) return (name[0] == 'x' ? word::kGpr : word::kFpr) + n;
  }
  return -1;
}

namespace {
// Looks up one symbol and casts it to the function-pointer type F. A missing required symbol
// throws with its name; a missing optional one is returned as null.
template <class F>
F bind(void* handle, const char* name, bool required) {
  void* p = dlsym(handle, name);
  if (p == nullptr && required)
    throw std::runtime_error(std::string("the model library lacks ") + name);
  return reinterpret_cast<F>(p);
}
}  // namespace

RefModel::RefModel(const std::string& path, size_t block_bytes) : block_bytes_(block_bytes) {
  if (block_bytes != COSIM_HOST_REG_SIZE && block_bytes != COSIM_VEC_REG_SIZE)
    throw std::runtime_error("unsupported register block size " + std::to_string(block_bytes));
  // The library's form in 64-bit words. For COSIM_HOST_REG_SIZE this is kBlockWords, 104.
  raw_.assign(block_bytes / 8, 0);
  handle_ = dlopen(path.c_str(), RTLD_LAZY | COSIM_REF_DEEPBIND);
  if (handle_ == nullptr) throw std::runtime_error(std::string("cannot load ") + dlerror());
  // Binding takes place in the constructor, so later calls use the stored pointers and never look
  // symbols up again.
  init_ = bind<cosim_init_fn>(handle_, "cosim_init", true);
  regcpy_ = bind<cosim_regcpy_fn>(handle_, "cosim_regcpy", true);
  memcpy_ = bind<cosim_memcpy_fn>(handle_, "cosim_memcpy", true);
  memcpy_init_ = bind<cosim_memcpy_init_fn>(handle_, "cosim_memcpy_init", false);
  exec_ = bind<cosim_exec_fn>(handle_, "cosim_exec", true);
  raise_intr_ = bind<cosim_raise_intr_fn>(handle_, "cosim_raise_intr", true);
  set_ramsize_ = bind<cosim_set_ramsize_fn>(handle_, "cosim_set_ramsize", false);
  load_flash_ = bind<cosim_load_flash_fn>(handle_, "cosim_load_flash", false);
  load_flash_v2_ = bind<cosim_load_flash_v2_fn>(handle_, "cosim_load_flash_v2", false);
  delegate_ = bind<cosim_interrupt_delegate_fn>(handle_, "cosim_interrupt_delegate", false);
  close_ = bind<cosim_close_fn>(handle_, "cosim_close", false);
}

RefModel::~RefModel() {
  close();
}

// Clearing the handle makes a second call, including the one from the destructor, return at once.
void RefModel::close() {
  if (handle_ == nullptr) return;
  if (close_ != nullptr) close_();
  dlclose(handle_);
  handle_ = nullptr;
}

// The RAM size, when the library offers it, is set before init, and flash is loaded after init.
void RefModel::start(uint64_t ram_size, const std::vector<uint8_t>& flash) {
  if (set_ramsize_ != nullptr) set_ramsize_(ram_size);
  init_();
  // The same flash content the host hands its REF at the first commit.
  if (load_flash_v2_ != nullptr)
    load_flash_v2_(flash.data(), flash.size());
  else if (load_flash_ != nullptr)
    load_flash_(nullptr, flash.size());
  else
    throw std::runtime_error("the model library has no flash loader");
}

// Empty input makes no library call. With initial set, the initial-copy entry point is used when
// bound; otherwise the ordinary memory copy is used.
void RefModel::write_memory(uint64_t addr, const std::vector<uint8_t>& bytes, bool initial) {
  if (bytes.empty()) return;
  // The API takes a non-const pointer even for a copy into the model, hence the const_cast.
  void* buf = const_cast<uint8_t*>(bytes.data());
  if (initial && memcpy_init_ != nullptr)
    memcpy_init_(addr, buf, bytes.size(), COSIM_TO_REF);
  else
    memcpy_(addr, buf, bytes.size(), COSIM_TO_REF);
}

// n must not exceed 8, the size of buf. The copy into v places byte 0 in the low byte on a
// little-endian host. Bytes beyond n keep their zero start.
uint64_t RefModel::read_memory(uint64_t addr, size_t n) {
  uint8_t buf[8] = {};
  memcpy_(addr, buf, n, COSIM_TO_DUT);
  uint64_t v = 0;
  memcpy(&v, buf, n);
  return v;
}

// Word 100 on (fcsr and the trigger words) sits after the vector part in
// the vector form.
HostBlock RefModel::read_block() {
  regcpy_(raw_.data(), COSIM_TO_DUT, false);
  HostBlock b;
  // With the 104-word host form, tail is 100 and both loops copy words 0 to 103 unchanged. With a
  // longer form, host words 100 to 103 come from the block's last four words.
  const size_t tail = raw_.size() - 4;
  for (int i = 0; i < 100; i++) b[i] = raw_[i];
  for (int i = 0; i < 4; i++) b[100 + i] = raw_[tail + i];
  return b;
}

void RefModel::write_block(const HostBlock& b) {
  // Keep the words the host form lacks (vector state) as they are.
  regcpy_(raw_.data(), COSIM_TO_DUT, false);
  const size_t tail = raw_.size() - 4;
  for (int i = 0; i < 100; i++) raw_[i] = b[i];
  for (int i = 0; i < 4; i++) raw_[tail + i] = b[100 + i];
  regcpy_(raw_.data(), COSIM_TO_REF, false);
}

void RefModel::raise_interrupt(uint64_t cause, bool to_supervisor) {
  if (delegate_ != nullptr) {
    // The value-initialised struct leaves every field but interrupt_to_hs false. Without a
    // delegate function no delegation is passed at all.
    InterruptDelegate d{};
    d.interrupt_to_hs = to_supervisor;
    delegate_(&d);
  }
  // Bit 63 marks the cause as an interrupt: cause 7 is raised as 0x8000000000000007.
  raise_intr_(cause | (1ULL << 63));
}

}  // namespace boardsim
