// The rows of the instruction table as the hart's opcode table takes them:
// every row of riscv/insn_list.h, bound by name to the eight builds its
// family defines (instructions/registry.cc).  Only the registry, the hart
// and the tests see this; the families do not.
#pragma once

#include <vector>

#include "riscv/decode.h"
#include "riscv/insn_ext.h"

// A case of a row that serves several instructions (DEFINE_INSN_CASE): a
// narrower pattern and the extensions, XLEN included, that admit it.
struct insn_case_t {
  const char* name;
  reg_t match;
  reg_t mask;
  insn_ext_t ext;
};

// One row of the opcode table: its table position and name, its pattern and
// builds, the extensions that admit it and its cases (none for most rows).
struct insn_row_t {
  unsigned index;
  const char* name;
  insn_desc_t desc;
  insn_ext_t ext;
  std::vector<insn_case_t> cases;
};

// Every row of the instruction table, in table order.
const std::vector<insn_row_t>& implemented_insn_rows();
// The table name of a row ("add", "c_addi", "fence_i"); nullptr past the end.
const char* insn_row_name(unsigned index);
