// The opcode-table rows of the families the library carries, put together
// in instruction-table order with their patterns and extension columns.
#include <algorithm>

#include "riscv/instructions/insn_rows.h"

namespace {

struct table_row_t {
  const char* name;
  reg_t match;
  reg_t mask;
  insn_ext_t ext;
};

constexpr table_row_t kTable[] = {
#define DEFINE_INSN(name, match, mask, ext, form) {#name, (match), (mask), insn_ext_t(ext)},
#include "riscv/insn_list.h"
#undef DEFINE_INSN
};
static_assert(std::size(kTable) == INSN_ROW_COUNT);

}  // namespace

const char* insn_row_name(unsigned index) {
  return index < INSN_ROW_COUNT ? kTable[index].name : nullptr;
}

const std::vector<insn_row_t>& implemented_insn_rows() {
  static const std::vector<insn_row_t> rows = [] {
    std::vector<insn_row_t> r;
    auto add = [&r](std::span<const insn_family_row_t> family) {
      for (const auto& f : family) {
        const table_row_t& t = kTable[f.index];
        insn_desc_t desc{};
        desc.match = t.match;
        desc.mask = t.mask;
        for (int k = 0; k < 8; k++) desc.*insn_desc_t::builds[k] = f.builds[k];
        r.push_back({f.index, desc, t.ext});
      }
    };
#define INSN_FAMILY_ADD(family) add(insn_family_##family());
    INSN_FAMILIES(INSN_FAMILY_ADD)
#undef INSN_FAMILY_ADD
    std::sort(r.begin(), r.end(),
              [](const insn_row_t& a, const insn_row_t& b) { return a.index < b.index; });
    return r;
  }();
  return rows;
}
