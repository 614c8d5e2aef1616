// Fuzz target of the ELF loader: any input either loads into a bounded
// target memory or is refused with one of the loader's errors.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "frontend/elfloader.h"
#include "riscv/trap.h"

namespace {

// 1 MiB of target memory at 0x80000000; everything else faults, as the
// simulator's memory does.
class bounded_memory_t : public chunked_memif_t {
 public:
  static constexpr addr_t kBase = 0x80000000, kSize = 1 << 20;
  void read_chunk(addr_t taddr, size_t len, void*) override { check(taddr, len, false); }
  void write_chunk(addr_t taddr, size_t len, const void*) override { check(taddr, len, true); }
  void clear_chunk(addr_t taddr, size_t len) override { check(taddr, len, true); }
  size_t chunk_align() override { return 8; }
  size_t chunk_max_size() override { return 8; }

 private:
  static void check(addr_t taddr, size_t len, bool store) {
    if (taddr < kBase || taddr - kBase > kSize || len > kSize - (taddr - kBase)) {
      if (store) throw trap_store_access_fault(false, taddr, 0, 0);
      throw trap_load_access_fault(false, taddr, 0, 0);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bounded_memory_t mem;
  memif_t memif(&mem);
  reg_t entry = 0;
  try {
    load_elf_image(data, size, &memif, &entry, 0x80000000);
  } catch (const std::invalid_argument&) {
  } catch (const incompat_xlen&) {
  } catch (const mem_trap_t&) {
  }
  return 0;
}
