// Target memory as byte ranges and typed values, over a target that only
// moves whole, aligned chunks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "riscv/decode.h"
#include "riscv/endianness.h"

// A value held in the target's byte order: the bytes exactly as they lie in
// target memory. memif_t never converts; the host-target interface does.
template <typename T>
class target_endian {
 public:
  target_endian() = default;
  static constexpr target_endian from_raw(T raw) {
    target_endian v;
    v.raw = raw;
    return v;
  }
  constexpr T raw_value() const { return raw; }
  bool operator==(const target_endian&) const = default;

  static const target_endian zero;

 private:
  T raw = 0;
};

template <typename T>
inline constexpr target_endian<T> target_endian<T>::zero = target_endian<T>::from_raw(0);

template <typename T>
constexpr T swap_bytes(T v) {
  if constexpr (sizeof(T) == 1) {
    return v;
  } else {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v), r = 0;
    for (size_t i = 0; i < sizeof(T); i++) r = static_cast<U>((r << 8) | ((u >> (8 * i)) & 0xff));
    return static_cast<T>(r);
  }
}

// Host value to target order and back, for a little- or big-endian target.
template <typename T>
constexpr target_endian<T> to_target(T v, endianness_t e) {
  bool host_little = (std::endian::native == std::endian::little);
  bool target_little = (e == endianness_little);
  return target_endian<T>::from_raw(host_little == target_little ? v : swap_bytes(v));
}
template <typename T>
constexpr T from_target(target_endian<T> v, endianness_t e) {
  bool host_little = (std::endian::native == std::endian::little);
  bool target_little = (e == endianness_little);
  return host_little == target_little ? v.raw_value() : swap_bytes(v.raw_value());
}

// What a target can tell of a range of its memory without touching it.
struct chunk_probe_t {
  // [addr, addr + plain) is plain memory: chunk reads and writes there
  // succeed.
  uint64_t plain = 0;
  // Nothing answers at addr + plain: a chunk transfer that reaches that
  // byte faults, naming the transfer's first address.
  bool absent = false;
};

// The chunk transfers a target offers. Addresses and lengths of read_chunk
// and write_chunk are multiples of chunk_align(); a length is at most
// chunk_max_size(). chunk_align() is a power of two.
class chunked_memif_t {
 public:
  virtual void read_chunk(addr_t taddr, size_t len, void* dst) = 0;
  virtual void write_chunk(addr_t taddr, size_t len, const void* src) = 0;
  virtual void clear_chunk(addr_t taddr, size_t len) = 0;
  virtual size_t chunk_align() = 0;
  virtual size_t chunk_max_size() = 0;
  // What is known of [taddr, taddr + len) (len above 0, the range not
  // wrapping), found without any transfer and without making target memory
  // exist; a target that cannot tell answers that nothing is known.
  virtual chunk_probe_t probe(addr_t /*taddr*/, uint64_t /*len*/) { return {}; }
  virtual endianness_t get_target_endianness() const { return endianness_little; }
  virtual ~chunked_memif_t() = default;
};

// Byte ranges of any address and length, and aligned typed values. A range
// whose last byte would lie beyond the top of the address space raises the
// access fault of its direction; nothing is transferred then.
class memif_t {
 public:
  explicit memif_t(chunked_memif_t* cmemif) : cmemif(cmemif) {}
  virtual ~memif_t() = default;

  virtual void read(addr_t addr, size_t len, void* bytes);
  virtual void write(addr_t addr, size_t len, const void* bytes);
  // How write(addr, len, ...) would end, told without writing: raises the
  // access fault the write would raise when the target knows it would;
  // true when the target knows the write succeeds; false when it cannot
  // tell without writing.
  virtual bool check_write(addr_t addr, size_t len);

#define MEMIF_TYPED_ACCESSORS(bits) \
  virtual target_endian<uint##bits##_t> read_uint##bits(addr_t addr); \
  virtual target_endian<int##bits##_t> read_int##bits(addr_t addr); \
  virtual void write_uint##bits(addr_t addr, target_endian<uint##bits##_t> val); \
  virtual void write_int##bits(addr_t addr, target_endian<int##bits##_t> val);
  MEMIF_TYPED_ACCESSORS(8)
  MEMIF_TYPED_ACCESSORS(16)
  MEMIF_TYPED_ACCESSORS(32)
  MEMIF_TYPED_ACCESSORS(64)
#undef MEMIF_TYPED_ACCESSORS

  virtual endianness_t get_target_endianness() const { return cmemif->get_target_endianness(); }

 protected:
  chunked_memif_t* cmemif;
};
