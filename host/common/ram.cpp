#include "common/ram.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <string>

#include "common/common.h"
#include "common/perfcnt.h"

SimMemory* simMemory = nullptr;

// ---- readers ------------------------------------------------------------------------

namespace {

// Reads until n bytes arrived or the stream ends; answers the count.
uint64_t read_fully(FILE* f, void* dst, uint64_t n) {
  auto* out = static_cast<uint8_t*>(dst);
  uint64_t got = 0;
  while (got < n) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(n - got, 1ULL << 30));
    size_t r = fread(out + got, 1, want, f);
    if (r == 0) break;
    got += r;
  }
  return got;
}

uint64_t read_word(FILE* f) {
  uint8_t b[8];
  if (fread(b, 1, 8, f) != 8) return 0;
  uint64_t w;
  memcpy(&w, b, 8);
  return w;
}

// Parses hexadecimal digits (an optional 0x prefix) from s up to `stop`;
// false when there are none, another character comes first or the value
// needs more than 64 bits.
bool parse_hex(const char*& s, char stop, uint64_t& value) {
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
  value = 0;
  int digits = 0;
  for (; *s != stop; s++) {
    int d;
    if (*s >= '0' && *s <= '9') {
      d = *s - '0';
    } else if (*s >= 'a' && *s <= 'f') {
      d = *s - 'a' + 10;
    } else if (*s >= 'A' && *s <= 'F') {
      d = *s - 'A' + 10;
    } else {
      return false;
    }
    if (value >> 60) return false;
    value = value << 4 | static_cast<uint64_t>(d);
    digits++;
  }
  return digits > 0;
}

// True when every byte of [addr, addr + size) lies in a readable mapping of
// this process.
bool range_is_readable(uintptr_t addr, uint64_t size) {
  if (size == 0) return true;
  if (size - 1 > UINTPTR_MAX - addr) return false;
  uintptr_t need = addr;
  const uintptr_t last = addr + (size - 1);
  FILE* maps = fopen("/proc/self/maps", "r");
  if (maps == nullptr) return false;
  char line[512];
  bool ok = false;
  // The maps are listed in ascending address order.
  while (fgets(line, sizeof line, maps) != nullptr) {
    uintptr_t lo, hi;
    char perms[8];
    if (sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %7s", &lo, &hi, perms) != 3) continue;
    if (hi <= need) continue;
    if (lo > need || perms[0] != 'r') break;
    if (hi - 1 >= last) {
      ok = true;
      break;
    }
    need = hi;
  }
  fclose(maps);
  return ok;
}

// A reader for a plain file; null after a message when it cannot be opened.
FileReader* open_file_reader(const char* path) {
  FILE* f = fopen(path, "rb");
  if (f == nullptr) {
    fprintf(stderr, "Cannot open '%s'\n", path);
    return nullptr;
  }
  bool seekable = false;
  uint64_t length = 0;
  if (fseek(f, 0, SEEK_END) == 0) {
    long end = ftell(f);
    if (end >= 0 && fseek(f, 0, SEEK_SET) == 0) {
      seekable = true;
      length = static_cast<uint64_t>(end);
    }
  }
  return new FileReader(f, length, seekable);
}

}  // namespace

StdinReader::StdinReader() {
  uint8_t b[8];
  if (fread(b, 1, 8, stdin) == 8) memcpy(&remaining, b, 8);
}

bool StdinReader::has_more() {
  if (remaining == 0) return false;
  return fgetc(stdin) != EOF;
}

uint64_t StdinReader::next() { return read_word(stdin); }

uint64_t StdinReader::read_all(void* dst, uint64_t capacity) {
  uint64_t n = std::min(remaining, capacity);
  // Input that ends early gives what actually arrived.
  uint64_t got = read_fully(stdin, dst, n);
  remaining -= got;
  return got;
}

