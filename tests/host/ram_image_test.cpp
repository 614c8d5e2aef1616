// Guest RAM image: format detection, the raw, gzip, zstd and ELF loaders,
// the standard-input and host-memory readers, and word access.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/common.h"
#include "common/ram.h"
#include "support/child.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One mebibyte, 1048576 bytes. The limits quoted in the expected messages below are multiples of
// it.
constexpr uint64_t kMiB = 1ULL << 20;

// The process id keeps files of concurrent test runs apart. Within one run, reusing a name
// overwrites the earlier file.
std::string temp_path(const std::string& name) {
  return std::string(testing::TempDir()) + "ram_image_test_" + std::to_string(getpid()) + "_" +
         name;
}

// Truncates, so a reused path holds only the new bytes.
void write_file(const std::string& path, const Bytes& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // Reads the whole file; a missing file gives an empty vector.
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Bytes with stretches of zero words between non-zero ones.
Bytes pattern(size_t n) {
  Bytes b(n);
  // Bytes come in 4096-byte blocks. Every block whose index is 1 modulo 3 is all zero, e.g. bytes
  // 4096 to 8191. The other bytes are i * 7 % 251 + 1, which is always 1 to 251 and never zero:
  // byte 0 is 1, byte 1 is 8.
  for (size_t i = 0; i < n; i++) b[i] = (i / 4096) % 3 == 1 ? 0 : static_cast<uint8_t>(i * 7 % 251 + 1);
  return b;
}

// Standard input of an image: an 8-byte length, then the bytes.
std::string with_length(uint64_t n, const std::string& body) {
  // The length is stored as the 8 raw bytes of a host-order uint64_t.
  std::string s(8, '\0');
  memcpy(s.data(), &n, 8);
  return s + body;
}

void write_gz(const std::string& path, const Bytes& data) {
  gzFile gz = gzopen(path.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  if (!data.empty()) {
    ASSERT_EQ(gzwrite(gz, data.data(), static_cast<unsigned>(data.size())), static_cast<int>(data.size()));
  }
  // Closing flushes the compressed stream and its trailer; only Z_OK guarantees a complete file.
  ASSERT_EQ(gzclose(gz), Z_OK);
}

Bytes zstd_compress(const Bytes& data) {
  // ZSTD_compressBound is the worst-case output size, so a single compress call at level 3 always
  // has room.
  Bytes out(ZSTD_compressBound(data.size()));
  size_t n = ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
  EXPECT_FALSE(ZSTD_isError(n));
  // Shrinks to the frame's real length, so the file holds nothing after the frame.
  out.resize(n);
  return out;
}

std::string capture_stdout_of(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

class RamImageTest : public testing::Test {
 protected:
  // Verbose mode makes the loaders print the messages the tests search for.
  void SetUp() override { sim_verbose = true; }
  // Each test leaves its image in the global simMemory; deleting and nulling it here gives the
  // next test a fresh one. Tests that delete it themselves also null it, so this delete does not
  // run twice on it.
  void TearDown() override {
    delete simMemory;
    simMemory = nullptr;
  }
};

// ---- formats ---------------------------------------------------------------------

TEST_F(RamImageTest, EveryFormatLoadsTheSameBytes) {
  // 300000 is more than 2 × 131072, so each loader crosses chunk boundaries and ends on a partial
  // chunk.
  const Bytes content = pattern(300000);  // more than two 128 KiB chunks
  const std::string raw = temp_path("raw.bin"), gz = temp_path("img.gz"),
                    zst = temp_path("img.zst");
  write_file(raw, content);
  write_gz(gz, content);
  write_file(zst, zstd_compress(content));

  for (const std::string& path : {raw, gz, zst}) {
    SCOPED_TRACE(path);
    // The constructor prints the image path, so it runs inside the capture and assigns the global
    // that the loaders and word access use.
    std::string out = capture_stdout_of([&] { simMemory = new MmapMemory(path.c_str(), 4 * kMiB); });
    EXPECT_NE(out.find("The image is " + path), std::string::npos);
    ASSERT_EQ(simMemory->get_img_size(), content.size());
    EXPECT_EQ(memcmp(simMemory->as_ptr(), content.data(), content.size()), 0);
    // The image is handed out once, at offset 0, with the loaded size.
    int calls = 0;
    // For a raw or compressed image the callback is expected to see exactly one stretch: offset 0,
    // the image's own memory and the loaded size.
    simMemory->clone_on_demand(
        [&](uint64_t offset, void* data, uint64_t bytes) {
          calls++;
          EXPECT_EQ(offset, 0u);
          EXPECT_EQ(data, simMemory->as_ptr());
          EXPECT_EQ(bytes, content.size());
        },
        true);
    EXPECT_EQ(calls, 1);
    // Deleted and nulled inside the loop, so each format loads into a fresh image and TearDown
    // does not free it again.
    delete simMemory;
    simMemory = nullptr;
  }
}

TEST_F(RamImageTest, NoPathAndDevZeroGiveAnEmptyImage) {
  simMemory = new MmapMemory(nullptr, kMiB);
  EXPECT_EQ(simMemory->get_img_size(), 0u);
  delete simMemory;
  // Reassigned right away, so the deleted pointer is never used. /dev/zero prints output, which is
  // captured and dropped.
  capture_stdout_of([] { simMemory = new MmapMemory("/dev/zero", kMiB); });
  EXPECT_EQ(simMemory->get_img_size(), 0u);
}

TEST_F(RamImageTest, VerboseReportsTheCapacityInMegabytes) {
  std::string out = capture_stdout_of([] { simMemory = new MmapMemory(nullptr, kDefaultRamSize); });
  // 0x7ff80000000 bytes are 8,386,560 MiB; the sparse mapping may fall back.
  if (simMemory->memory_size == kDefaultRamSize) {
    EXPECT_NE(out.find("Using simulated 8386560MB RAM\n"), std::string::npos);
  } else {
    EXPECT_NE(out.find("Warning: Insufficient phisical memory"), std::string::npos);
    EXPECT_EQ(simMemory->memory_size, kFallbackRamSize);
  }
}

// Guard bytes after the capacity show any write past it.
struct GuardedBuffer {
  // Holds cap usable zero bytes followed by 8192 guard bytes of 0xAB.
  explicit GuardedBuffer(size_t cap) : cap(cap), bytes(cap + 8192, 0) {
    memset(bytes.data() + cap, 0xAB, 8192);
  }
  bool guard_intact() const {
    // Any guard byte that is no longer 0xAB means something was written past the capacity.
    for (size_t i = cap; i < bytes.size(); i++)
      if (bytes[i] != 0xAB) return false;
    return true;
  }
  void* data() { return bytes.data(); }
  size_t cap;
  Bytes bytes;
};

TEST_F(RamImageTest, GzipOfExactlyTheCapacityLoadsAndOneMoreByteFails) {
  // 49152 bytes, the number quoted in the expected message.
  constexpr size_t cap = 3 * 16384;  // a chunk multiple that is not a 128 KiB multiple
  const std::string exact = temp_path("exact.gz"), over = temp_path("over.gz");
  write_gz(exact, pattern(cap));
  // One byte more than the capacity is enough to be refused.
  write_gz(over, pattern(cap + 1));

  GuardedBuffer a(cap);
  // On success the return value is the number of bytes loaded.
  EXPECT_EQ(readFromGz(a.data(), exact.c_str(), cap, 1), static_cast<int64_t>(cap));
  EXPECT_EQ(memcmp(a.data(), pattern(cap).data(), cap), 0);

  GuardedBuffer b(cap);
  int64_t r = 0;
  std::string out = capture_stdout_of([&] { r = readFromGz(b.data(), over.c_str(), cap, 1); });
  EXPECT_EQ(r, -1);
  EXPECT_NE(out.find("The gzip image '" + over + "' holds more than 49152 bytes, the most that can be loaded\n"),
            std::string::npos) << out;
  // The refusal must come before any byte past the capacity is stored.
  EXPECT_TRUE(b.guard_intact());
}

TEST_F(RamImageTest, ZstdLargerThanTheCapacityFailsWithoutWritingPastIt) {
  constexpr size_t cap = 3 * 16384;
  const std::string over = temp_path("over.zst");
  // 100 bytes over the capacity, so the overflow falls inside a chunk rather than on a boundary.
  write_file(over, zstd_compress(pattern(cap + 100)));
  GuardedBuffer b(cap);
  int64_t r = 0;
  std::string out = capture_stdout_of([&] { r = readFromZstd(b.data(), over.c_str(), cap, 1); });
  EXPECT_EQ(r, -1);
  EXPECT_NE(out.find("The zstd image '" + over + "' holds more than 49152 bytes, the most that can be loaded\n"),
            std::string::npos) << out;
  EXPECT_TRUE(b.guard_intact());
}

TEST_F(RamImageTest, BrokenCompressedFilesAreErrors) {
  Bytes z = zstd_compress(pattern(100000));
  const std::string cut = temp_path("cut.zst"), empty = temp_path("empty.zst");
  // Half of a zstd frame, so decompression ends before the frame does.
  write_file(cut, Bytes(z.begin(), z.begin() + static_cast<long>(z.size() / 2)));
  write_file(empty, {});
  // 4 × 16384 × 8 = 524288 bytes, room for everything these files could hold.
  GuardedBuffer b(4 * 16384 * 8);
  int64_t r = 0;
  capture_stdout_of([&] { r = readFromZstd(b.data(), cut.c_str(), static_cast<long>(b.cap), 1); });
  EXPECT_EQ(r, -1);
  std::string out = capture_stdout_of([&] { r = readFromZstd(b.data(), empty.c_str(), static_cast<long>(b.cap), 1); });
  EXPECT_EQ(r, -1);
  EXPECT_NE(out.find("File size must not be zero"), std::string::npos);
  out = capture_stdout_of([&] { r = readFromGz(b.data(), "/nonexistent/x.gz", static_cast<long>(b.cap), 1); });
  EXPECT_EQ(r, -1);
  EXPECT_NE(out.find("Can't open compressed binary file '/nonexistent/x.gz'"), std::string::npos);
  // A gzip file cut short names that, not a failing close.
  Bytes g;
  {
    const std::string whole = temp_path("whole.gz");
    write_gz(whole, pattern(100000));
    g = read_file(whole);
  }
  // Two cut points: halfway, and all but the last 4 bytes. The second removes part of the 8-byte
  // gzip trailer, so the data may inflate fully and only the trailer shows the cut.
  for (size_t keep : {g.size() / 2, g.size() - 4}) {
    SCOPED_TRACE(keep);
    const std::string cut_gz = temp_path("cut.gz");
    write_file(cut_gz, Bytes(g.begin(), g.begin() + static_cast<long>(keep)));
    out = capture_stdout_of([&] { r = readFromGz(b.data(), cut_gz.c_str(), static_cast<long>(b.cap), 1); });
    EXPECT_EQ(r, -1);
    EXPECT_NE(out.find("The gzip image '" + cut_gz + "' is cut short"), std::string::npos) << out;
    // A truncated file must be reported as cut short, not as a failure to close it.
    EXPECT_EQ(out.find("Error closing"), std::string::npos) << out;
  }
  // A capacity that is not a whole number of chunks.
  out = capture_stdout_of([&] { r = readFromZstd(b.data(), cut.c_str(), 1000, 1); });
  EXPECT_EQ(r, -1);
  EXPECT_NE(out.find("buf_size must be divisible by chunk_size"), std::string::npos);
}

TEST_F(RamImageTest, SnapshotWritesExactlyTheGivenBytes) {
  // 40,000 bytes: the last chunk is short and must not be read past.
  const Bytes content = pattern(40000);
  const std::string gz = temp_path("snap.gz");
  Bytes src = content;
  // 40000 bytes is 2 × 16384 plus 7232. The final short chunk must be written with its real
  // length, and the count returned is the full 40000.
  EXPECT_EQ(snapshot_compressToFile(src.data(), gz.c_str(), static_cast<long>(src.size())), 40000);
  GuardedBuffer b(3 * 16384);
  EXPECT_EQ(readFromGz(b.data(), gz.c_str(), static_cast<long>(b.cap), 1), 40000);
  EXPECT_EQ(memcmp(b.data(), content.data(), content.size()), 0);
}

TEST_F(RamImageTest, OverwriteStopsAtTheImageEnd) {
  const std::string raw = temp_path("over.bin");
  write_file(raw, pattern(3 * 65536));
  simMemory = new MmapMemory(nullptr, 65536);
  // ~0ULL sets no limit of its own, so the copy stops at the 65536-byte memory even though the
  // file holds 196608 bytes.
  std::string out = capture_stdout_of([&] { overwrite_ram(raw.c_str(), ~0ULL); });
  EXPECT_NE(out.find("Overwrite 65536 bytes from file " + raw), std::string::npos) << out;
  EXPECT_EQ(memcmp(simMemory->as_ptr(), pattern(65536).data(), 65536), 0);
  // Overwriting does not change the recorded image size of the empty image.
  EXPECT_EQ(simMemory->get_img_size(), 0u);
}

// ---- ELF ------------------------------------------------------------------------------

std::string fixture(const char* name) { return std::string(TEST_FIXTURE_DIR) + "/" + name; }

TEST_F(RamImageTest, ElfSegmentsLoadRelativeToTheLowestAddress) {
  GuardedBuffer b(0x4000);
  // Any byte the loader writes loses its 0xFF.
  memset(b.data(), 0xFF, b.cap);  // shows which bytes the loader wrote
  int64_t r = 0;
  std::string out = capture_stdout_of([&] { r = readFromElf(b.data(), fixture("image.elf").c_str(), 0x4000); });
  // text 16 bytes at 0; data 8 file bytes + 56 zero bytes at 0x1000; the
  // third segment has no file bytes and is not loaded.
  EXPECT_EQ(r, 0x1040);
  const uint8_t* m = b.bytes.data();
  const uint32_t text[] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
  EXPECT_EQ(memcmp(m, text, sizeof text), 0);
  // The first byte after the text segment's 16 bytes stays untouched.
  EXPECT_EQ(m[16], 0xFF);
  const uint32_t data[] = {0xdeadbeef, 0xcafef00d};
  EXPECT_EQ(memcmp(m + 0x1000, data, sizeof data), 0);
  // The rest of the data segment's memory size is not written: a fresh
  // image is zero there already.
  for (int i = 0x1008; i < 0x1041; i++) ASSERT_EQ(m[i], 0xFF) << i;
  // The third segment's range also stays 0xFF, so a segment without file bytes writes nothing.
  for (int i = 0x2000; i < 0x2040; i++) ASSERT_EQ(m[i], 0xFF) << i;
  EXPECT_NE(out.find("Loading 16 bytes at address 0x80000000 at offset 0x0\n"), std::string::npos);
  EXPECT_NE(out.find("Loading 64 bytes at address 0x80001000 at offset 0x1000\n"), std::string::npos);
  // The lowest address equals the memory base, so no mismatch warning is printed.
  EXPECT_EQ(out.find("does not match"), std::string::npos);
}

TEST_F(RamImageTest, ElfBasedElsewhereWarnsAndLandsAtOffsetZero) {
  Bytes buf(0x4000, 0);
  int64_t r = 0;
  std::string out = capture_stdout_of([&] { r = readFromElf(buf.data(), fixture("image90.elf").c_str(), 0x4000); });
  // Same span as the fixture based at the memory base: segments are placed relative to the lowest
  // address, not the base.
  EXPECT_EQ(r, 0x1040);
  EXPECT_NE(out.find("The first address in the elf does not match the base of the physical memory.\n"
                     "It is likely that execution leads to unexpected behaviour.\n"),
            std::string::npos);
  uint32_t first;
  memcpy(&first, buf.data(), 4);
  EXPECT_EQ(first, 0x11111111u);
}

// An ELF file of the given segments, built by hand: each has its load
// address, file bytes and memory size.
struct Segment {
  uint64_t paddr;
  Bytes data;
  uint64_t memsz;
};

// Layout: the 64-byte ELF header, the 56-byte program headers, then each segment's bytes in order.
// Each p_offset is the file size just before its bytes are appended. With one segment the data
// starts at 64 + 56 = 120.
Bytes make_elf(const std::vector<Segment>& segs) {
  Elf64_Ehdr eh{};
  memcpy(eh.e_ident, ELFMAG, SELFMAG);
  eh.e_ident[EI_CLASS] = ELFCLASS64;
  eh.e_ident[EI_DATA] = ELFDATA2LSB;
  eh.e_ident[EI_VERSION] = EV_CURRENT;
  eh.e_type = ET_EXEC;
  eh.e_machine = EM_RISCV;
  eh.e_version = EV_CURRENT;
  eh.e_entry = segs.front().paddr;
  eh.e_phoff = sizeof eh;
  eh.e_ehsize = sizeof eh;
  eh.e_phentsize = sizeof(Elf64_Phdr);
  eh.e_phnum = static_cast<uint16_t>(segs.size());
  Bytes f(sizeof eh + segs.size() * sizeof(Elf64_Phdr));
  memcpy(f.data(), &eh, sizeof eh);
  for (size_t i = 0; i < segs.size(); i++) {
    Elf64_Phdr ph{};
    ph.p_type = PT_LOAD;
    ph.p_flags = PF_R | PF_W | PF_X;
    ph.p_offset = f.size();
    // Load address and virtual address are set alike, so the loader sees the same value whichever
    // it reads.
    ph.p_vaddr = ph.p_paddr = segs[i].paddr;
    ph.p_filesz = segs[i].data.size();
    ph.p_memsz = segs[i].memsz;
    ph.p_align = 8;
    memcpy(f.data() + sizeof eh + i * sizeof ph, &ph, sizeof ph);
    f.insert(f.end(), segs[i].data.begin(), segs[i].data.end());
  }
  return f;
}

// Peak resident memory of this process in KiB.
long max_rss_kib() {
  // ru_maxrss is the peak resident size (KiB on Linux), so it only grows and a difference measures
  // new peak use.
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

// A segment far larger in memory than in the file, and segments far apart,
// load in memory in proportion to their file bytes, and the image is handed
// on (to golden memory and the REF) as the loaded stretches alone.
TEST_F(RamImageTest, ElfCostsItsFileBytesNotItsSpan) {
  constexpr uint64_t kGiB = 1ULL << 30;
  const Bytes text = pattern(4096), data = pattern(8192);
  struct Case {
    const char* what;
    std::vector<Segment> segs;
    std::vector<std::pair<uint64_t, uint64_t>> stretches;  // offset, bytes
  } cases[] = {
      {"2 GiB memory size", {{kRamBase, text, 2 * kGiB}}, {{0, 4096}}},
      {"16 GiB gap",
       {{kRamBase, text, 4096}, {kRamBase + 16 * kGiB, data, 3 * 8192}},
       {{0, 4096}, {16 * kGiB, 8192}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = temp_path("span.elf");
    write_file(path, make_elf(c.segs));
    // Runs in a child so the default-size mapping and its memory peak do not affect this process.
    // Exit codes: 4 means no sparse mapping (the test is skipped), 3 means wrong stretches or
    // bytes, 5 means too much memory used.
    ChildResult r = run_in_child([&] {
      const long before = max_rss_kib();
      simMemory = new MmapMemory(path.c_str(), kDefaultRamSize);
      if (simMemory->memory_size != kDefaultRamSize) _exit(4);  // no sparse mapping here
      std::vector<std::pair<uint64_t, uint64_t>> got;
      bool same = true;
      simMemory->clone_on_demand(
          [&](uint64_t offset, void* bytes, uint64_t n) {
            got.emplace_back(offset, n);
            // The stretch at offset 0 must be the text bytes; any other stretch must be the data
            // bytes.
            const Bytes& want = offset == 0 ? text : data;
            same = same && n == want.size() && memcmp(bytes, want.data(), n) == 0;
          },
          true);
      const long grown = max_rss_kib() - before;
      printf("grown %ld KiB, %zu stretches\n", grown, got.size());
      // The span is 2 GiB or 16 GiB, but growth must stay under 64 × 1024 KiB, i.e. 64 MiB. The
      // expected stretches carry the file byte counts, not the memory sizes: 8192, not 3 × 8192.
      _exit(got == c.stretches && same ? (grown < 64 * 1024 ? 0 : 5) : 3);
    });
    EXPECT_TRUE(r.exited);
    if (r.status == 4) GTEST_SKIP() << "no sparse mapping of the default size";
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

// Images that do not fit stop with a line naming the limit, whatever their
// source; a directory is refused by name.
TEST(ImageLimit, OversizedAndEndlessSourcesStopNamingTheLimit) {
  const std::string raw = temp_path("big.bin");
  // One word over the 1 MiB limit.
  write_file(raw, pattern(kMiB + 8));
  struct Case {
    const char* what;
    std::string path;
    std::string input;
    std::string message;
  } cases[] = {
      {"raw file", raw, "",
       "The image '" + raw + "' holds more than 1048576 bytes, the most that can be loaded\n"},
      {"endless standard input", "-", with_length(~0ULL, std::string(kMiB + 4096, 'x')),
       "The image '-' announces 18446744073709551615 bytes, more than 1048576 bytes, the most "
       "that can be loaded\n"},
      {"directory", testing::TempDir(), "",
       "The workload image '" + testing::TempDir() + "' is a directory, not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each source must end the child with status 1 and the limit line, never by returning.
    ChildResult r = run_in_child([&] { new MmapMemory(c.path.c_str(), kMiB); }, c.input);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // The limit never passes the host's memory.
  EXPECT_EQ(MmapMemory::load_limit(kMiB), kMiB);
  // The limit is capped at physical memory, computed as pages times page size.
  EXPECT_LE(MmapMemory::load_limit(kDefaultRamSize),
            static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)));
}

// An image that states a size beyond the memory is refused before any of
// it is loaded: nothing of the memory is touched.
TEST(ImageLimit, StatedSizeBeyondTheMemoryIsRefusedBeforeLoading) {
  // 32 MiB, quoted as 33554432 in the expected message. Each image states twice that.
  constexpr uint64_t kCap = 32 * kMiB;
  const std::string zst = temp_path("over.zst"), raw = temp_path("over.bin");
  // 64 MiB of one byte value compresses to a small file whose frame states the full size.
  write_file(zst, zstd_compress(Bytes(2 * kCap, 'A')));
  {
    // One byte written, then extended to 64 MiB, so the file's stated size is large while its data
    // is mostly absent.
    std::ofstream(raw, std::ios::binary).put('x');
    ASSERT_EQ(truncate(raw.c_str(), 2 * kCap), 0);
  }
  for (const std::string& path : {zst, raw}) {
    SCOPED_TRACE(path);
    // A child of its own, so that its peak memory comes back with its status.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A child that hangs is killed after 20 seconds instead of blocking the parent's read.
      alarm(20);
      struct rusage ru;
      getrusage(RUSAGE_SELF, &ru);
      // The starting peak is written before output is redirected, so it leads the text the parent
      // parses.
      dprintf(out[1], "before %ld\n", ru.ru_maxrss);
      dup2(out[1], 1);
      dup2(out[1], 2);
      new MmapMemory(path.c_str(), kCap);
      // Reaching this exit means the image was accepted, which the parent counts as a failure
      // because it expects status 1.
      _exit(0);
    }
    close(out[1]);
    std::string text;
    char buf[512];
    // Reads until end of file, which comes when the child exits, because the parent has closed its
    // own write end.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    close(out[0]);
    int status = 0;
    struct rusage ru;
    // wait4 returns the child's resource usage, so ru_maxrss here is the child's peak.
    ASSERT_EQ(wait4(pid, &status, 0, &ru), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text;
    EXPECT_NE(text.find("holds more than 33554432 bytes, the most that can be loaded\n"),
              std::string::npos)
        << text;
    long before = 0;
    ASSERT_EQ(sscanf(text.c_str(), "before %ld", &before), 1) << text;
    // Peak growth must stay under 4 × 1024 KiB, i.e. 4 MiB, for an image stating 64 MiB.
    EXPECT_LT(ru.ru_maxrss - before, 4 * 1024) << "KiB taken by a refused image";
  }
}

// The fixture's program headers, patched in place.
struct ElfPatch {
  const char* what;
  // Receives the file bytes, the ELF header and the program headers. Changes to the headers are
  // copied back into the file by the test loop.
  std::function<void(Bytes&, Elf64_Ehdr&, Elf64_Phdr*)> patch;
  const char* message;
  // Capacity of the target buffer in bytes.
  long capacity;
};

TEST_F(RamImageTest, MalformedElfFilesAreRejectedBeforeAnyWrite) {
  const Bytes good = read_file(fixture("image.elf"));
  ASSERT_GT(good.size(), sizeof(Elf64_Ehdr));
  // Program header 1 is the text segment, 2 the data segment.
  const ElfPatch cases[] = {
      {"file size above memory size", [](Bytes&, Elf64_Ehdr&, Elf64_Phdr* ph) { ph[2].p_filesz = ph[2].p_memsz + 8; },
       "file bytes but only", 0x4000},
      {"segment past the end of the file", [](Bytes& f, Elf64_Ehdr&, Elf64_Phdr* ph) { ph[1].p_offset = f.size() - 4; },
       "runs past the end of the file", 0x4000},
      {"offset that overflows", [](Bytes&, Elf64_Ehdr&, Elf64_Phdr* ph) { ph[1].p_offset = ~0ULL - 7; },
       "runs past the end of the file", 0x4000},
      {"file size that overflows", [](Bytes&, Elf64_Ehdr&, Elf64_Phdr* ph) { ph[1].p_filesz = ~0ULL; ph[1].p_memsz = ~0ULL; },
       "runs past the end of the file", 0x4000},
      {"program headers outside the file", [](Bytes&, Elf64_Ehdr& eh, Elf64_Phdr*) { eh.e_phoff = ~0ULL - 8; },
       "program-header table outside the file", 0x4000},
      {"address range that wraps", [](Bytes&, Elf64_Ehdr&, Elf64_Phdr* ph) { ph[2].p_paddr = ~0ULL - 0x10; },
       "wraps around the address space", 0x4000},
      {"segment past the image", [](Bytes&, Elf64_Ehdr&, Elf64_Phdr*) {},
       "The size (64 bytes) of the section at address 0x80001000 is larger than buf_size!", 0x1020},
      {"segment far above the image", [](Bytes&, Elf64_Ehdr&, Elf64_Phdr* ph) { ph[2].p_paddr = ~0ULL - 0x100; },
       "is larger than buf_size!", 0x4000},
      {"unknown class", [](Bytes&, Elf64_Ehdr& eh, Elf64_Phdr*) { eh.e_ident[EI_CLASS] = 7; },
       "neither a 32-bit nor a 64-bit", 0x4000},
      {"no loadable segment", [](Bytes&, Elf64_Ehdr& eh, Elf64_Phdr*) { eh.e_phnum = 0; },
       "contains zero sections", 0x4000},
  };
  for (const ElfPatch& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes f = good;
    Elf64_Ehdr eh;
    memcpy(&eh, f.data(), sizeof eh);
    std::vector<Elf64_Phdr> ph(eh.e_phnum);
    memcpy(ph.data(), f.data() + eh.e_phoff, ph.size() * sizeof(Elf64_Phdr));
    // The original table offset is kept because a patch may change e_phoff; the headers are
    // written back where they came from.
    const uint64_t phoff = eh.e_phoff;
    c.patch(f, eh, ph.data());
    memcpy(f.data() + phoff, ph.data(), ph.size() * sizeof(Elf64_Phdr));
    // The header goes back last, so a patched e_phoff or e_phnum reaches the file even though the
    // table was copied using the old values.
    memcpy(f.data(), &eh, sizeof eh);
    const std::string path = temp_path("bad.elf");
    write_file(path, f);

    GuardedBuffer b(static_cast<size_t>(c.capacity));
    int64_t r = 0;
    std::string out = capture_stdout_of([&] { r = readFromElf(b.data(), path.c_str(), c.capacity); });
    EXPECT_EQ(r, -1);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // The buffer starts all zero, so any non-zero byte shows a write made before the rejection.
    for (size_t i = 0; i < b.cap; i++) ASSERT_EQ(b.bytes[i], 0) << "written at " << i;
    EXPECT_TRUE(b.guard_intact());
  }
}

TEST_F(RamImageTest, TruncatedElfIsRejected) {
  Bytes f = read_file(fixture("image.elf"));
  // 40 bytes is less than the 64-byte ELF header.
  f.resize(40);
  const std::string path = temp_path("short.elf");
  write_file(path, f);
  Bytes buf(0x4000);
  int64_t r = 0;
  std::string out = capture_stdout_of([&] { r = readFromElf(buf.data(), path.c_str(), 0x4000); });
  EXPECT_EQ(r, -1);
  EXPECT_NE(out.find("too short"), std::string::npos);
}

TEST_F(RamImageTest, AFailingLoaderStopsStartUpNamingTheImage) {
  Bytes f = read_file(fixture("image.elf"));
  f.resize(200);  // program headers cut off
  const std::string path = temp_path("cut.elf");
  write_file(path, f);
  // A broken ELF and a missing file must both stop start-up with a message naming the path.
  for (const std::string& p : {path, std::string("/nonexistent/workload.bin")}) {
    ChildResult r = run_in_child([&] { new MmapMemory(p.c_str(), kMiB); });
    EXPECT_TRUE(r.exited);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("Failed to load the workload image '" + p + "'"), std::string::npos) << r.output;
  }
}

// ---- host-memory window ------------------------------------------------------------------

TEST(WimPath, OnlyTheExactFormIsAWindow) {
  struct Case {
    const char* path;
    uintptr_t addr;
    uint64_t size;
  } cases[] = {
      {"wim@1000+100", 0x1000, 0x100},
      {"wim@0x1000+0x20", 0x1000, 0x20},
      {"wimage@abcdef8+8", 0xabcdef8, 8},
      {"wim@1004+100", 0, 0},   // not a multiple of 8
      {"wim@0+100", 0, 0},      // address 0
      {"wim@1000+100x", 0, 0},  // trailing character
      {"wim@1000", 0, 0},
      {"wim@+100", 0, 0},
      {"xwim@1000+100", 0, 0},
      {"wim@10000000000000000+8", 0, 0},  // beyond 64 bits
      {"/tmp/wim@1000+100", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Size is preset to 12345 and checked only for accepted paths, whose size must replace it.
    uint64_t size = 12345;
    EXPECT_EQ(SimMemory::is_wim(c.path, size), c.addr);
    if (c.addr != 0) {
      EXPECT_EQ(size, c.size);
    }
  }
}

// Formats the address and size as bare hex after "wim@" and "+".
std::string wim_path(const void* p, uint64_t size) {
  char buf[64];
  snprintf(buf, sizeof buf, "wim@%lx+%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)),
           static_cast<unsigned long>(size));
  return buf;
}

TEST(WimReader, ReadsAReadableWindow) {
  // Static with 8-byte alignment, so the address is a multiple of 8 as the window form requires.
  alignas(8) static uint8_t block[64];
  for (int i = 0; i < 64; i++) block[i] = static_cast<uint8_t>(i + 1);
  InputReader* r = SimMemory::createInputReader(wim_path(block, 20).c_str());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->len(), 20u);
  // The first word is bytes 1 to 8 read little-endian.
  EXPECT_EQ(r->next(), 0x0807060504030201ULL);
  uint8_t out[64] = {};
  // 20 bytes minus the 8 taken by next() leaves 12.
  EXPECT_EQ(r->read_all(out, 64), 12u);  // the rest of the 20 bytes
  EXPECT_EQ(memcmp(out, block + 8, 12), 0);
  // Past the end of the window, next() gives 0.
  EXPECT_EQ(r->next(), 0u);
  delete r;
}

TEST(WimReader, UnreadableWindowsAreRefused) {
  long page = sysconf(_SC_PAGESIZE);
  // Two pages; the second is then made inaccessible so windows can be aimed at the boundary.
  auto* m = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(m, MAP_FAILED);
  ASSERT_EQ(mprotect(m + page, page, PROT_NONE), 0);
  const std::string paths[] = {
      wim_path(m + page, 8),             // no access at all
      wim_path(m + page - 8, 16),        // runs into the inaccessible page
      wim_path(m, ~0ULL - 8),            // wraps around
  };
  for (const std::string& p : paths) {
    SCOPED_TRACE(p);
    InputReader* r = nullptr;
    std::string out = capture_stdout_of([&] { r = SimMemory::createInputReader(p.c_str()); });
    EXPECT_EQ(r, nullptr);
    EXPECT_NE(out.find("is not readable memory of this process"), std::string::npos);
  }
  // The 8 bytes just below the protected page are accepted, so the check is exact at the boundary.
  InputReader* ok = SimMemory::createInputReader(wim_path(m + page - 8, 8).c_str());
  EXPECT_NE(ok, nullptr);
  delete ok;
  munmap(m, 2 * page);
}

// ---- standard input and streams ----------------------------------------------------------

TEST(StdinImage, LengthPrefixedInput) {
  struct Case {
    const char* what;
    std::string input;
    std::string expected;
  } cases[] = {
      {"whole", with_length(5, std::string("he\0lo", 5)), std::string("he\0lo", 5)},
      {"more than announced", with_length(3, "abcdef"), "abc"},
      {"no length", "abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildResult r = run_in_child(
        [&] {
          sim_verbose = false;
          // "-" reads the image from standard input.
          MmapMemory m("-", kMiB);
          bool ok = m.get_img_size() == c.expected.size() &&
                    memcmp(m.as_ptr(), c.expected.data(), c.expected.size()) == 0;
          printf("size=%lu\n", static_cast<unsigned long>(m.get_img_size()));
          fflush(stdout);
          // Exit 0 only when both the size and the bytes match.
          _exit(ok ? 0 : 3);
        },
        c.input);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 0) << r.output;
  }
}

// A stream that ends before the bytes its length word announced stops the
// program with both counts, however far short it falls.
TEST(StdinImage, AStreamShorterThanAnnouncedStops) {
  struct Case {
    const char* what;
    std::string input;
    const char* message;
  } cases[] = {
      {"ten of a hundred", with_length(100, "0123456789"),
       "The image '-' announces 100 bytes, but its stream ended after 10 bytes\n"},
      {"nothing after the length", with_length(8, ""),
       "The image '-' announces 8 bytes, but its stream ended after 0 bytes\n"},
      {"one byte short", with_length(4097, std::string(4096, 'x')),
       "The image '-' announces 4097 bytes, but its stream ended after 4096 bytes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildResult r = run_in_child(
        [&] {
          sim_verbose = false;
          new MmapMemory("-", kMiB);
          // Any return from loading ends with status 0, which the test counts as a failure.
          _exit(0);  // loading must not come back
        },
        c.input);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
}

TEST(FileReader, AStreamWithoutSizeGivesTheBytesThatArrived) {
  ChildResult r = run_in_child(
      [] {
        // /dev/stdin has no known size, so read_all takes the bytes until end of file.
        InputReader* rd = SimMemory::createInputReader("/dev/stdin");
        Bytes buf(4096);
        uint64_t n = rd->read_all(buf.data(), buf.size());
        _exit(n == 10 && memcmp(buf.data(), "0123456789", 10) == 0 ? 0 : 3);
      },
      "0123456789");
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0) << r.output;
}

// ---- word access --------------------------------------------------------------------------

TEST_F(RamImageTest, WordAccessByAddressAndIndex) {
  simMemory = new MmapMemory(nullptr, kMiB);
  // 131072 words of 8 bytes.
  const uint64_t words = kMiB / 8;
  pmem_write(kRamBase + 8, 0x1122334455667788ULL);
  EXPECT_EQ(pmem_read(kRamBase + 8), 0x1122334455667788ULL);
  // Word index 1 is the word at kRamBase + 8.
  EXPECT_EQ(cosim_ram_read(1), 0x1122334455667788ULL);

  // Reads wrap around the image; writes past it are refused.
  pmem_write(kRamBase, 0xA5);
  // kRamBase + kMiB is one image length past the base and wraps to word 0.
  EXPECT_EQ(pmem_read(kRamBase + kMiB), 0xA5u);
  std::string out = capture_stdout_of([&] { pmem_write(kRamBase + kMiB, 0xBAD); });
  // 0x20000 is 131072, the first index past the image.
  EXPECT_NE(out.find("ERROR: ram wIdx = 0x20000 out of bound!\n"), std::string::npos);
  // The refused write left word 0 unchanged.
  EXPECT_EQ(pmem_read(kRamBase), 0xA5u);

  // Bits set in the mask take the new data; the rest keep the old word. Old 0x1122334455667788
  // keeps 0x1122000000007788, and the new data supplies 0x0000FFFF00000000, giving
  // 0x1122FFFF00007788.
  cosim_ram_write(1, 0xFFFFFFFF00000000ULL, 0x0000FFFFFFFF0000ULL);
  EXPECT_EQ(cosim_ram_read(1), 0x1122FFFF00007788ULL);
  // Index words + 1 wraps to index 1.
  EXPECT_EQ(cosim_ram_read(words + 1), 0x1122FFFF00007788ULL);
  out = capture_stdout_of([&] { cosim_ram_write(words, 1, ~0ULL); });
  EXPECT_NE(out.find("out of bound"), std::string::npos);

  // An unaligned address reads the word containing it (offset 8 here) and prints a warning.
  out = capture_stdout_of([&] { EXPECT_EQ(pmem_read(kRamBase + 12), 0x1122FFFF00007788ULL); });
  EXPECT_NE(out.find("Warning: pmem_read only supports 64-bit aligned memory access\n"), std::string::npos);
}

TEST(NonzeroCopy, SkipsZeroWordsAndCopiesTheTail) {
  uint8_t dst[20], src[20];
  memset(dst, 0x55, sizeof dst);
  // First word all zero; the second word and the 4-byte tail are non-zero except byte 18.
  for (int i = 0; i < 20; i++) src[i] = i < 8 ? 0 : static_cast<uint8_t>(i);
  src[18] = 0;
  nonzero_large_memcpy(dst, src, 20);
  for (int i = 0; i < 8; i++) EXPECT_EQ(dst[i], 0x55);  // zero word not stored
  // The tail is shorter than a word and is copied as it is, zero included, so dst[18] becomes 0
  // rather than staying 0x55.
  for (int i = 8; i < 20; i++) EXPECT_EQ(dst[i], src[i]) << i;
}

}  // namespace
