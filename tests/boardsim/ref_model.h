// The design model of boardsim: one REF library loaded by path and driven
// through the REF API, with its register block seen in the host's 104-word
// form whatever form the library copies.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cosim/cosim_api.h"

namespace boardsim {

constexpr int kBlockWords = COSIM_HOST_REG_SIZE / 8;  // 104
using HostBlock = std::array<uint64_t, kBlockWords>;

// Word indices of the host form.
namespace word {
constexpr int kGpr = 0, kFpr = 32, kMode = 64, kMstatus = 65, kSstatus = 66, kMepc = 67,
              kSepc = 68, kMtval = 69, kStval = 70, kMtvec = 71, kStvec = 72, kMcause = 73,
              kScause = 74, kSatp = 75, kMip = 76, kMie = 77, kMideleg = 80, kPc = 82,
              kVirt = 83, kFcsr = 100, kTselect = 101;
}

// Display names of the compared words in the host's report order, with the
// word each names (the pc is not compared).
struct NamedWord {
  const char* name;
  int index;
};
const std::vector<NamedWord>& compared_words();
// Index of a word named like the host's report or x<n>/f<n>; -1 if none.
int find_word(const std::string& name);

class RefModel {
 public:
  // Loads the library; `block_bytes` is the form the library copies
  // (COSIM_HOST_REG_SIZE or COSIM_VEC_REG_SIZE).  Throws std::runtime_error.
  RefModel(const std::string& path, size_t block_bytes);
  ~RefModel();
  RefModel(const RefModel&) = delete;
  RefModel& operator=(const RefModel&) = delete;

  // Start-up as the host does it: RAM size, init, flash.
  void start(uint64_t ram_size, const std::vector<uint8_t>& flash);
  void write_memory(uint64_t addr, const std::vector<uint8_t>& bytes, bool initial);
  // Reads `n` (at most 8) bytes of guest memory, little-endian; bytes the
  // library leaves untouched read as 0.
  uint64_t read_memory(uint64_t addr, size_t n);

  HostBlock read_block();
  void write_block(const HostBlock& b);
  // Copies the library's register block, in its own form, into `words`
  // (block_bytes() long), as the host reads the REF back after a record.
  void read_raw(uint64_t* words) { regcpy_(words, COSIM_TO_DUT, false); }
  size_t block_bytes() const { return block_bytes_; }
  void exec_one() { exec_(1); }
  void raise_interrupt(uint64_t cause, bool to_supervisor);
  void close();

 private:
  void* handle_ = nullptr;
  size_t block_bytes_;
  std::vector<uint64_t> raw_;
  cosim_init_fn init_ = nullptr;
  cosim_regcpy_fn regcpy_ = nullptr;
  cosim_memcpy_fn memcpy_ = nullptr;
  cosim_memcpy_init_fn memcpy_init_ = nullptr;
  cosim_exec_fn exec_ = nullptr;
  cosim_raise_intr_fn raise_intr_ = nullptr;
  cosim_set_ramsize_fn set_ramsize_ = nullptr;
  cosim_load_flash_fn load_flash_ = nullptr;
  cosim_load_flash_v2_fn load_flash_v2_ = nullptr;
  cosim_interrupt_delegate_fn delegate_ = nullptr;
  cosim_close_fn close_ = nullptr;
};

}  // namespace boardsim
