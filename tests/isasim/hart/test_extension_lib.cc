// A small extension library for the registry tests: registers "hartdemo"
// from its initialiser.  Its one row (custom-0 opcode) answers pc + 0x40
// in every build, so a test can tell it was decoded and called.
#include "riscv/extensions.h"

namespace {

reg_t demo_handler(processor_t*, insn_t, reg_t pc) { return pc + 0x40; }

class demo_extension_t : public extension_t {
 public:
  std::vector<insn_desc_t> instruction_rows() override {
    return {insn_desc_t{0x0b, 0x7f, demo_handler, demo_handler, demo_handler, demo_handler,
                        demo_handler, demo_handler, demo_handler, demo_handler}};
  }
  std::vector<disasm_insn_t*> disasm_rows() override { return {}; }
  const char* name() override { return "hartdemo"; }
};

__attribute__((constructor)) void register_demo() {
  register_extension("hartdemo", [] { return new demo_extension_t; });
}

}  // namespace
