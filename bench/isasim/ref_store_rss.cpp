// Host memory of the ISA simulator's REF library under a store loop:
// loads store_loop.bin at 0x80000000 through cosim_memcpy, runs it with
// cosim_exec until it spins, and prints the peak and current resident set
// size of the process.
//
// Usage: ref_store_rss LIBRARY STORE_LOOP_BIN STORED_BYTES
// Prints "stored <bytes> instructions <n> seconds <s> VmHWM <kB> VmRSS <kB>".
// The guest's own RAM holds the stored bytes, so RSS - stored bytes is what
// the library costs on top of them.
#include <dlfcn.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cosim/cosim_api.h"

namespace {

long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return strtol(line.c_str() + strlen(field) + 1, nullptr, 10);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: ref_store_rss LIBRARY STORE_LOOP_BIN STORED_BYTES\n");
    return 64;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    fprintf(stderr, "ref_store_rss: %s\n", dlerror());
    return 1;
  }
  auto sym = [&](const char* name) {
    void* p = dlsym(lib, name);
    if (!p) {
      fprintf(stderr, "ref_store_rss: %s missing\n", name);
      exit(1);
    }
    return p;
  };
  auto set_ramsize = reinterpret_cast<void (*)(uint64_t)>(sym("cosim_set_ramsize"));
  auto init = reinterpret_cast<void (*)()>(sym("cosim_init"));
  auto memcpy_ref =
      reinterpret_cast<void (*)(uint64_t, void*, uint64_t, bool)>(sym("cosim_memcpy"));
  auto regcpy = reinterpret_cast<void (*)(void*, bool, bool)>(sym("cosim_regcpy"));
  auto exec = reinterpret_cast<void (*)(uint64_t)>(sym("cosim_exec"));

  std::ifstream in(argv[2], std::ios::binary);
  std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint64_t stored = strtoull(argv[3], nullptr, 0);
  if (image.empty() || stored == 0) {
    fprintf(stderr, "ref_store_rss: no program or no byte count\n");
    return 64;
  }
  // RAM for the program, the 1 MiB below the buffer and the buffer.
  set_ramsize((stored + (2 << 20) + 0xfff) & ~uint64_t(0xfff));
  init();
  memcpy_ref(0x80000000, image.data(), image.size(), COSIM_TO_REF);
  // The register block: x0-x31, the mode, 17 CSRs, the pc (word 50).
  uint64_t block[51];
  regcpy(block, COSIM_TO_DUT, false);
  block[50] = 0x80000000;
  regcpy(block, COSIM_TO_REF, false);

  // Three instructions a doubleword, then the exit sequence's spin.
  const uint64_t total = stored / 8 * 3 + 64;
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t done = 0; done < total; done += 1 << 20) exec(1 << 20);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  regcpy(block, COSIM_TO_DUT, false);
  printf("stored %" PRIu64 " instructions %" PRIu64 " seconds %.1f pc 0x%" PRIx64
         " VmHWM %ld VmRSS %ld\n",
         stored, total, seconds, block[50], status_kb("VmHWM:"), status_kb("VmRSS:"));
  return 0;
}
