// RAM images that record which words a run touches and replay a run from
// that record alone.
//
// Footprints file: headerless 8-byte little-endian values, the value each
// word held at its first access, one per distinct word, in first-access
// order (addresses are not stored).  Linear image: raw little-endian memory
// from guest address 0x80000000 up to the last non-zero word collected, at
// least one word long.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

#include "common/ram.h"

// A full RAM image that writes the footprints file as the run goes.  Only
// `at` records; clone and as_ptr hand out the flat image unrecorded.
class MmapMemoryWithFootprints : public MmapMemory {
 public:
  MmapMemoryWithFootprints(const char* image, uint64_t size, const char* footprints_path);
  ~MmapMemoryWithFootprints() override;

  uint64_t* at(uint64_t word_index) override;

 private:
  uint8_t* touched = nullptr;  // one byte per word: 1 once recorded
  FILE* footprints = nullptr;
  const char* footprints_path;
};

// Replays a footprints file: each word takes the next recorded value at its
// first access, so a replay matches only when words are first touched in
// the recorded order.  There is no flat image.
class FootprintsMemory : public SimMemory {
 public:
  using FirstAccessCallback = std::function<void(uint64_t index, uint64_t value)>;

  // `image` names the footprints source: a file, "-" or a host-memory block.
  FootprintsMemory(const char* image, uint64_t size);
  ~FootprintsMemory() override;

  uint64_t get_img_size() override;
  // Stops: there is no flat image to hand out.
  void clone(CloneCallback cb, bool image_only) override;
  // Hands out every word fetched so far, then each word at its first access.
  void clone_on_demand(CloneOnDemandCallback cb, bool image_only) override;
  uint64_t* at(uint64_t word_index) override;

 protected:
  std::unordered_map<uint64_t, uint64_t> words;  // node storage: stable addresses
  InputReader* reader = nullptr;
  std::vector<FirstAccessCallback> callbacks;
};

// A replaying image that also collects every non-zero word it fetched and
// writes them as a linear image file when destroyed.
class LinearizedFootprintsMemory : public FootprintsMemory {
 public:
  // The caller keeps the text of linear_path alive.
  LinearizedFootprintsMemory(const char* image, uint64_t size, const char* linear_path);
  ~LinearizedFootprintsMemory() override;

  void save_linear_memory(const char* path);

 private:
  // The mapping holds at least the one word a linear file always has.
  uint64_t linear_bytes() const { return memory_size < 8 ? 8 : memory_size; }

  const char* linear_path;
  uint64_t* linear = nullptr;  // memory_size bytes
  uint64_t nonzero_count = 0;
  uint64_t last_nonzero = 0;  // highest index of a non-zero word collected
};
