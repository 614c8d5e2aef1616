# Turns the assembled debug ROM (BIN) into a C++ header (OUT) holding its
# words as bytes.
file(READ ${BIN} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR rom_bytes "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT}
  "// Generated from debug_rom.S at build time.\n"
  "#pragma once\n"
  "static const unsigned char debug_rom_raw[${rom_bytes}] = {${bytes}};\n")
