// Custom instruction-set extensions.
//
// Extension libraries register factories by name from their load-time
// initialisers (register_extension); a hart asks for a factory for every
// custom extension named in its ISA string (find_extension), which loads
// "lib<name>.so", else "libcustomext.so", when the name is not registered yet.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "riscv/decode.h"

class processor_t;
class csr_t;
struct disasm_insn_t;

class extension_t {
 public:
  // Decode rows, searched before the hart's own rows.
  virtual std::vector<insn_desc_t> instruction_rows() = 0;
  // Disassembly rows, added to the hart's disassembler.
  virtual std::vector<disasm_insn_t*> disasm_rows() = 0;
  // CSRs entered into the hart's CSR map under their own numbers.
  virtual std::vector<std::shared_ptr<csr_t>> extension_csrs(processor_t& hart) {
    (void)hart;
    return {};
  }
  virtual const char* name() = 0;
  virtual void reset() {}
  virtual void set_debug(bool on) { (void)on; }
  virtual ~extension_t() = default;

  // The hart this extension was registered into.
  processor_t* hart = nullptr;
};

// Called by extension libraries; a later registration under a name replaces
// the earlier factory.  A factory returns a new object on every call: the
// hart it is registered into owns it and deletes it with itself.
__attribute__((visibility("default"))) void register_extension(
    const char* name, std::function<extension_t*()> factory);

// The factory registered under name, loading a library when the name is not
// registered yet.  Ends the process (exit status 255) when none is found.
std::function<extension_t*()> find_extension(const char* name);
