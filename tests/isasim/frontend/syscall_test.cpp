// The system-call proxy driven with system-call records in a fake target
// memory, as device 0 receives them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "fake_target.h"
#include "frontend/syscall.h"
#include "redirect.h"

namespace {

// The largest single allocation made in this process while watching is set.
std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

// The largest allocation that f makes.
template <typename F>
size_t largest_allocation(F f) {
  largest = 0;
  watching = true;
  f();
  watching = false;
  return largest;
}

}  // namespace

// Allocations go to malloc and come back to free, in pairs of this file's
// own (a sanitizer holds new and delete to one allocator).  The compiler
// takes the replaced pair for the library's and warns of a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  if (watching.load(std::memory_order_relaxed)) {
    size_t seen = largest.load();
    while (n > seen && !largest.compare_exchange_weak(seen, n)) {
    }
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

const addr_t kRecord = 0x8000;
const addr_t kBuf = 0x10000;
const reg_t kAtFdcwd = static_cast<reg_t>(-100);

reg_t err(int e) { return static_cast<reg_t>(-static_cast<int64_t>(e)); }

// One proxy (besides the interface's own) with helpers to place names and
// run calls.
struct proxy_bench {
  fake_htif_t htif;
  std::unique_ptr<syscall_t> proxy = std::make_unique<syscall_t>(&htif);
  std::vector<uint64_t> responses;
  addr_t next_name = 0x20000;

  void send(uint64_t payload, uint8_t cmd = 0) {
    uint64_t word = (uint64_t(cmd) << 48) | payload;
    proxy->handle_command(command_t(htif.memif(), word, [this](uint64_t r) { responses.push_back(r); }));
  }
  reg_t call(reg_t n, reg_t a0 = 0, reg_t a1 = 0, reg_t a2 = 0, reg_t a3 = 0, reg_t a4 = 0, reg_t a5 = 0,
             reg_t a6 = 0) {
    reg_t rec[8] = {n, a0, a1, a2, a3, a4, a5, a6};
    for (int i = 0; i < 8; i++) htif.put64(kRecord + 8 * i, rec[i]);
    send(kRecord);
    for (int i = 1; i < 8; i++) EXPECT_EQ(htif.get64(kRecord + 8 * i), rec[i]) << "argument " << i - 1;
    return htif.get64(kRecord);
  }
  // A target name with its zero byte; returns its address.
  addr_t name(const std::string& s) {
    addr_t at = next_name;
    htif.put(at, s.c_str(), s.size() + 1);
    next_name += (s.size() + 1 + 15) & ~size_t(15);
    return at;
  }
  reg_t openat(reg_t dirfd, const std::string& path, int flags, int mode = 0644) {
    return call(56, dirfd, name(path), path.size() + 1, flags, mode);
  }
  std::string read_fd(reg_t fd, size_t n = 256) {
    reg_t got = call(63, fd, kBuf, n);
    if (static_cast<int64_t>(got) < 0) return "error " + std::to_string(-static_cast<int64_t>(got));
    return htif.get_string(kBuf, got);
  }
};

class temp_dir {
 public:
  temp_dir() {
    char tmpl[] = "/tmp/frontend-sys-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~temp_dir() { std::system(("rm -rf '" + path + "'").c_str()); }
  void file(const std::string& rel, const std::string& text) { std::ofstream(path + "/" + rel) << text; }
  std::string path;
};

TEST(SyscallProxy, ExitReportsThroughTheCommandWord) {
  {
    proxy_bench b;
    redirect e(2);
    b.send(1);
    EXPECT_EQ(b.htif.exit_code(), 0);
    EXPECT_EQ(e.drain(), "");
    EXPECT_TRUE(b.responses.empty());
  }
  {
    proxy_bench b;
    redirect e(2);
    b.send(7);
    EXPECT_EQ(b.htif.exit_code(), 3);
    EXPECT_EQ(e.drain(), "*** FAILED *** (tohost = 3)\n");
    EXPECT_TRUE(b.responses.empty());
  }
  {
    proxy_bench b;
    EXPECT_EQ(b.call(93, 5), 0u);
    EXPECT_EQ(b.htif.exit_code(), 5);
    EXPECT_EQ(b.responses, std::vector<uint64_t>{1});
  }
}

TEST(SyscallProxy, NumbersWithoutHandlerAreRefused) {
  for (reg_t n : {reg_t(2047), reg_t(4096), reg_t(0), reg_t(1024)}) {
    proxy_bench b;
    b.htif.put64(kRecord, n);
    try {
      b.send(kRecord);
      ADD_FAILURE() << n;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), "bad syscall #" + std::to_string(n));
    }
    EXPECT_EQ(b.htif.get64(kRecord), n) << "record unchanged";
    EXPECT_TRUE(b.responses.empty());
  }
}