FileReader::FileReader(FILE* file, uint64_t length, bool seekable)
    : file(file), length(length), seekable(seekable) {}

FileReader::~FileReader() { fclose(file); }

uint64_t FileReader::next() {
  if (feof(file)) return 0;
  return read_word(file);
}

uint64_t FileReader::read_all(void* dst, uint64_t capacity) {
  // A stream without a size (a pipe) is read up to its end.
  uint64_t n = seekable ? std::min(length, capacity) : capacity;
  return read_fully(file, dst, n);
}

bool FileReader::has_more() { return fgetc(file) != EOF; }

uint64_t WimReader::next() {
  if (position > size || size - position < 8) return 0;
  uint64_t w;
  memcpy(&w, base + (position & ~7ULL), 8);
  position += 8;
  return w;
}

uint64_t WimReader::read_all(void* dst, uint64_t capacity) {
  uint64_t n = std::min(size - position, capacity);
  memcpy(dst, base + position, n);
  position += n;
  return n;
}

// ---- SimMemory ------------------------------------------------------------------------

void SimMemory::clone_on_demand(CloneOnDemandCallback cb, bool image_only) {
  clone([&cb](void* data, uint64_t bytes) { cb(0, data, bytes); }, image_only);
}

bool SimMemory::is_stdin(const char* path) { return path != nullptr && strcmp(path, "-") == 0; }

uintptr_t SimMemory::is_wim(const char* path, uint64_t& size) {
  if (path == nullptr || strncmp(path, "wim", 3) != 0) return 0;
  const char* at = strchr(path, '@');
  if (at == nullptr) return 0;
  const char* s = at + 1;
  uint64_t addr, len;
  if (!parse_hex(s, '+', addr)) return 0;
  s++;  // the '+'
  if (!parse_hex(s, '\0', len)) return 0;
  if (addr == 0 || addr % 8 != 0) return 0;
  size = len;
  return static_cast<uintptr_t>(addr);
}

InputReader* SimMemory::createInputReader(const char* path) {
  if (is_stdin(path)) return new StdinReader();
  uint64_t size = 0;
  if (uintptr_t addr = is_wim(path, size)) {
    // The window must be memory this process can read, checked before use.
    if (!range_is_readable(addr, size)) {
      printf("The memory window '%s' (0x%" PRIx64 " bytes at 0x%" PRIxPTR
             ") is not readable memory of this process\n",
             path, size, addr);
      return nullptr;
    }
    return new WimReader(reinterpret_cast<const void*>(addr), size);
  }
  return open_file_reader(path);
}

// ---- MmapMemory -----------------------------------------------------------------------

