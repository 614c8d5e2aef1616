// The opcode-table rows the library carries, family by family.
//
// Every instruction family (one translation unit under instructions/) defines
// the eight builds of each of its rows and answers them through
// insn_family_<family>().  INSN_FAMILIES lists the families the library
// carries: a listed family without its translation unit does not link, and
// every row of the instruction table belongs to one of them (the coverage
// test holds the library to that).
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "riscv/decode.h"
#include "riscv/insn_ext.h"

// Row positions in the instruction table (riscv/insn_list.h).
enum insn_row_index_t : unsigned {
#define DEFINE_INSN(name, match, mask, ext, form) INSN_ROW_##name,
#include "riscv/insn_list.h"
#undef DEFINE_INSN
  INSN_ROW_COUNT
};

#define INSN_FAMILIES(X) \
  X(base) \
  X(muldiv) \
  X(atomic) \
  X(system) \
  X(compressed) \
  X(fp_s) \
  X(fp_d) \
  X(fp_q) \
  X(fp_h) \
  X(bf16) \
  X(zfa) \
  X(bitmanip) \
  X(crypto) \
  X(zc) \
  X(hyper) \
  X(cbo) \
  X(cfi) \
  X(amo_ext) \
  X(zawrs) \
  X(vcfg) \
  X(valu) \
  X(vmul) \
  X(vcmp) \
  X(vcarry) \
  X(vmove) \
  X(vmask) \
  X(vperm) \
  X(vldst) \
  X(vlwhole) \
  X(vldst_idx) \
  X(vnarrow) \
  X(vwiden) \
  X(vfmove) \
  X(vfixed) \
  X(vred) \
  X(vbb) \
  X(vbc) \
  X(vkaes) \
  X(vksha) \
  X(vksm) \
  X(vfarith) \
  X(vffma) \
  X(vfunary) \
  X(vfcmp) \
  X(vfred) \
  X(vfcvt) \
  X(vfwiden) \
  X(vfbf16)

// One row as its family defines it: the table position and the eight builds
// in insn_desc_t field order.
struct insn_family_row_t {
  unsigned index;
  insn_func_t builds[8];
};

#define INSN_FAMILY_DECLARE(family) std::span<const insn_family_row_t> insn_family_##family();
INSN_FAMILIES(INSN_FAMILY_DECLARE)
#undef INSN_FAMILY_DECLARE

// One row of the opcode table: its table position, its pattern and builds,
// and the extensions that admit it.
struct insn_row_t {
  unsigned index;
  insn_desc_t desc;
  insn_ext_t ext;
};

// The rows of every family the library carries, in table order.
const std::vector<insn_row_t>& implemented_insn_rows();
// The table name of a row ("add", "c_addi", "fence_i").
const char* insn_row_name(unsigned index);