TEST(SyscallProxy, IdentifiesItself) {
  proxy_bench b;
  b.send((0x3000ull << 8) | 255, 255);
  EXPECT_EQ(b.htif.get_string(0x3000, 14), std::string("syscall_proxy\0", 14));
}

TEST(SyscallProxy, StandardErrorGoesToStandardOutput) {
  proxy_bench b;  // descriptors duplicated before the redirection
  redirect out(1);
  b.proxy.reset();
  b.proxy = std::make_unique<syscall_t>(&b.htif);
  b.htif.put(kBuf, "to-2 ", 5);
  EXPECT_EQ(b.call(64, 2, kBuf, 5), 5u);
  b.htif.put(kBuf, "to-1", 4);
  EXPECT_EQ(b.call(64, 1, kBuf, 4), 4u);
  EXPECT_EQ(out.drain(), "to-2 to-1");
}

TEST(SyscallProxy, DescriptorsAreAllocatedLowestFirst) {
  temp_dir d;
  d.file("f", "hello");
  proxy_bench b;
  std::string f = d.path + "/f";
  EXPECT_EQ(b.openat(kAtFdcwd, f, O_RDONLY), 3u);
  EXPECT_EQ(b.read_fd(3), "hello");
  EXPECT_EQ(b.call(57, 3), 0u);
  EXPECT_EQ(b.openat(kAtFdcwd, f, O_RDONLY), 3u);
  EXPECT_EQ(b.openat(kAtFdcwd, f, O_RDONLY), 4u);
  EXPECT_EQ(b.call(57, 99), err(EBADF));
  EXPECT_EQ(b.openat(kAtFdcwd, d.path + "/missing", O_RDONLY), err(ENOENT));
  EXPECT_EQ(b.openat(kAtFdcwd, f, O_RDONLY), 5u) << "a failed open allocates nothing";
  // AT_FDCWD as a 32-bit target passes it.
  ASSERT_EQ(chdir(d.path.c_str()), 0);
  EXPECT_EQ(b.openat(0xffffff9cull, "f", O_RDONLY), 6u);
  EXPECT_EQ(b.read_fd(6), "hello");
  ASSERT_EQ(chdir("/"), 0);
}

