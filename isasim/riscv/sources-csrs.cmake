# CSRs: the CSR class family and the CSR map of a hart.
list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/csrs.cc
  ${CMAKE_CURRENT_LIST_DIR}/csr_init.cc)
