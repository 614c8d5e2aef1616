/*
 * Provides three RAM images built around a footprints file. `MmapMemoryWithFootprints` wraps a
 * flat image and appends a word's value the first time `at` reaches it, using a sparse
 * byte-per-word table to remember which words are done. `FootprintsMemory` has no image: it
 * answers each new word index with the reader's next value, caches it in `words`, and runs every
 * registered callback on that first fetch. `LinearizedFootprintsMemory` adds a callback that
 * places non-zero words in a sparse flat mapping, which its destructor writes out.
 */
#include "common/footprints.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "common/common.h"

namespace {

// A sparse private mapping: only pages that are written take memory.
void* map_sparse(uint64_t bytes) {
  return mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
              -1, 0);
}

}  // namespace

// ---- recording ----------------------------------------------------------------

MmapMemoryWithFootprints::MmapMemoryWithFootprints(const char* image, uint64_t size,
                                                   const char* footprints_path)
    : MmapMemory(image, size), footprints_path(footprints_path) {
  // The table uses one byte per 8-byte word, and `MAP_NORESERVE` means only pages holding touched
  // words take memory.
  void* t = map_sparse(memory_size / 8);
  if (t == MAP_FAILED) {
    perror("mmap");
    stop_program(1);
  }
  touched = static_cast<uint8_t*>(t);
  footprints = fopen(footprints_path, "wb");
  if (footprints == nullptr) {
    printf("Cannot open %s as the footprints file\n", footprints_path);
    host_assert(footprints != nullptr);
  }
}

MmapMemoryWithFootprints::~MmapMemoryWithFootprints() {
  munmap(touched, memory_size / 8);
  // The stream's error state is read before `fclose`, since the stream cannot be used once closed.
  bool failed = ferror(footprints) != 0;
  if (fclose(footprints) != 0) failed = true;
  if (failed) {
    printf("Error writing the footprints file %s: %s\n", footprints_path, strerror(errno));
  }
}

uint64_t* MmapMemoryWithFootprints::at(uint64_t word_index) {
  uint64_t* p = MmapMemory::at(word_index);
  if (!touched[word_index]) {
    // The value is written before the pointer is returned, so the file holds the word as it was
    // before the caller's access.
    fwrite(p, sizeof(uint64_t), 1, footprints);
    touched[word_index] = 1;
  }
  return p;
}

// ---- replaying ----------------------------------------------------------------

FootprintsMemory::FootprintsMemory(const char* image, uint64_t size) : SimMemory(size) {
  reader = createInputReader(image);
  if (reader == nullptr) {
    printf("\nFailed to open the footprints source '%s'\n", image);
    stop_program(1);
  }
  printf("The image is %s\n", image);
}

FootprintsMemory::~FootprintsMemory() { delete reader; }

uint64_t FootprintsMemory::get_img_size() { return reader->len(); }

void FootprintsMemory::clone(CloneCallback, bool) {
  printf("clone_instant not support by FootprintsMemory\n");
  host_assert(!"clone of a FootprintsMemory");
}

void FootprintsMemory::clone_on_demand(CloneOnDemandCallback cb, bool) {
  for (const auto& [index, value] : words) {
    // Each word is handed out as a copy, so the callback cannot change the stored value.
    uint64_t copy = value;
    cb(8 * index, &copy, 8);
  }
  // Later first fetches are forwarded through `callbacks`. `words.at(index)` finds the entry
  // because `at` inserts it before running the callbacks.
  callbacks.push_back([this, cb](uint64_t index, uint64_t) { cb(8 * index, &words.at(index), 8); });
}

uint64_t* FootprintsMemory::at(uint64_t word_index) {
  auto found = words.find(word_index);
  if (found != words.end()) return &found->second;
  // Only the order of first accesses picks the value; the index plays no part in it.
  uint64_t value = reader->next();
  auto [it, inserted] = words.emplace(word_index, value);
  for (const FirstAccessCallback& callback : callbacks) callback(word_index, value);
  return &it->second;
}

// ---- linearising --------------------------------------------------------------

LinearizedFootprintsMemory::LinearizedFootprintsMemory(const char* image, uint64_t size,
                                                       const char* linear_path)
    : FootprintsMemory(image, size), linear_path(linear_path) {
  void* m = map_sparse(linear_bytes());
  if (m == MAP_FAILED) {
    perror("mmap");
    stop_program(1);
  }
  linear = static_cast<uint64_t*>(m);
  callbacks.push_back([this](uint64_t index, uint64_t value) {
    // A word beyond the image has no place in the linear file.
    if (value == 0 || index >= memory_size / 8) return;
    linear[index] = value;
    nonzero_count++;
    if (index > last_nonzero) last_nonzero = index;
  });
}

LinearizedFootprintsMemory::~LinearizedFootprintsMemory() {
  save_linear_memory(linear_path);
  munmap(linear, linear_bytes());
}

void LinearizedFootprintsMemory::save_linear_memory(const char* path) {
  FILE* out = fopen(path, "wb");
  if (out == nullptr) {
    std::cerr << "Cannot open output file: " << path << std::endl;
    return;
  }
  // Up to and including the last non-zero word, and at least one word.
  uint64_t length = 8;
  // With `last_nonzero` 3 the file is 32 bytes. With nothing collected, or `memory_size` below 8,
  // one zero word is written.
  if (memory_size >= 8 && nonzero_count != 0) length = (last_nonzero + 1) * 8;
  fwrite(linear, 1, length, out);
  if (fclose(out) != 0) {
    std::cerr << "Cannot write output file: " << path << std::endl;
  }
}