TEST(SyscallProxy, StatRecordsInTheTargetLayout) {
  temp_dir d;
  d.file("f", "0123456789");
  proxy_bench b;
  std::string f = d.path + "/f";
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  reg_t fd = b.openat(kAtFdcwd, f, O_RDONLY);
  const uint64_t fill = 0xa5a5a5a5a5a5a5a5ull;
  for (int i = 0; i < 32; i++) b.htif.put64(kBuf + 8 * i, fill);

  EXPECT_EQ(b.call(80, fd, kBuf), 0u);
  EXPECT_EQ(b.htif.get64(kBuf + 0), uint64_t(st.st_dev));
  EXPECT_EQ(b.htif.get64(kBuf + 8), uint64_t(st.st_ino));
  EXPECT_EQ(b.htif.get64(kBuf + 16) & 0xffffffff, uint64_t(st.st_mode));
  EXPECT_EQ(b.htif.get64(kBuf + 16) >> 32, uint64_t(st.st_nlink));
  EXPECT_EQ(b.htif.get64(kBuf + 40), 0u);
  EXPECT_EQ(b.htif.get64(kBuf + 48), 10u);
  EXPECT_EQ(b.htif.get64(kBuf + 88), uint64_t(st.st_mtime));
  EXPECT_EQ(b.htif.get64(kBuf + 96), 0u);
  EXPECT_EQ(b.htif.get64(kBuf + 120), 0u);
  EXPECT_EQ(b.htif.get64(kBuf + 128), fill) << "nothing past the 128-byte record";

  // fstatat and lstat give the same record.
  for (int i = 0; i < 16; i++) b.htif.put64(0x18000 + 8 * i, fill);
  EXPECT_EQ(b.call(79, kAtFdcwd, b.name(f), f.size() + 1, 0x18000, 0), 0u);
  EXPECT_EQ(b.htif.get_string(0x18000, 128), b.htif.get_string(kBuf, 128));
  EXPECT_EQ(b.call(1039, b.name(f), f.size() + 1, 0x18000), 0u);
  EXPECT_EQ(b.htif.get_string(0x18000, 128), b.htif.get_string(kBuf, 128));

  // statx: mask, mode and size at their offsets.
  EXPECT_EQ(b.call(291, kAtFdcwd, b.name(f), f.size() + 1, 0, STATX_BASIC_STATS, 0x19000), 0u);
  EXPECT_EQ(b.htif.get64(0x19000 + 40), 10u);
  EXPECT_EQ(b.htif.get64(0x19000 + 24) >> 32 & 0xffff, uint64_t(st.st_mode));
  EXPECT_EQ(b.htif.get64(0x19000 + 144), 0u);

  // A closed descriptor: -EBADF and the buffer untouched.
  EXPECT_EQ(b.call(57, fd), 0u);
  for (int i = 0; i < 16; i++) b.htif.put64(kBuf + 8 * i, fill);
  EXPECT_EQ(b.call(80, fd, kBuf), err(EBADF));
  EXPECT_EQ(b.htif.get64(kBuf), fill);
}

TEST(SyscallProxy, Getcwd) {
  temp_dir d;
  ASSERT_EQ(chdir(d.path.c_str()), 0);
  proxy_bench b;
  size_t len = d.path.size();
  EXPECT_EQ(b.call(17, kBuf, len), err(ERANGE));
  EXPECT_EQ(b.call(17, kBuf, len + 1), len + 1);
  EXPECT_EQ(b.htif.get_string(kBuf, len + 1), d.path + '\0');
  EXPECT_EQ(b.call(17, kBuf, 0), err(EINVAL));
  EXPECT_EQ(b.call(17, kBuf, 1ull << 40), len + 1) << "no buffer of the target's size";
  ASSERT_EQ(chdir("/"), 0);
}

TEST(SyscallProxy, Getmainvars) {
  proxy_bench b;
  b.htif.parse({"prog", "x"});
  b.htif.put64(0x1000 + 40, 0xeeeeeeeeeeeeeeeeull);
  EXPECT_EQ(b.call(2011, 0x1000, 46), err(ENOMEM));
  EXPECT_EQ(b.htif.get64(0x1000), 0u) << "nothing written";
  EXPECT_EQ(b.call(2011, 0x1000, 47), 0u);
  const uint64_t words[] = {2, 0x1028, 0x102d, 0, 0};
  for (int i = 0; i < 5; i++) EXPECT_EQ(b.htif.get64(0x1000 + 8 * i), words[i]) << i;
  EXPECT_EQ(b.htif.get_string(0x1028, 8), std::string("prog\0x\0\xee", 8));
}

TEST(SyscallProxy, FcntlTakesOnlyIntegerCommands) {
  temp_dir d;
  d.file("f", "abc");
  proxy_bench b;
  reg_t fd = b.openat(kAtFdcwd, d.path + "/f", O_RDONLY);
  EXPECT_EQ(b.call(25, fd, F_GETFL) & O_ACCMODE, uint64_t(O_RDONLY));
  EXPECT_EQ(b.call(25, fd, F_SETFD, FD_CLOEXEC), 0u);
  EXPECT_EQ(b.call(25, fd, F_GETFD), uint64_t(FD_CLOEXEC));
  // Commands whose argument is a pointer are refused, whatever it holds.
  for (int cmd : {F_GETLK, F_SETLK, F_SETLKW, F_GETOWN_EX, F_OFD_GETLK, 12345})
    EXPECT_EQ(b.call(25, fd, cmd, kBuf), err(EINVAL)) << cmd;
  // Duplicates go through the descriptor table.
  EXPECT_EQ(b.call(25, fd, F_DUPFD, 10), 10u);
  EXPECT_EQ(b.read_fd(10), "abc");
  EXPECT_EQ(b.call(25, fd, F_DUPFD_CLOEXEC, 0), 4u);
  EXPECT_EQ(b.call(25, 4, F_GETFD), uint64_t(FD_CLOEXEC));
  EXPECT_EQ(b.call(25, fd, F_DUPFD, 1ull << 40), err(EINVAL));
  EXPECT_EQ(b.call(25, 77, F_DUPFD, 0), err(EBADF));
}