MmapMemory::MmapMemory(const char* path, uint64_t size) : SimMemory(size) {
  // The image is loaded once into a memory file, which golden memory then
  // maps copy-on-write (map_copy): the loaded bytes are held once.
  void* m = MAP_FAILED;
  share_fd = memfd_create("guest-ram", MFD_CLOEXEC);
  if (share_fd >= 0 && ftruncate(share_fd, static_cast<off_t>(memory_size)) == 0)
    m = mmap(nullptr, memory_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_NORESERVE, share_fd, 0);
  if (m == MAP_FAILED && share_fd >= 0) {
    close(share_fd);
    share_fd = -1;
  }
  if (m == MAP_FAILED)
    m = mmap(nullptr, memory_size, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (m == MAP_FAILED) {
    printf("Warning: Insufficient phisical memory\n");
    memory_size = kFallbackRamSize;
    m = mmap(nullptr, memory_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) {
      printf("Error: Cound not mmap 0x%lx bytes\n", static_cast<unsigned long>(memory_size));
      host_assert(m != MAP_FAILED);
    }
  }
  ram = static_cast<uint64_t*>(m);
  if (sim_verbose) {
    eprintf("Using simulated %luMB RAM\n", static_cast<unsigned long>(memory_size >> 20));
  }
  if (path == nullptr) {
    img_size = 0;
    make_private();
    return;
  }

  printf("The image is %s\n", path);
  // A directory opens as a stream that reads nothing: refuse it by name
  // rather than start with an empty image.
  struct stat st;
  if (!is_stdin(path) && stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
    printf("The workload image '%s' is a directory, not a regular file\n", path);
    stop_program(EXIT_FAILURE);
  }
  // Images that decompress or stream without end stop at the limit with a
  // message, rather than growing until the host runs out of memory.
  const uint64_t limit = load_limit(memory_size);
  const long cap = static_cast<long>(limit);
  int64_t loaded;
  if (isGzFile(path)) {
    if (sim_verbose) eprintf("Gzip file detected and loading image from extracted gz file\n");
    loaded = readFromGz(ram, path, cap, 1);
  } else if (isZstdFile(path)) {
    if (sim_verbose) eprintf("Zstd file detected and loading image from extracted zstd file\n");
    loaded = readFromZstd(ram, path, cap, 1);
  } else if (isElfFile(path)) {
    if (sim_verbose) eprintf("ELF file detected and loading image from extracted elf file\n");
    loaded = readFromElf(ram, path, static_cast<long>(memory_size), &ranges);
  } else {
    InputReader* reader = createInputReader(path);
    auto* from_stdin = dynamic_cast<StdinReader*>(reader);
    if (reader == nullptr) {
      loaded = -1;
    } else if (from_stdin != nullptr && from_stdin->announced() > limit) {
      // Refused before reading: such input could run on for ever.
      printf("The image '%s' announces %" PRIu64 " bytes, more than %" PRIu64
             " bytes, the most that can be loaded\n",
             path, from_stdin->announced(), limit);
      loaded = -1;
      delete reader;
    } else if (reader->len() > limit) {
      // A file that states its size is refused before it is read.
      printf("The image '%s' holds more than %" PRIu64 " bytes, the most that can be loaded\n",
             path, limit);
      loaded = -1;
      delete reader;
    } else {
      const uint64_t announced = from_stdin != nullptr ? from_stdin->announced() : 0;
      loaded = static_cast<int64_t>(reader->read_all(ram, limit));
      if (from_stdin != nullptr && static_cast<uint64_t>(loaded) < announced) {
        // A stream cut short would leave the check running on part of the
        // program: said and stopped before the check starts.
        printf("The image '%s' announces %" PRIu64 " bytes, but its stream ended after %" PRIu64
               " bytes\n",
               path, announced, static_cast<uint64_t>(loaded));
        delete reader;
        stop_program(EXIT_FAILURE);
      }
      if (static_cast<uint64_t>(loaded) == limit && reader->has_more()) {
        printf("The image '%s' holds more than %" PRIu64 " bytes, the most that can be loaded\n",
               path, limit);
        loaded = -1;
      }
      delete reader;
    }
  }
  if (loaded < 0) {
    // The image is never handed out with a failed size.
    printf("\nFailed to load the workload image '%s'\n", path);
    stop_program(EXIT_FAILURE);
  }
  img_size = static_cast<uint64_t>(loaded);
  make_private();
}

void MmapMemory::make_private() {
  if (share_fd < 0) return;
  // From here on the image's own writes stay its own, as do those of every
  // copy: each view is private over the loaded file.
  void* m = mmap(ram, memory_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED | MAP_NORESERVE,
                 share_fd, 0);
  if (m == MAP_FAILED) {
    printf("Error: Could not remap the RAM image: %s\n", strerror(errno));
    stop_program(EXIT_FAILURE);
  }
}

void* MmapMemory::map_copy() {
  if (share_fd < 0) return nullptr;
  void* m =
      mmap(nullptr, memory_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_NORESERVE, share_fd, 0);
  return m == MAP_FAILED ? nullptr : m;
}

uint64_t MmapMemory::load_limit(uint64_t capacity) {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page <= 0) return capacity;
  uint64_t host = static_cast<uint64_t>(pages) * static_cast<uint64_t>(page);
  host -= host % kImageChunkSize;  // the decompressors take whole chunks
  return std::min(capacity, host);
}

