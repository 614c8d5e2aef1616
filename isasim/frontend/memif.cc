#include "frontend/memif.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "riscv/trap.h"

namespace {

// Scratch space of one chunk: on the stack for the usual small alignments.
class chunk_scratch {
 public:
  explicit chunk_scratch(size_t size) {
    if (size > sizeof(small)) {
      large.resize(size);
      ptr = large.data();
    }
  }
  uint8_t* data() { return ptr; }

 private:
  uint8_t small[64];
  std::vector<uint8_t> large;
  uint8_t* ptr = small;
};

// True when [addr, addr + len) runs past the top of the address space.
bool range_wraps(addr_t addr, size_t len) { return len != 0 && len - 1 > ~addr; }

}  // namespace

void memif_t::read(addr_t addr, size_t len, void* bytes) {
  if (range_wraps(addr, len)) throw trap_load_access_fault(false, addr, 0, 0);
  size_t align = cmemif->chunk_align();
  uint8_t* dst = static_cast<uint8_t*>(bytes);
  chunk_scratch chunk(align);

  if (len != 0 && (addr & (align - 1)) != 0) {
    size_t off = addr & (align - 1);
    size_t n = std::min(align - off, len);
    cmemif->read_chunk(addr - off, align, chunk.data());
    std::memcpy(dst, chunk.data() + off, n);
    dst += n;
    addr += n;
    len -= n;
  }

  size_t tail = len & (align - 1);
  if (tail != 0) {
    cmemif->read_chunk(addr + (len - tail), align, chunk.data());
    std::memcpy(dst + (len - tail), chunk.data(), tail);
    len -= tail;
  }

  for (size_t pos = 0; pos < len;) {
    size_t n = std::min(cmemif->chunk_max_size(), len - pos);
    cmemif->read_chunk(addr + pos, n, dst + pos);
    pos += n;
  }
}

void memif_t::write(addr_t addr, size_t len, const void* bytes) {
  if (range_wraps(addr, len)) throw trap_store_access_fault(false, addr, 0, 0);
  size_t align = cmemif->chunk_align();
  const uint8_t* src = static_cast<const uint8_t*>(bytes);
  chunk_scratch chunk(align);

  if (len != 0 && (addr & (align - 1)) != 0) {
    size_t off = addr & (align - 1);
    size_t n = std::min(align - off, len);
    cmemif->read_chunk(addr - off, align, chunk.data());
    std::memcpy(chunk.data() + off, src, n);
    cmemif->write_chunk(addr - off, align, chunk.data());
    src += n;
    addr += n;
    len -= n;
  }

  size_t tail = len & (align - 1);
  if (tail != 0) {
    addr_t last = addr + (len - tail);
    cmemif->read_chunk(last, align, chunk.data());
    std::memcpy(chunk.data(), src + (len - tail), tail);
    cmemif->write_chunk(last, align, chunk.data());
    len -= tail;
  }

  if (len == 0) return;
  if (std::all_of(src, src + len, [](uint8_t b) { return b == 0; })) {
    cmemif->clear_chunk(addr, len);
    return;
  }
  for (size_t pos = 0; pos < len;) {
    size_t n = std::min(cmemif->chunk_max_size(), len - pos);
    cmemif->write_chunk(addr + pos, n, src + pos);
    pos += n;
  }
}

// The transfers of write(), in its order: the partial chunks at the two ends
// are read, then written back; the whole chunks between them are written in
// pieces of chunk_max_size() from their start.
bool memif_t::check_write(addr_t addr, size_t len) {
  if (range_wraps(addr, len)) throw trap_store_access_fault(false, addr, 0, 0);
  const size_t align = cmemif->chunk_align();
  auto partial_chunk_ok = [&](addr_t chunk) {
    const chunk_probe_t p = cmemif->probe(chunk, align);
    if (p.plain >= align) return true;
    if (p.absent) throw trap_load_access_fault(false, chunk, 0, 0);
    return false;
  };

  if (len != 0 && (addr & (align - 1)) != 0) {
    size_t off = addr & (align - 1);
    size_t n = std::min(align - off, len);
    if (!partial_chunk_ok(addr - off)) return false;
    addr += n;
    len -= n;
  }
  size_t tail = len & (align - 1);
  if (tail != 0) {
    if (!partial_chunk_ok(addr + (len - tail))) return false;
    len -= tail;
  }
  if (len == 0) return true;

  const chunk_probe_t p = cmemif->probe(addr, len);
  if (p.plain >= len) return true;
  if (!p.absent) return false;
  const size_t max = cmemif->chunk_max_size();
  throw trap_store_access_fault(false, addr + p.plain / max * max, 0, 0);
}

#define MEMIF_TYPED_ACCESSORS(bits) \
  target_endian<uint##bits##_t> memif_t::read_uint##bits(addr_t addr) { \
    if ((addr & (sizeof(uint##bits##_t) - 1)) != 0) \
      throw std::runtime_error("misaligned address"); \
    uint##bits##_t raw; \
    read(addr, sizeof raw, &raw); \
    return target_endian<uint##bits##_t>::from_raw(raw); \
  } \
  target_endian<int##bits##_t> memif_t::read_int##bits(addr_t addr) { \
    if ((addr & (sizeof(int##bits##_t) - 1)) != 0) throw std::runtime_error("misaligned address"); \
    int##bits##_t raw; \
    read(addr, sizeof raw, &raw); \
    return target_endian<int##bits##_t>::from_raw(raw); \
  } \
  void memif_t::write_uint##bits(addr_t addr, target_endian<uint##bits##_t> val) { \
    if ((addr & (sizeof(uint##bits##_t) - 1)) != 0) \
      throw std::runtime_error("misaligned address"); \
    uint##bits##_t raw = val.raw_value(); \
    write(addr, sizeof raw, &raw); \
  } \
  void memif_t::write_int##bits(addr_t addr, target_endian<int##bits##_t> val) { \
    if ((addr & (sizeof(int##bits##_t) - 1)) != 0) throw std::runtime_error("misaligned address"); \
    int##bits##_t raw = val.raw_value(); \
    write(addr, sizeof raw, &raw); \
  }
MEMIF_TYPED_ACCESSORS(8)
MEMIF_TYPED_ACCESSORS(16)
MEMIF_TYPED_ACCESSORS(32)
MEMIF_TYPED_ACCESSORS(64)
#undef MEMIF_TYPED_ACCESSORS