TEST(SyscallProxy, NamesAreCappedAndMustHoldAZeroByte) {
  proxy_bench b;
  b.htif.put(0x30000, "abc", 3);
  b.htif.byte(0x30003) = 'd';
  EXPECT_EQ(b.call(56, kAtFdcwd, 0x30000, 3, O_RDONLY, 0), err(EINVAL));
  EXPECT_EQ(b.call(48, kAtFdcwd, 0x30000, 0, 0), err(EINVAL));
  EXPECT_EQ(b.call(56, kAtFdcwd, 0x30000, 4097, O_RDONLY, 0), err(ENAMETOOLONG));
  EXPECT_EQ(b.call(56, kAtFdcwd, 0x30000, 1ull << 63, O_RDONLY, 0), err(ENAMETOOLONG));
  // A name shorter than its length is cut at its zero byte.
  std::string root = "/";
  addr_t at = b.name(root);
  EXPECT_EQ(b.call(48, kAtFdcwd, at, 16, F_OK), 0u);
}

TEST(SyscallProxy, TransfersAreBoundedPieces) {
  temp_dir d;
  d.file("f", "0123456789");
  proxy_bench b;
  reg_t fd = b.openat(kAtFdcwd, d.path + "/f", O_RDONLY);
  EXPECT_EQ(b.call(63, fd, kBuf, 1ull << 40), 10u) << "no host buffer of the target's size";
  EXPECT_EQ(b.call(67, fd, kBuf, 1ull << 40, 4), 6u);
  EXPECT_EQ(b.htif.get_string(kBuf, 6), "456789");

  // A long write goes out in pieces until target memory ends.
  reg_t out = b.openat(kAtFdcwd, d.path + "/g", O_WRONLY | O_CREAT);
  b.htif.fault_from = 0x100000000ull;
  try {
    b.call(64, out, 0x100000000ull - (1 << 20), 1ull << 40);
    FAIL() << "no fault";
  } catch (const trap_load_access_fault& t) {
    EXPECT_EQ(t.get_tval(), 0x100000000ull);
  }
  struct stat st;
  ASSERT_EQ(stat((d.path + "/g").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 1 << 20);
  b.htif.fault_from = ~addr_t(0);
  EXPECT_EQ(b.call(68, out, kBuf, 3, 1), 3u);
  EXPECT_EQ(b.call(46, out, 2), 0u);
  ASSERT_EQ(stat((d.path + "/g").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 2);
}

// Long buffers lie above the names the bench places.
const addr_t kBig = 0x1000000;

// A target buffer of n bytes at kBig holding a pattern; returns the pattern.
std::string put_pattern(proxy_bench& b, size_t n) {
  std::string data(n, '\0');
  for (size_t i = 0; i < n; i++) data[i] = static_cast<char>((i * 7 + i / 4096) & 0xff);
  b.htif.put(kBig, data.data(), n);
  return data;
}

// The host's cost of a transfer follows its pieces, not the length the
// target names: no host buffer beyond one piece (64 KiB) for a write or read
// of several MiB, and every byte arrives.
TEST(SyscallProxy, LongTransfersUseOneBoundedHostBuffer) {
  constexpr size_t kLen = 4 << 20, kPiece = 64 << 10;
  temp_dir d;
  proxy_bench b;
  const std::string data = put_pattern(b, kLen);
  reg_t out = b.openat(kAtFdcwd, d.path + "/big", O_WRONLY | O_CREAT);
  reg_t got = 0;
  EXPECT_LE(largest_allocation([&] { got = b.call(64, out, kBig, kLen); }), kPiece);
  EXPECT_EQ(got, kLen);
  std::ifstream in(d.path + "/big", std::ios::binary);
  EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == data);

  // Back through pread into a cleared buffer, from an offset.
  b.htif.put(kBig, std::string(kLen, '\0').data(), kLen);
  reg_t back = b.openat(kAtFdcwd, d.path + "/big", O_RDONLY);
  EXPECT_LE(largest_allocation([&] { got = b.call(67, back, kBig, kLen, 3); }), kPiece);
  EXPECT_EQ(got, kLen - 3);
  EXPECT_TRUE(b.htif.get_string(kBig, kLen - 3) == data.substr(3));
}

// A pipe as the target's descriptor, through the proxy's own open.
reg_t open_pipe_end(proxy_bench& b, int host_fd, int flags) {
  return b.openat(kAtFdcwd, "/proc/self/fd/" + std::to_string(host_fd), flags);
}

// A read takes what a pipe holds beyond one piece and returns without
// waiting for more while the writer stays open.
TEST(SyscallProxy, ReadOfAPipeTakesWhatItHoldsAndDoesNotWait) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_GE(fcntl(p[1], F_SETPIPE_SZ, 256 << 10), 256 << 10);
  std::string data(2 * (64 << 10), '\0');  // two whole pieces
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i % 251);
  ASSERT_EQ(write(p[1], data.data(), data.size()), ssize_t(data.size()));
  proxy_bench b;
  reg_t in = open_pipe_end(b, p[0], O_RDONLY);
  EXPECT_EQ(b.call(63, in, kBig, 1 << 20), data.size());
  EXPECT_TRUE(b.htif.get_string(kBig, data.size()) == data);
  close(p[0]);
  close(p[1]);
}