MmapMemory::~MmapMemory() {
  if (ram != nullptr) munmap(ram, memory_size);
  if (share_fd >= 0) close(share_fd);
}

void MmapMemory::clone(CloneCallback cb, bool image_only) {
  cb(ram, image_only ? img_size : memory_size);
}

void MmapMemory::clone_on_demand(CloneOnDemandCallback cb, bool image_only) {
  if (!image_only || ranges.empty()) {
    SimMemory::clone_on_demand(cb, image_only);
    return;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(ram);
  for (const ImageRange& r : ranges) cb(r.offset, bytes + r.offset, r.bytes);
}

void init_ram(const char* path, uint64_t size) { simMemory = new MmapMemory(path, size); }

void finish_ram() {
  delete simMemory;
  simMemory = nullptr;
}

const void* guest_ram_bytes(uint64_t* size) {
  void* flat = simMemory != nullptr ? simMemory->as_ptr() : nullptr;
  *size = flat != nullptr ? simMemory->get_img_size() : 0;
  return flat;
}

// ---- word access by physical address -------------------------------------------

uint64_t pmem_read(uint64_t addr) {
  if (addr % 8 != 0) printf("Warning: pmem_read only supports 64-bit aligned memory access\n");
  cosim_perf_count(perf_cosim_ram_read);
  if (simMemory == nullptr) return 0;
  uint64_t words = simMemory->memory_size / 8;
  return *simMemory->at(((addr - kRamBase) >> 3) % words);
}

void pmem_write(uint64_t addr, uint64_t data) {
  if (addr % 8 != 0) printf("Warning: pmem_write only supports 64-bit aligned memory access\n");
  cosim_perf_count(perf_cosim_ram_write);
  if (simMemory == nullptr) return;
  uint64_t index = (addr - kRamBase) >> 3;
  if (index >= simMemory->memory_size / 8) {
    printf("ERROR: ram wIdx = 0x%lx out of bound!\n", static_cast<unsigned long>(index));
    return;
  }
  *simMemory->at(index) = data;
}

extern "C" uint64_t cosim_ram_read(uint64_t index) {
  cosim_perf_count(perf_cosim_ram_read);
  if (simMemory == nullptr) return 0;
  return *simMemory->at(index % (simMemory->memory_size / 8));
}

extern "C" void cosim_ram_write(uint64_t index, uint64_t data, uint64_t mask) {
  cosim_perf_count(perf_cosim_ram_write);
  if (simMemory == nullptr) return;
  if (index >= simMemory->memory_size / 8) {
    printf("ERROR: ram wIdx = 0x%lx out of bound!\n", static_cast<unsigned long>(index));
    return;
  }
  uint64_t* w = simMemory->at(index);
  *w = (*w & ~mask) | (data & mask);
}

// ---- helpers ---------------------------------------------------------------------------

void overwrite_ram(const char* path, uint64_t max_bytes) {
  void* flat = simMemory != nullptr ? simMemory->as_ptr() : nullptr;
  if (flat == nullptr) {
    printf("Cannot overwrite the RAM image from '%s': it has no flat buffer\n", path);
    return;
  }
  InputReader* reader = open_file_reader(path);
  if (reader == nullptr) return;
  uint64_t n = reader->read_all(flat, std::min(max_bytes, simMemory->memory_size));
  if (sim_verbose) eprintf("Overwrite %d bytes from file %s.\n", static_cast<int>(n), path);
  delete reader;
}

double calcTime(timeval a, timeval b) {
  return static_cast<double>(b.tv_sec - a.tv_sec) * 1000 +
         static_cast<double>(b.tv_usec - a.tv_usec) / 1000.0;
}
