// kestin-dasm: disassembles the instruction words named on standard input.
//
// Every input line of the form DASM(<hex digits>) is answered with one line
// on standard output: the disassembly of that instruction word (its low 32
// bits) for the ISA given by --isa=, by default every extension the
// instruction table knows. A line of any other form is reported on standard
// error and ends the program with status 1.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "disasm/disasm.h"
#include "riscv/isa_parser.h"

namespace {

void usage(FILE* f) {
  fprintf(f,
          "usage: kestin-dasm [--isa=<ISA string>]\n"
          "Reads lines DASM(<up to 16 hex digits>) on standard input and answers each\n"
          "with the disassembly of that instruction word.\n");
}

// The instruction word of a DASM(...) line, blanks around it allowed.
std::optional<uint64_t> parse_line(const std::string& line) {
  size_t b = line.find_first_not_of(" \t\r");
  size_t e = line.find_last_not_of(" \t\r");
  if (b == std::string::npos) return std::nullopt;
  std::string s = line.substr(b, e - b + 1);
  if (s.size() < 7 || s.compare(0, 5, "DASM(") != 0 || s.back() != ')') return std::nullopt;
  std::string hex = s.substr(5, s.size() - 6);
  if (hex.empty() || hex.size() > 16) return std::nullopt;
  uint64_t v = 0;
  for (char c : hex) {
    if (!isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v << 4 | static_cast<uint64_t>(
                     isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10));
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::string isa = std::string("rv64") + disasm_widest_isa;
  for (int i = 1; i < argc; i++) {
    if (strncmp(argv[i], "--isa=", 6) == 0) {
      isa = argv[i] + 6;
    } else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    } else {
      fprintf(stderr, "kestin-dasm: unknown option '%s'\n", argv[i]);
      usage(stderr);
      return 1;
    }
  }

  isa_parser_t parser(isa.c_str(), "MSU");
  disassembler_t disassembler(&parser);

  std::string line;
  while (std::getline(std::cin, line)) {
    auto word = parse_line(line);
    if (!word) {
      fprintf(stderr, "kestin-dasm: expected DASM(<hex digits>), got '%s'\n", line.c_str());
      return 1;
    }
    std::cout << disassembler.disassemble(insn_t(*word & 0xffffffff)) << '\n' << std::flush;
  }
  return 0;
}
