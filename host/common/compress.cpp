#include "common/compress.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/common.h"

namespace {

// Decompression works in chunks of this size.
constexpr size_t kWorkChunk = 128 * 1024;

// True when the file starts with these bytes.
bool has_magic(const char* path, const uint8_t* magic, size_t n) {
  if (path == nullptr) return false;
  FILE* f = fopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t buf[8];
  bool match = fread(buf, 1, n, f) == n && memcmp(buf, magic, n) == 0;
  fclose(f);
  return match;
}

}  // namespace

bool isGzFile(const char* path) {
  static const uint8_t magic[] = {0x1F, 0x8B};
  return has_magic(path, magic, sizeof magic);
}

bool isZstdFile(const char* path) {
  static const uint8_t magic[] = {0x28, 0xB5, 0x2F, 0xFD};
  return has_magic(path, magic, sizeof magic);
}

void nonzero_large_memcpy(void* dst, const void* src, uint64_t n) {
  auto* d = static_cast<uint8_t*>(dst);
  const auto* s = static_cast<const uint8_t*>(src);
  uint64_t words = n / 8;
  for (uint64_t i = 0; i < words; i++) {
    uint64_t w;
    memcpy(&w, s + 8 * i, 8);
    if (w != 0) memcpy(d + 8 * i, &w, 8);
  }
  // An empty copy may come with null pointers.
  if (n % 8 != 0) memcpy(d + 8 * words, s + 8 * words, n % 8);
}

int64_t readFromGz(void* dst, const char* path, long buf_size, uint8_t check_chunks) {
  host_assert(buf_size > 0);
  gzFile gz = gzopen(path, "rb");
  if (gz == nullptr) {
    printf("Can't open compressed binary file '%s'", path);
    return -1;
  }
  if (check_chunks == 1 && static_cast<uint64_t>(buf_size) % kImageChunkSize != 0) {
    printf("buf_size must be divisible by chunk_size\n");
    gzclose(gz);
    return -1;
  }

  std::vector<uint8_t> chunk(kWorkChunk);
  auto* out = static_cast<uint8_t*>(dst);
  const uint64_t cap = static_cast<uint64_t>(buf_size);
  uint64_t total = 0;
  while (total < cap) {
    unsigned want = static_cast<unsigned>(std::min<uint64_t>(kWorkChunk, cap - total));
    int n = gzread(gz, chunk.data(), want);
    if (n < 0) {
      int err;
      printf("Decompress failed: %s\n", gzerror(gz, &err));
      gzclose(gz);
      return -1;
    }
    if (n == 0) break;
    nonzero_large_memcpy(out + total, chunk.data(), static_cast<uint64_t>(n));
    total += static_cast<uint64_t>(n);
  }

  // Anything left over means the image does not fit.
  int extra = gzread(gz, chunk.data(), kImageChunkSize);
  if (extra > 0) {
    printf("The gzip image '%s' holds more than %lu bytes, the most that can be loaded\n", path,
           static_cast<unsigned long>(cap));
    gzclose(gz);
    return -1;
  }
  // zlib hands out what it could decompress and notes a stream that ended
  // early; say so instead of failing at the close.
  int err = Z_OK;
  gzerror(gz, &err);
  if (extra < 0 || err == Z_BUF_ERROR) {
    printf("The gzip image '%s' is cut short: its compressed data ends early\n", path);
    gzclose(gz);
    return -1;
  }
  if (gzclose(gz) != Z_OK) {
    printf("Error closing '%s'\n", path);
    return -1;
  }
  return static_cast<int64_t>(total);
}

