# Hart core: the hart and its reset, CSR access by number, the opcode table
# and decode cache, the vector unit and the extension registry.
list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/processor.cc
  ${CMAKE_CURRENT_LIST_DIR}/vector_unit.cc
  ${CMAKE_CURRENT_LIST_DIR}/extensions.cc)
