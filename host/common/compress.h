// Compressed workload images (gzip and zstd) and the zero-skipping copy the
// loaders use to keep untouched pages of a sparse destination unallocated.
#pragma once

#include <cstdint>

// Size of a loader chunk: capacities handed to the decompressors are
// multiples of it.
constexpr uint64_t kImageChunkSize = 16 * 1024;

bool isGzFile(const char* path);
bool isZstdFile(const char* path);

// Decompress the file into dst, at most buf_size bytes; answers the byte
// count, or -1 after a message.  An image larger than buf_size is an error.
int64_t readFromGz(void* dst, const char* path, long buf_size, uint8_t check_chunks);
int64_t readFromZstd(void* dst, const char* path, long buf_size, uint8_t check_chunks);

// Writes len bytes of src as a gzip file; the byte count, or -1.
long snapshot_compressToFile(uint8_t* src, const char* path, long len);

// Copies n bytes, storing only the 8-byte words that are not zero.
void nonzero_large_memcpy(void* dst, const void* src, uint64_t n);
