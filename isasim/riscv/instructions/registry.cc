// The opcode-table rows: every row of the instruction table, its eight
// builds bound by name.  A row whose family defines no body for it leaves
// its builds undefined and the library does not link.
#include "riscv/instructions/insn_rows.h"

#include <cstring>

#include "riscv/check.h"

#define DEFINE_INSN(name, match, mask, ext, form, family) INSN_DECLARE_HANDLERS(name)
#include "riscv/insn_list.h"
#undef DEFINE_INSN

const std::vector<insn_row_t>& implemented_insn_rows() {
  static const std::vector<insn_row_t> rows = [] {
    std::vector<insn_row_t> r;
    unsigned index = 0;
#define DEFINE_INSN(name, match, mask, ext, form, family) \
  r.push_back({index++, #name, INSN_DESC(name, match, mask), insn_ext_t(ext), {}});
#define DEFINE_INSN_CASE(row, case_name, match, mask, ext) \
  ISASIM_CHECK(!r.empty() && strcmp(r.back().name, #row) == 0); \
  r.back().cases.push_back({#case_name, (match), (mask), insn_ext_t(ext)});
#include "riscv/insn_list.h"
#undef DEFINE_INSN
#undef DEFINE_INSN_CASE
    return r;
  }();
  return rows;
}

const char* insn_row_name(unsigned index) {
  const auto& rows = implemented_insn_rows();
  return index < rows.size() ? rows[index].name : nullptr;
}
