# Debug: the trigger bank of a hart, the external debug module with its
# ROM, the JTAG transport and the remote-bitbang server.
#
# The debug ROM is assembled from debug_rom.S at build time (the window
# addresses come from debug_rom_defines.h through the C preprocessor) and
# reaches the module as the generated header riscv/debug_rom.h.
find_program(RISCV_AS riscv64-unknown-elf-as REQUIRED)
find_program(RISCV_OBJCOPY riscv64-unknown-elf-objcopy REQUIRED)
set(debug_rom_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/riscv)
set(debug_rom_header ${debug_rom_dir}/debug_rom.h)
add_custom_command(
  OUTPUT ${debug_rom_header}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${debug_rom_dir}
  COMMAND ${CMAKE_C_COMPILER} -E -P -x assembler-with-cpp -I ${CMAKE_CURRENT_LIST_DIR}/..
          ${CMAKE_CURRENT_LIST_DIR}/debug_rom.S -o ${debug_rom_dir}/debug_rom.s
  COMMAND ${RISCV_AS} -march=rv64i_zicsr_zifencei ${debug_rom_dir}/debug_rom.s -o ${debug_rom_dir}/debug_rom.o
  COMMAND ${RISCV_OBJCOPY} -O binary -j .text ${debug_rom_dir}/debug_rom.o ${debug_rom_dir}/debug_rom.bin
  COMMAND ${CMAKE_COMMAND} -DBIN=${debug_rom_dir}/debug_rom.bin -DOUT=${debug_rom_header}
          -P ${CMAKE_CURRENT_LIST_DIR}/debug_rom_header.cmake
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debug_rom.S ${CMAKE_CURRENT_LIST_DIR}/debug_rom_defines.h
          ${CMAKE_CURRENT_LIST_DIR}/debug_rom_header.cmake
  COMMENT "Assembling the debug ROM"
  VERBATIM)

list(APPEND ISASIM_RISCV_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/triggers.cc
  ${CMAKE_CURRENT_LIST_DIR}/debug_module.cc
  ${CMAKE_CURRENT_LIST_DIR}/jtag_dtm.cc
  ${CMAKE_CURRENT_LIST_DIR}/remote_bitbang.cc
  ${debug_rom_header})
list(APPEND ISASIM_RISCV_INCLUDE_DIRS ${CMAKE_CURRENT_BINARY_DIR}/generated)
