# Platform devices and device tree: the CLINT, the PLIC, the 16550 UART and
# their factories; the device-tree text, the dtc round trip and the blob
# readers (libfdt).  The UART's console is the front end's terminal.
list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dts.cc
  ${CMAKE_CURRENT_LIST_DIR}/clint.cc
  ${CMAKE_CURRENT_LIST_DIR}/plic.cc
  ${CMAKE_CURRENT_LIST_DIR}/ns16550.cc)
find_path(FDT_INCLUDE_DIR libfdt.h REQUIRED)
find_library(FDT_LIBRARY fdt REQUIRED)
list(APPEND ISASIM_RISCV_LINK_LIBRARIES ${FDT_LIBRARY} isasim_frontend)
list(APPEND ISASIM_RISCV_INCLUDE_DIRS ${FDT_INCLUDE_DIR})