int64_t readFromZstd(void* dst, const char* path, long buf_size, uint8_t check_chunks) {
  host_assert(buf_size > 0);
  if (check_chunks == 1 && static_cast<uint64_t>(buf_size) % kImageChunkSize != 0) {
    printf("buf_size must be divisible by chunk_size\n");
    return -1;
  }
  FILE* f = fopen(path, "rb");
  if (f == nullptr) {
    printf("Can't open compress binary file '%s'", path);
    return -1;
  }
  // The compressed size is held in 64 bits: files of 2 GiB and more load too.
  long file_size = -1;
  if (fseek(f, 0, SEEK_END) == 0) file_size = ftell(f);
  if (file_size <= 0) {
    printf("File size must not be zero");
    fclose(f);
    return -1;
  }
  rewind(f);
  std::vector<uint8_t> compressed(static_cast<size_t>(file_size));
  size_t got = fread(compressed.data(), 1, compressed.size(), f);
  fclose(f);
  if (got != compressed.size()) {
    printf("Zstd compressed file read failed, file size: %ld, read size: %ld\n", file_size,
           static_cast<long>(got));
    return -1;
  }

  // A first frame that states its size is measured before anything is
  // decompressed: an image too large is refused before it takes memory.
  const unsigned long long declared =
      ZSTD_getFrameContentSize(compressed.data(), compressed.size());
  if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != ZSTD_CONTENTSIZE_ERROR &&
      declared > static_cast<uint64_t>(buf_size)) {
    printf("The zstd image '%s' holds more than %lu bytes, the most that can be loaded\n", path,
           static_cast<unsigned long>(buf_size));
    return -1;
  }

  std::unique_ptr<ZSTD_DStream, size_t (*)(ZSTD_DStream*)> stream(ZSTD_createDStream(),
                                                                  ZSTD_freeDStream);
  if (!stream) {
    printf("Can't create zstd dstream object\n");
    return -1;
  }
  size_t rc = ZSTD_initDStream(stream.get());
  if (ZSTD_isError(rc)) {
    printf("Can't init zstd dstream object: %s\n", ZSTD_getErrorName(rc));
    return -1;
  }

  std::vector<uint8_t> chunk(kWorkChunk);
  ZSTD_inBuffer in = {compressed.data(), compressed.size(), 0};
  auto* out_base = static_cast<uint8_t*>(dst);
  const uint64_t cap = static_cast<uint64_t>(buf_size);
  uint64_t total = 0;
  size_t hint = 1;  // zstd's answer: 0 once a frame is complete
  while (total < cap) {
    // Never ask for more than still fits, so the copy cannot pass buf_size.
    ZSTD_outBuffer out = {chunk.data(), std::min<uint64_t>(kWorkChunk, cap - total), 0};
    size_t in_before = in.pos;
    size_t rc2 = ZSTD_decompressStream(stream.get(), &out, &in);
    if (ZSTD_isError(rc2)) {
      printf("Decompress failed: %s\n", ZSTD_getErrorName(rc2));
      return -1;
    }
    if (out.pos == 0 && in.pos == in_before) break;
    hint = rc2;
    nonzero_large_memcpy(out_base + total, chunk.data(), out.pos);
    total += out.pos;
  }

  // One more call: anything it produces does not fit.
  ZSTD_outBuffer out = {chunk.data(), kWorkChunk, 0};
  size_t in_before = in.pos;
  size_t last = ZSTD_decompressStream(stream.get(), &out, &in);
  if (ZSTD_isError(last)) {
    printf("Decompress failed: %s\n", ZSTD_getErrorName(last));
    return -1;
  }
  if (out.pos > 0) {
    printf("The zstd image '%s' holds more than %lu bytes, the most that can be loaded\n", path,
           static_cast<unsigned long>(cap));
    return -1;
  }
  if (in.pos != in_before) hint = last;
  // Input used up in the middle of a frame: the file is cut short.
  if (hint != 0) {
    printf("Decompress failed: the compressed data ends in the middle of a frame\n");
    return -1;
  }
  return static_cast<int64_t>(total);
}

long snapshot_compressToFile(uint8_t* src, const char* path, long len) {
  gzFile gz = gzopen(path, "wb");
  if (gz == nullptr) {
    printf("Can't open compressed binary file '%s'", path);
    return -1;
  }
  long written = 0;
  while (written < len) {
    // The last chunk stops at len: nothing past src + len is read.
    unsigned n = static_cast<unsigned>(std::min<long>(kImageChunkSize, len - written));
    int w = gzwrite(gz, src + written, n);
    if (w <= 0) {
      printf("Compress failed\n");
      break;
    }
    written += w;
  }
  if (gzclose(gz) != Z_OK) {
    printf("Error closing '%s'\n", path);
    return -1;
  }
  return written;
}
