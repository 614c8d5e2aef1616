// The trigger bank while the library carries no trigger implementation:
// every slot holds no trigger (tdata1 reads 0, the "no trigger" type),
// nothing can be written and nothing ever matches.  Linked only while
// riscv/triggers.cc is missing from the library.
#include "riscv/triggers.h"

namespace triggers {

module_t::module_t(unsigned count) : triggers(count, nullptr) {}
module_t::~module_t() = default;

reg_t module_t::tdata1_read(unsigned) const noexcept { return 0; }
bool module_t::tdata1_write(unsigned, reg_t) noexcept { return false; }
reg_t module_t::tdata2_read(unsigned) const noexcept { return 0; }
bool module_t::tdata2_write(unsigned, reg_t) noexcept { return false; }
reg_t module_t::tdata3_read(unsigned) const noexcept { return 0; }
bool module_t::tdata3_write(unsigned, reg_t) noexcept { return false; }
reg_t module_t::tinfo_read(unsigned) const noexcept { return 1; }  // type 0 only

std::optional<match_result_t> module_t::detect_memory_access_match(operation_t, reg_t,
                                                                   std::optional<reg_t>) noexcept {
  return std::nullopt;
}
std::optional<match_result_t> module_t::detect_icount_match() noexcept { return std::nullopt; }
std::optional<match_result_t> module_t::detect_trap_match(const trap_t&) noexcept { return std::nullopt; }

}  // namespace triggers
