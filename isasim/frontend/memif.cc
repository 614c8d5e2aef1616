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

// How [addr, addr + len) falls into chunks of align bytes: a partial chunk
// at each end (when the range starts or ends inside one) and the whole
// chunks between them.  Transfers take the two partial chunks first.
struct chunk_split_t {
  addr_t head = 0;  // the chunk holding the first head_len bytes, from head_off
  size_t head_off = 0, head_len = 0;
  addr_t body = 0;  // the whole chunks [body, body + body_len)
  size_t body_len = 0;
  size_t tail_len = 0;  // the last bytes, at the start of the chunk at body + body_len
  addr_t tail() const { return body + body_len; }
};

chunk_split_t split_chunks(addr_t addr, size_t len, size_t align) {
  chunk_split_t s;
  if (len != 0 && (addr & (align - 1)) != 0) {
    s.head_off = addr & (align - 1);
    s.head = addr - s.head_off;
    s.head_len = std::min(align - s.head_off, len);
    addr += s.head_len;
    len -= s.head_len;
  }
  s.tail_len = len & (align - 1);
  s.body = addr;
  s.body_len = len - s.tail_len;
  return s;
}

}  // namespace

void memif_t::read(addr_t addr, size_t len, void* bytes) {
  if (range_wraps(addr, len)) throw trap_load_access_fault(false, addr, 0, 0);
  const size_t align = cmemif->chunk_align();
  const chunk_split_t s = split_chunks(addr, len, align);
  uint8_t* dst = static_cast<uint8_t*>(bytes);
  uint8_t* body = dst + s.head_len;
  chunk_scratch chunk(align);

  if (s.head_len != 0) {
    cmemif->read_chunk(s.head, align, chunk.data());
    std::memcpy(dst, chunk.data() + s.head_off, s.head_len);
  }
  if (s.tail_len != 0) {
    cmemif->read_chunk(s.tail(), align, chunk.data());
    std::memcpy(body + s.body_len, chunk.data(), s.tail_len);
  }
  for (size_t pos = 0; pos < s.body_len;) {
    size_t n = std::min(cmemif->chunk_max_size(), s.body_len - pos);
    cmemif->read_chunk(s.body + pos, n, body + pos);
    pos += n;
  }
}

void memif_t::write(addr_t addr, size_t len, const void* bytes) {
  if (range_wraps(addr, len)) throw trap_store_access_fault(false, addr, 0, 0);
  const size_t align = cmemif->chunk_align();
  const chunk_split_t s = split_chunks(addr, len, align);
  const uint8_t* src = static_cast<const uint8_t*>(bytes);
  const uint8_t* body = src + s.head_len;
  chunk_scratch chunk(align);

  if (s.head_len != 0) {
    cmemif->read_chunk(s.head, align, chunk.data());
    std::memcpy(chunk.data() + s.head_off, src, s.head_len);
    cmemif->write_chunk(s.head, align, chunk.data());
  }
  if (s.tail_len != 0) {
    cmemif->read_chunk(s.tail(), align, chunk.data());
    std::memcpy(chunk.data(), body + s.body_len, s.tail_len);
    cmemif->write_chunk(s.tail(), align, chunk.data());
  }
  if (s.body_len == 0) return;
  if (std::all_of(body, body + s.body_len, [](uint8_t b) { return b == 0; })) {
    cmemif->clear_chunk(s.body, s.body_len);
    return;
  }
  for (size_t pos = 0; pos < s.body_len;) {
    size_t n = std::min(cmemif->chunk_max_size(), s.body_len - pos);
    cmemif->write_chunk(s.body + pos, n, body + pos);
    pos += n;
  }
}

// The transfers of write(), in its order: the partial chunks at the two ends
// are read, then written back; the whole chunks between them are written in
// pieces of chunk_max_size() from their start.
bool memif_t::check_write(addr_t addr, size_t len) {
  if (range_wraps(addr, len)) throw trap_store_access_fault(false, addr, 0, 0);
  const size_t align = cmemif->chunk_align();
  const chunk_split_t s = split_chunks(addr, len, align);
  auto partial_chunk_ok = [&](addr_t chunk) {
    const chunk_probe_t p = cmemif->probe(chunk, align);
    if (p.plain >= align) return true;
    if (p.absent) throw trap_load_access_fault(false, chunk, 0, 0);
    return false;
  };

  if (s.head_len != 0 && !partial_chunk_ok(s.head)) return false;
  if (s.tail_len != 0 && !partial_chunk_ok(s.tail())) return false;
  if (s.body_len == 0) return true;

  const chunk_probe_t p = cmemif->probe(s.body, s.body_len);
  if (p.plain >= s.body_len) return true;
  if (!p.absent) return false;
  const size_t max = cmemif->chunk_max_size();
  throw trap_store_access_fault(false, s.body + p.plain / max * max, 0, 0);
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
