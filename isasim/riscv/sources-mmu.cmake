# Memory system: the bus, memories and device registry, the memory unit
# (TLB, instruction cache, page walk, PMP, slow paths); and the hart's step
# loop, commit log and trap entry.
list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/devices.cc
  ${CMAKE_CURRENT_LIST_DIR}/mmu.cc)
list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/execute.cc
  ${CMAKE_CURRENT_LIST_DIR}/trap_entry.cc)
