// The guest RAM image: one sparse host mapping that mirrors the guest's
// physical memory from 0x80000000, filled at start-up from a workload image
// (raw, gzip, zstd, ELF, standard input or a window of host memory).
#pragma once

#include <sys/time.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "common/compress.h"
#include "common/elf_loader.h"

// Guest physical address of image byte 0.
constexpr uint64_t kRamBase = 0x80000000ULL;
// Capacity of the image the start-up sequence asks for.
constexpr uint64_t kDefaultRamSize = 0x7ff80000000ULL;
// Capacity used when the sparse mapping cannot be had.
constexpr uint64_t kFallbackRamSize = 0x8000000ULL;

// ---- raw image readers ------------------------------------------------------

class InputReader {
 public:
  virtual ~InputReader() = default;
  // Number of bytes the source holds, when known.
  virtual uint64_t len() { return 0; }
  // The next 8-byte little-endian word, 0 when none is left.
  virtual uint64_t next() = 0;
  // Copies up to `capacity` bytes into dst and answers how many arrived.
  virtual uint64_t read_all(void* dst, uint64_t capacity) = 0;
  // After read_all: true when the source holds at least one more byte (it
  // may consume that byte).
  virtual bool has_more() = 0;
};

// Standard input: an 8-byte little-endian length, then that many bytes.
class StdinReader : public InputReader {
 public:
  StdinReader();
  uint64_t next() override;
  uint64_t read_all(void* dst, uint64_t capacity) override;
  bool has_more() override;
  // The bytes the length word announced that are still to come.
  uint64_t announced() const { return remaining; }

 private:
  uint64_t remaining = 0;
};

// A file read from its start.
class FileReader : public InputReader {
 public:
  // Takes ownership of an open stream.
  FileReader(FILE* file, uint64_t length, bool seekable);
  ~FileReader() override;
  uint64_t len() override { return length; }
  uint64_t next() override;
  uint64_t read_all(void* dst, uint64_t capacity) override;
  bool has_more() override;

 private:
  FILE* file;
  uint64_t length;
  bool seekable;  // false for pipes and other streams without a size
};

// A block of this process's own memory, named "wim@<addr>+<size>".
class WimReader : public InputReader {
 public:
  WimReader(const void* base, uint64_t size)
      : base(static_cast<const uint8_t*>(base)), size(size) {}
  uint64_t len() override { return size; }
  uint64_t next() override;
  uint64_t read_all(void* dst, uint64_t capacity) override;
  bool has_more() override { return position < size; }

 private:
  const uint8_t* base;
  uint64_t size;
  uint64_t position = 0;
};

// ---- the image ----------------------------------------------------------------

class SimMemory {
 public:
  using CloneCallback = std::function<void(void* data, uint64_t bytes)>;
  using CloneOnDemandCallback = std::function<void(uint64_t offset, void* data, uint64_t bytes)>;

  explicit SimMemory(uint64_t size = 0) : memory_size(size) {}
  virtual ~SimMemory() = default;
  SimMemory(const SimMemory&) = delete;
  SimMemory& operator=(const SimMemory&) = delete;

  // Number of loaded image bytes.
  virtual uint64_t get_img_size() = 0;
  // Hands the image (the loaded bytes, or all memory_size bytes) to cb.
  virtual void clone(CloneCallback cb, bool image_only) = 0;
  // Hands the image out in pieces placed by their offset; the default is one
  // piece at offset 0.
  virtual void clone_on_demand(CloneOnDemandCallback cb, bool image_only);
  // A flat copy of the whole image, or null when there is none.
  virtual void* as_ptr() { return nullptr; }
  // A new private mapping of memory_size bytes that starts as the loaded
  // image and shares its pages until either side writes one (the caller
  // unmaps it); null when the image cannot be shared that way.
  virtual void* map_copy() { return nullptr; }
  // The 8-byte word of that index; callers check the bounds.
  virtual uint64_t* at(uint64_t word_index) = 0;

  void display_stats() {}
  static bool is_stdin(const char* path);
  // For "wim@<addr>+<size>" (hexadecimal, addr a non-zero multiple of 8):
  // answers addr and stores size; answers 0 for any other path.
  static uintptr_t is_wim(const char* path, uint64_t& size);
  // A reader for a raw image path; null, after a message, when the path
  // cannot be read.
  static InputReader* createInputReader(const char* path);

  uint64_t memory_size;
};

// The image held in one private anonymous mapping.
class MmapMemory : public SimMemory {
 public:
  // Maps `size` bytes and loads the image at `path` (none: an empty image).
  // A path that cannot be loaded stops the program.
  MmapMemory(const char* path, uint64_t size);
  ~MmapMemory() override;

  uint64_t get_img_size() override { return img_size; }
  void clone(CloneCallback cb, bool image_only) override;
  // The image alone is handed out as the stretches the loader wrote (an
  // ELF's segments, each at its own offset), so that gaps between them
  // cost nothing; the whole memory in one call.
  void clone_on_demand(CloneOnDemandCallback cb, bool image_only) override;
  void* as_ptr() override { return ram; }
  void* map_copy() override;
  uint64_t* at(uint64_t word_index) override { return ram + word_index; }

  // The most bytes an image may hold: the capacity, and never more than
  // the host's physical memory.
  static uint64_t load_limit(uint64_t capacity);

 private:
  // Turns the loader's shared view of the memory file into a private one.
  void make_private();

  uint64_t* ram = nullptr;
  int share_fd = -1;  // the memory file behind ram; -1: plain anonymous memory
  uint64_t img_size = 0;
  std::vector<ImageRange> ranges;  // empty: one stretch [0, img_size)
};

// The one RAM image; null before init_ram and after shut-down.
extern SimMemory* simMemory;

void init_ram(const char* path, uint64_t size);
// Deletes the image and clears simMemory.
void finish_ram();
// The loaded bytes of the image and their count; null when there is none.
const void* guest_ram_bytes(uint64_t* size);

uint64_t pmem_read(uint64_t addr);
void pmem_write(uint64_t addr, uint64_t data);

extern "C" {
uint64_t cosim_ram_read(uint64_t index);
void cosim_ram_write(uint64_t index, uint64_t data, uint64_t mask);
}

void overwrite_ram(const char* path, uint64_t max_bytes);
double calcTime(timeval a, timeval b);
