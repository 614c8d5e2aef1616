# Instruction handlers: one translation unit per family, each defining the
# eight builds of its rows, and the registry that binds every row of the
# instruction table by name. The family of a row is the table's sixth column;
# gen_insn_families.py writes each family's list of rows from it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ISASIM_INSN_FAMILIES
  base muldiv atomic system compressed fp_s fp_d fp_q
  fp_h bf16 zfa bitmanip crypto zc hyper cbo
  cfi amo_ext zawrs vcfg valu vmul vcmp vcarry
  vmove vmask vperm vldst vlwhole vldst_idx vnarrow vwiden
  vfmove vfixed vred vbb vbc vkaes vksha vksm
  vfarith vffma vfunary vfcmp vfred vfcvt vfwiden vfbf16)

set(isasim_insn_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(isasim_insn_family_lists)
foreach(family IN LISTS ISASIM_INSN_FAMILIES)
  list(APPEND isasim_insn_family_lists
    ${isasim_insn_gen_dir}/riscv/instructions/family_${family}_rows.h)
  list(APPEND ISASIM_RISCV_SOURCES ${CMAKE_CURRENT_LIST_DIR}/instructions/family_${family}.cc)
endforeach()
# The script rewrites a list only when its content changes; Ninja's restat
# then spares the families whose rows did not change.
add_custom_command(
  OUTPUT ${isasim_insn_family_lists}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/gen_insn_families.py
          ${CMAKE_CURRENT_LIST_DIR}/insn_list.h ${isasim_insn_gen_dir} ${ISASIM_INSN_FAMILIES}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/insn_list.h ${CMAKE_CURRENT_LIST_DIR}/gen_insn_families.py
  COMMENT "Listing the rows of each instruction family"
  VERBATIM)
list(APPEND ISASIM_RISCV_SOURCES ${CMAKE_CURRENT_LIST_DIR}/instructions/registry.cc
  ${isasim_insn_family_lists})
list(APPEND ISASIM_RISCV_INCLUDE_DIRS ${isasim_insn_gen_dir})
