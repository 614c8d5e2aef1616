// Test doubles of the simulator for the front-end tests: a sparse target
// memory that checks the chunk contract and logs every chunk call.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frontend/memif.h"

struct chunk_call {
  char op;  // 'r' read_chunk, 'w' write_chunk, 'c' clear_chunk
  addr_t addr;
  size_t len;
  bool operator==(const chunk_call&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const chunk_call& c) {
  return os << c.op << "@0x" << std::hex << c.addr << "+" << std::dec << c.len;
}

class fake_memory_t : public chunked_memif_t {
 public:
  explicit fake_memory_t(size_t align = 8, size_t max = 8) : align(align), max(max) {}

  void read_chunk(addr_t taddr, size_t len, void* dst) override {
    check(taddr, len);
    calls.push_back({'r', taddr, len});
    for (size_t i = 0; i < len; i++) static_cast<uint8_t*>(dst)[i] = get(taddr + i);
  }
  void write_chunk(addr_t taddr, size_t len, const void* src) override {
    check(taddr, len);
    calls.push_back({'w', taddr, len});
    for (size_t i = 0; i < len; i++) bytes[taddr + i] = static_cast<const uint8_t*>(src)[i];
  }
  void clear_chunk(addr_t taddr, size_t len) override {
    calls.push_back({'c', taddr, len});
    for (size_t i = 0; i < len; i++) bytes[taddr + i] = 0;
  }
  size_t chunk_align() override { return align; }
  size_t chunk_max_size() override { return max; }

  uint8_t get(addr_t a) const {
    auto it = bytes.find(a);
    return it == bytes.end() ? 0 : it->second;
  }
  void put(addr_t a, const void* src, size_t len) {
    for (size_t i = 0; i < len; i++) bytes[a + i] = static_cast<const uint8_t*>(src)[i];
  }
  std::string get_string(addr_t a, size_t len) const {
    std::string s;
    for (size_t i = 0; i < len; i++) s.push_back(static_cast<char>(get(a + i)));
    return s;
  }
  uint64_t get64(addr_t a) const {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | get(a + i);
    return v;
  }
  void put64(addr_t a, uint64_t v) {
    for (int i = 0; i < 8; i++) bytes[a + i] = static_cast<uint8_t>(v >> (8 * i));
  }

  size_t align, max;
  std::map<addr_t, uint8_t> bytes;
  std::vector<chunk_call> calls;

 private:
  void check(addr_t taddr, size_t len) {
    EXPECT_EQ(taddr % align, 0u) << "unaligned chunk address 0x" << std::hex << taddr;
    EXPECT_EQ(len % align, 0u) << "unaligned chunk length " << len;
    EXPECT_LE(len, max) << "chunk longer than the maximum";
    EXPECT_GT(len, 0u) << "empty chunk";
  }
};

// ---- a scripted simulator top ------------------------------------------------

#include <functional>
#include <memory>
#include <unordered_map>

#include "frontend/htif.h"
#include "riscv/trap.h"

// Thrown by fake_htif_t::idle to leave a loop that would never end.
struct idle_limit_reached {};

// The simulator top as htif_t sees it: 8-byte chunks over a sparse memory,
// a reset counter, and an idle step that runs the scripted target. Chunk
// accesses at or above fault_from raise the access fault of their kind.
class fake_htif_t : public htif_t {
 public:
  fake_htif_t() : htif_t(std::vector<std::string>{}) {}

  void read_chunk(addr_t taddr, size_t len, void* dst) override {
    if (taddr + len > fault_from) throw trap_load_access_fault(false, std::max(taddr, fault_from), 0, 0);
    for (size_t i = 0; i < len; i++) static_cast<uint8_t*>(dst)[i] = byte(taddr + i);
  }
  void write_chunk(addr_t taddr, size_t len, const void* src) override {
    if (taddr + len > fault_from) throw trap_store_access_fault(false, std::max(taddr, fault_from), 0, 0);
    for (size_t i = 0; i < len; i++) byte(taddr + i) = static_cast<const uint8_t*>(src)[i];
  }
  size_t chunk_align() override { return 8; }
  size_t chunk_max_size() override { return 8; }

  uint64_t get64(addr_t a) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | byte(a + i);
    return v;
  }
  void put64(addr_t a, uint64_t v) {
    for (int i = 0; i < 8; i++) byte(a + i) = static_cast<uint8_t>(v >> (8 * i));
  }
  void put(addr_t a, const void* src, size_t len) {
    for (size_t i = 0; i < len; i++) byte(a + i) = static_cast<const uint8_t*>(src)[i];
  }
  std::string get_string(addr_t a, size_t len) {
    std::string s;
    for (size_t i = 0; i < len; i++) s.push_back(static_cast<char>(byte(a + i)));
    return s;
  }
  uint8_t& byte(addr_t a) {
    auto& page = pages[a >> 12];
    if (!page) page = std::make_unique<uint8_t[]>(4096);
    return page[a & 4095];
  }

  void parse(std::vector<std::string> args) {
    args.insert(args.begin(), "htif");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    parse_arguments(static_cast<int>(args.size()), argv.data());
  }
  using htif_t::expected_xlen;

  // The target: called on every idle pass, with the number of the pass.
  std::function<void(fake_htif_t&, int)> target;
  int idles = 0;
  int idle_limit = 1000;
  int resets = 0;
  addr_t fault_from = ~addr_t(0);

 protected:
  void reset() override { resets++; }
  void idle() override {
    if (++idles > idle_limit) throw idle_limit_reached();
    if (target) target(*this, idles);
  }

 private:
  std::unordered_map<addr_t, std::unique_ptr<uint8_t[]>> pages;
};