// A descriptor that takes part of a write ends the call with what went out;
// one that takes nothing gives the host's error.
TEST(SyscallProxy, PartialAndRefusedWritesToAPipe) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  ASSERT_EQ(fcntl(p[1], F_SETPIPE_SZ, 16 << 10), 16 << 10);
  proxy_bench b;
  const std::string data = put_pattern(b, 200 << 10);
  reg_t out = open_pipe_end(b, p[1], O_WRONLY | O_NONBLOCK);
  EXPECT_EQ(b.call(64, out, kBig, data.size()), 16u << 10);
  EXPECT_EQ(b.call(64, out, kBig, data.size()), err(EAGAIN)) << "the pipe is full";
  std::string drained(16 << 10, '\0');
  ASSERT_EQ(read(p[0], drained.data(), drained.size()), ssize_t(drained.size()));
  EXPECT_TRUE(drained == data.substr(0, drained.size()));
  close(p[0]);
  close(p[1]);
}

size_t open_descriptors() {
  size_t n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir)) n++;
  closedir(dir);
  return n;
}

// Under a chroot the empty name with AT_EMPTY_PATH stands for the target's
// working directory inside it, never the host's; with an open descriptor it
// stands for that descriptor, and without the flag it names nothing.
TEST(SyscallProxy, ChrootEmptyNameIsTheTargetsWorkingDirectory) {
  temp_dir d;
  ASSERT_EQ(mkdir((d.path + "/sub").c_str(), 0755), 0);
  d.file("sub/f", "x");
  struct stat root, sub, f;
  ASSERT_EQ(stat(d.path.c_str(), &root), 0);
  ASSERT_EQ(stat((d.path + "/sub").c_str(), &sub), 0);
  ASSERT_EQ(stat((d.path + "/sub/f").c_str(), &f), 0);

  proxy_bench b;
  b.proxy->set_chroot(d.path.c_str());
  const addr_t empty = b.name("");
  const size_t fds_before = open_descriptors();
  // fstatat: st_ino at offset 8 of the target record; statx: stx_ino at 32.
  EXPECT_EQ(b.call(79, kAtFdcwd, empty, 1, kBuf, AT_EMPTY_PATH), 0u);
  EXPECT_EQ(b.htif.get64(kBuf + 8), root.st_ino);
  EXPECT_EQ(b.call(291, kAtFdcwd, empty, 1, AT_EMPTY_PATH, STATX_INO, kBuf), 0u);
  EXPECT_EQ(b.htif.get64(kBuf + 32), root.st_ino);
  EXPECT_EQ(b.call(49, b.name("sub")), 0u);
  EXPECT_EQ(b.call(79, kAtFdcwd, empty, 1, kBuf, AT_EMPTY_PATH), 0u);
  EXPECT_EQ(b.htif.get64(kBuf + 8), sub.st_ino);
  EXPECT_EQ(b.call(79, kAtFdcwd, empty, 1, kBuf, 0), err(ENOENT));
  EXPECT_EQ(b.call(56, kAtFdcwd, empty, 1, O_RDONLY, 0), err(ENOENT));
  EXPECT_EQ(open_descriptors(), fds_before) << "the call's own descriptor is closed";

  reg_t fd = b.openat(kAtFdcwd, "f", O_RDONLY);
  EXPECT_EQ(b.call(79, fd, empty, 1, kBuf, AT_EMPTY_PATH), 0u);
  EXPECT_EQ(b.htif.get64(kBuf + 8), f.st_ino);
}

