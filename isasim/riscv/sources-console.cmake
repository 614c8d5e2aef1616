# Interactive console of the simulator top: the command loop, the line
# editor and the inspection and run commands.
list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/interactive.cc)
