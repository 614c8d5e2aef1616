// The flash image handed to the REF at the design's first commit: a file
// given on the command line, or a built-in program that jumps to the start
// of RAM.
#pragma once

#include <cstdint>

struct FlashDevice {
  void* base = nullptr;            // start of the mapping that holds the image
  uint64_t size = 0x8000;          // capacity in bytes
  const char* img_path = nullptr;  // null for the built-in program
  uint64_t img_size = 0;           // image bytes loaded
};

extern FlashDevice flash_dev;

// The built-in program: addiw t0, zero, 1; slli t0, t0, 31; jalr zero, 0(t0).
extern const uint8_t kBuiltinFlashProgram[16];

// Maps and fills the image from path, or with the built-in program when path
// is null.  A file that cannot be read, or an empty one, ends the program
// with status 1.
void init_flash(const char* path);
void flash_finish();

extern "C" void flash_read(uint32_t addr, uint64_t* data);