TEST(SyscallProxy, ChrootMapsNames) {
  temp_dir d;
  proxy_bench b;
  b.proxy->set_chroot(d.path.c_str());
  EXPECT_EQ(b.proxy->do_chroot("/etc/x"), d.path + "/etc/x");
  EXPECT_EQ(b.proxy->do_chroot("/../../etc/x"), d.path + "/etc/x");
  EXPECT_EQ(b.proxy->do_chroot("rel/x"), "rel/x");
  EXPECT_EQ(b.proxy->undo_chroot((d.path + "/a").c_str()), "/a");
  EXPECT_EQ(b.proxy->undo_chroot(d.path.c_str()), "/");
  EXPECT_EQ(b.proxy->undo_chroot((d.path + "x").c_str()), "/");
  EXPECT_EQ(b.proxy->undo_chroot("/usr"), "/");
}

// Every way out of the chroot lands inside it: absolute names with any
// directory descriptor, "..", and a working directory kept for the target.
TEST(SyscallProxy, ChrootConfinesEveryName) {
  temp_dir d;
  ASSERT_EQ(mkdir((d.path + "/etc").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((d.path + "/sub").c_str(), 0755), 0);
  d.file("etc/passwd", "inside");
  d.file("sub/f", "sub-f");
  char host_cwd[PATH_MAX];
  ASSERT_TRUE(getcwd(host_cwd, sizeof host_cwd));

  proxy_bench b;
  b.proxy->set_chroot(d.path.c_str());
  reg_t sub = b.openat(kAtFdcwd, "/sub", O_RDONLY | O_DIRECTORY);
  ASSERT_LT(static_cast<int64_t>(sub), 1000) << "sub: " << static_cast<int64_t>(sub);
  const struct {
    reg_t dirfd;
    std::string name;
  } escapes[] = {
      {kAtFdcwd, "/etc/passwd"},
      {kAtFdcwd, "/../../../../etc/passwd"},
      {kAtFdcwd, "../../../../etc/passwd"},
      {sub, "/etc/passwd"},
      {sub, "../../../../etc/passwd"},
      {1, "/etc/passwd"},
  };
  for (const auto& e : escapes) {
    reg_t fd = b.openat(e.dirfd, e.name, O_RDONLY);
    ASSERT_LT(static_cast<int64_t>(fd), 1000) << e.name << ": " << static_cast<int64_t>(fd);
    EXPECT_EQ(b.read_fd(fd), "inside") << e.name;
    b.call(57, fd);
  }
  // A directory descriptor from outside the chroot cannot anchor a name.
  EXPECT_EQ(b.openat(1, "etc/passwd", O_RDONLY), err(EACCES));

  // Other calls with names: fstatat, faccessat, readlinkat, statx, lstat.
  ASSERT_EQ(symlink("/etc/passwd", (d.path + "/link").c_str()), 0);
  std::string up = "/../link";
  EXPECT_EQ(b.call(78, kAtFdcwd, b.name(up), up.size() + 1, kBuf, 1ull << 40), 11u);
  EXPECT_EQ(b.htif.get_string(kBuf, 11), "/etc/passwd");
  EXPECT_EQ(b.call(48, sub, b.name("/etc/passwd"), 12, R_OK), 0u);
  EXPECT_EQ(b.call(48, kAtFdcwd, b.name("/nothing"), 9, F_OK), err(ENOENT));

  // chdir moves the target's directory only, and never above the root.
  EXPECT_EQ(b.call(49, b.name("../../..")), 0u);
  EXPECT_EQ(b.call(17, kBuf, 64), 2u);
  EXPECT_EQ(b.htif.get_string(kBuf, 2), std::string("/\0", 2));
  EXPECT_EQ(b.call(49, b.name("sub")), 0u);
  EXPECT_EQ(b.call(17, kBuf, 64), 5u);
  EXPECT_EQ(b.htif.get_string(kBuf, 5), std::string("/sub\0", 5));
  EXPECT_EQ(b.call(17, kBuf, 4), err(ERANGE));
  reg_t f = b.openat(kAtFdcwd, "f", O_RDONLY);
  EXPECT_EQ(b.read_fd(f), "sub-f");
  EXPECT_EQ(b.call(49, b.name("f")), err(ENOTDIR));
  EXPECT_EQ(b.call(49, b.name("/missing")), err(ENOENT));
  char now[PATH_MAX];
  ASSERT_TRUE(getcwd(now, sizeof now));
  EXPECT_STREQ(now, host_cwd) << "the host process did not move";

  // mkdirat, renameat, linkat, unlinkat stay inside too.
  EXPECT_EQ(b.call(34, kAtFdcwd, b.name("/../made"), 9, 0755), 0u);
  struct stat st;
  EXPECT_EQ(stat((d.path + "/made").c_str(), &st), 0);
  EXPECT_EQ(b.call(38, kAtFdcwd, b.name("/made"), 6, sub, b.name("/../moved"), 10), 0u);
  EXPECT_EQ(stat((d.path + "/moved").c_str(), &st), 0);
  EXPECT_EQ(b.call(37, kAtFdcwd, b.name("/etc/passwd"), 12, kAtFdcwd, b.name("/../hard"), 9, 0), 0u);
  EXPECT_EQ(stat((d.path + "/hard").c_str(), &st), 0);
  EXPECT_EQ(b.call(35, kAtFdcwd, b.name("/../hard"), 9, 0), 0u);
  EXPECT_NE(stat((d.path + "/hard").c_str(), &st), 0);
}

TEST(SyscallProxy, ChdirWithoutChrootMovesTheHost) {
  temp_dir d;
  proxy_bench b;
  EXPECT_EQ(b.call(49, b.name(d.path)), 0u);
  char now[PATH_MAX];
  ASSERT_TRUE(getcwd(now, sizeof now));
  EXPECT_EQ(now, d.path);
  ASSERT_EQ(chdir("/"), 0);
  // A name without a zero byte within the cap is refused.
  for (addr_t a = 0x40000; a < 0x40000 + 5000; a++) b.htif.byte(a) = 'a';
  EXPECT_EQ(b.call(49, 0x40000), err(ENAMETOOLONG));
}

// Runs in the child of a death test: standard input and output closed.
void construct_without_standard_streams() {
  close(0);
  close(1);
  fake_htif_t htif;
  syscall_t proxy(&htif);
  bool ok = true;
  for (reg_t call : {63, 64}) {  // read from 0, write to 1
    reg_t rec[8] = {call, call == 63 ? 0u : 1u, kBuf, 1, 0, 0, 0, 0};
    for (int i = 0; i < 8; i++) htif.put64(kRecord + 8 * i, rec[i]);
    proxy.handle_command(command_t(htif.memif(), kRecord, [](uint64_t) {}));
    ok = ok && htif.get64(kRecord) == err(EBADF);
  }
  fprintf(stderr, ok ? "constructed" : "wrong");
  exit(0);
}

TEST(SyscallProxyDeath, ClosedStandardStreamsDoNotStopConstruction) {
  EXPECT_EXIT(construct_without_standard_streams(), ::testing::ExitedWithCode(0), "^constructed$");
}

TEST(SyscallProxyDeath, UnresolvableChrootEndsWithStatus255) {
  proxy_bench b;
  EXPECT_EXIT(b.proxy->set_chroot("/no/such/dir"), ::testing::ExitedWithCode(255),
              "^could not chroot to /no/such/dir\n$");
}

}  // namespace
