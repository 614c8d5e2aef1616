// Instructions per second of a REF library, running free (back-to-back
// cosim_exec(1); the interpreter builds refuse larger counts) and in
// lockstep (cosim_exec(1) and a register-block copy per instruction, as the
// host's checker does).
//
// Usage: ref_speed --lib PATH --block BYTES --elf PROGRAM --instrs N
//                  --mode free|lockstep [--ram BYTES]
//        ref_speed --lib PATH --block BYTES --elf PROGRAM --mode count
//                  --stop SYMBOL [--instrs LIMIT]
// Prints "<mode> <instructions> <seconds> <instr/s> pc=<pc>".  The count
// mode steps in lockstep until the pc reaches SYMBOL, runs the instruction
// there, and prints "count <instructions>" (the length of a program that
// ends with the trap instruction at SYMBOL).  The library holds one model,
// so each mode runs in a process of its own.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "elf_image.h"
#include "ref_model.h"

using boardsim::HostBlock;
using boardsim::RefModel;

int main(int argc, char** argv) {
  std::string lib, elf_path;
  size_t block = COSIM_HOST_REG_SIZE;
  uint64_t instrs = 10000000;
  std::string mode = "free";
  std::string stop;
  uint64_t ram = 0x7ff80000000ULL;  // what the host asks for
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--lib") lib = argv[i + 1];
    else if (a == "--elf") elf_path = argv[i + 1];
    else if (a == "--block") block = strtoull(argv[i + 1], nullptr, 0);
    else if (a == "--instrs") instrs = strtoull(argv[i + 1], nullptr, 0);
    else if (a == "--mode") mode = argv[i + 1];
    else if (a == "--stop") stop = argv[i + 1];
    else if (a == "--ram") ram = strtoull(argv[i + 1], nullptr, 0);
    else {
      fprintf(stderr, "ref_speed: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  ElfImage elf;
  std::string err;
  if (lib.empty() || !read_elf_image(elf_path, elf, err)) {
    fprintf(stderr, "ref_speed: %s\n", lib.empty() ? "--lib is required" : err.c_str());
    return 2;
  }
  const bool lockstep = mode == "lockstep";
  uint64_t stop_pc = 0;
  if (mode == "count") {
    auto it = elf.symbols.find(stop);
    if (it == elf.symbols.end()) {
      fprintf(stderr, "ref_speed: --mode count needs --stop with a symbol of the program\n");
      return 2;
    }
    stop_pc = it->second;
  }
  {
    RefModel model(lib, block);
    model.start(ram, std::vector<uint8_t>(16, 0));
    for (const ElfSegment& s : elf.segments) model.write_memory(s.paddr, s.bytes, true);
    HostBlock b = model.read_block();
    b[boardsim::word::kPc] = elf.entry;
    model.write_block(b);
    if (mode == "count") {
      uint64_t n = 0;
      while (n < instrs && b[boardsim::word::kPc] != stop_pc) {
        model.exec_one();
        b = model.read_block();
        n++;
      }
      if (b[boardsim::word::kPc] != stop_pc) {
        fprintf(stderr, "ref_speed: %s not reached in %" PRIu64 " instructions\n", stop.c_str(), n);
        return 1;
      }
      model.exec_one();
      printf("count %" PRIu64 "\n", n + 1);
      model.close();
      return 0;
    }
    auto t0 = std::chrono::steady_clock::now();
    if (lockstep) {
      // One copy of the block per instruction into one buffer, as the host
      // reads the REF back into its proxy's block.
      std::vector<uint64_t> raw(model.block_bytes() / 8);
      for (uint64_t i = 0; i < instrs; i++) {
        model.exec_one();
        model.read_raw(raw.data());
      }
    } else {
      for (uint64_t i = 0; i < instrs; i++) model.exec_one();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    b = model.read_block();
    printf("%s %" PRIu64 " %.3f %.0f pc=0x%" PRIx64 "\n", lockstep ? "lockstep" : "free", instrs,
           s, instrs / s, b[boardsim::word::kPc]);
    fflush(stdout);
    model.close();
  }
  return 0;
}
