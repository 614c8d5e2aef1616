# Instruction handlers: one translation unit per family, each defining the
# eight builds of its rows, and the registry of the families' rows.
list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/instructions/registry.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_base.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_muldiv.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_atomic.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_system.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_compressed.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_fp_s.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_fp_d.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_fp_q.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_fp_h.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_bf16.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_zfa.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_bitmanip.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_crypto.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_zc.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_hyper.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_cbo.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_cfi.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_amo_ext.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_zawrs.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vcfg.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_valu.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vmul.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vcmp.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vcarry.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vmove.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vmask.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vperm.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vldst.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vlwhole.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vldst_idx.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vnarrow.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vwiden.cc
  ${CMAKE_CURRENT_LIST_DIR}/instructions/family_vfmove.cc)
