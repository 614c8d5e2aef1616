// The name-only descriptions of every published opcode, added behind all
// other descriptions so that an instruction the disassembler cannot decode
// still shows its name.
#include <algorithm>
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>

#include "disasm/disasm.h"

namespace {

struct opcode_t {
  std::string_view name;
  uint32_t match, mask;
};

// Every row of the instruction table, in ascending byte order of the names.
constexpr auto opcodes = [] {
  std::array table{
#define DISASM_OPCODE(name, match, mask, ext, form, ...) opcode_t{#name, (match), (mask)},
#define DEFINE_INSN DISASM_OPCODE
#define DEFINE_INSN_FORM DISASM_OPCODE
#include "riscv/insn_list.h"
#undef DEFINE_INSN
#undef DEFINE_INSN_FORM
#undef DISASM_OPCODE
  };
  std::sort(table.begin(), table.end(),
            [](const opcode_t& a, const opcode_t& b) { return a.name < b.name; });
  return table;
}();

}  // namespace

void add_unknown_insn(disassembler_t* d, const char* name, uint32_t match, uint32_t mask) {
  std::string text = std::string(name) + " (args unknown)";
  auto insn =
      std::make_unique<disasm_insn_t>(text.c_str(), match, mask, std::vector<const arg_t*>{});
  d->add_insn(insn.get());
  insn.release();
}

void add_unknown_insns(disassembler_t* d) {
  for (const auto& op : opcodes)
    add_unknown_insn(d, std::string(op.name).c_str(), op.match, op.mask);
}
