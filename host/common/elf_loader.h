// Loading the segments of an ELF workload into the guest RAM image.
#pragma once

#include <cstdint>
#include <vector>

// A stretch of the image that a loader wrote: `bytes` bytes from `offset`.
struct ImageRange {
  uint64_t offset;
  uint64_t bytes;
};

bool isElfFile(const char* path);

// Loads every PT_LOAD segment that has file bytes at its physical address
// relative to the lowest one (which lands at dst + 0).  Only the file bytes
// are written: the rest of a segment's memory size is left as it is, since
// a fresh image is zero already.  Answers the extent of the segments (up to
// the end of the last one's memory size), or -1 after a message; nothing is
// written outside [dst, dst + buf_size).  `ranges`, when given, receives the
// written stretches in address order.
int64_t readFromElf(void* dst, const char* path, long buf_size,
                    std::vector<ImageRange>* ranges = nullptr);
