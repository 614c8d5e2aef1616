# Configuration record and ISA-string parser.
list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/cfg.cc
  ${CMAKE_CURRENT_LIST_DIR}/isa_parser.cc)
