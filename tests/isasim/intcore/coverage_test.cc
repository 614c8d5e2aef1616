// Every row of the instruction table has its handlers, in all eight builds;
// in particular the REF configuration (rv64imac with Zicsr and Zifencei,
// privilege modes M, S and U) has a handler for every row its extensions
// admit.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "riscv/insn_ext.h"
#include "riscv/instructions/insn_rows.h"
#include "riscv/isa_parser.h"

namespace {

struct table_row_t {
  const char* name;
  insn_ext_t ext;
};

const table_row_t kTable[] = {
#define DEFINE_INSN(name, match, mask, ext, form, family) {#name, insn_ext_t(ext)},
#include "riscv/insn_list.h"
#undef DEFINE_INSN
};

TEST(Coverage, EveryRowTheRefAdmitsHasItsHandlers) {
  const isa_parser_t isa("rv64imac_zicsr_zifencei", "MSU");
  std::set<std::string> carried;
  for (const auto& r : implemented_insn_rows()) carried.insert(insn_row_name(r.index));
  std::set<std::string> admitted;
  for (const auto& r : kTable) {
    if (!r.ext.enabled(isa)) continue;
    admitted.insert(r.name);
    EXPECT_TRUE(carried.count(r.name)) << r.name << " is admitted by the REF ISA but has no handlers";
  }
  // One row of each family the REF needs is among them.
  for (const char* name :
       {"add", "fence_i", "mulhsu", "amomaxu_d", "sc_w", "csrrci", "mret", "sret", "sfence_vma", "c_lui", "c_ebreak"})
    EXPECT_TRUE(admitted.count(name)) << name;
}

TEST(Coverage, EveryRowOfTheTableIsCarried) {
  std::set<std::string> carried;
  for (const auto& r : implemented_insn_rows()) carried.insert(insn_row_name(r.index));
  for (const auto& r : kTable) EXPECT_TRUE(carried.count(r.name)) << r.name << " has no handlers";
  EXPECT_EQ(carried.size(), std::size(kTable));
}

TEST(Coverage, EveryCarriedRowHasAllEightBuilds) {
  for (const auto& r : implemented_insn_rows())
    EXPECT_TRUE(r.desc.all_builds_set()) << insn_row_name(r.index);
}

}  // namespace
