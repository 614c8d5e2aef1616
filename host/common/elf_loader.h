// Loading the segments of an ELF workload into the guest RAM image.
#pragma once

#include <cstdint>

bool isElfFile(const char* path);

// Loads every PT_LOAD segment that has file bytes at its physical address
// relative to the lowest one (which lands at dst + 0), zero-filling up to its
// memory size.  Answers the extent loaded, or -1 after a message; nothing is
// written outside [dst, dst + buf_size).
int64_t readFromElf(void* dst, const char* path, long buf_size);
