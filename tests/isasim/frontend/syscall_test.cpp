// The system-call proxy driven with system-call records in a fake target
// memory, as device 0 receives them.
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A chroot holding symbolic links out of it and into it, beside a host
// directory outside it that no call through the chroot may reach.
//   outside/secret, outside/d/x
//   jail/esc -> <outside>             absolute, out
//   jail/up  -> ../..<outside>        relative, out (on the host)
//   jail/in  -> /inner, jail/rel -> inner, jail/d -> /inner/sub
//   jail/loop -> loop
//   jail/f, jail/inner/f, jail/inner/sub/
// Inside the chroot both links out lead to <outside> below it, where
// nothing is until a test puts a decoy there.
class SyscallProxyChrootLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    outside.file("secret", "secret");
    ASSERT_EQ(mkdir((outside.path + "/d").c_str(), 0755), 0);
    outside.file("d/x", "x");
    ASSERT_EQ(mkdir((jail.path + "/inner").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((jail.path + "/inner/sub").c_str(), 0755), 0);
    jail.file("f", "root-f");
    jail.file("inner/f", "inner-f");
    const std::pair<std::string, std::string> links[] = {
        {"esc", outside.path}, {"up", "../.." + outside.path},
        {"in", "/inner"},      {"rel", "inner"},
        {"d", "/inner/sub"},   {"loop", "loop"},
    };
    for (const auto& [name, to] : links)
      ASSERT_EQ(symlink(to.c_str(), (jail.path + "/" + name).c_str()), 0);
    std::ifstream secret(jail.path + "/up/secret");  // the links do lead out on the host
    ASSERT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");
    b.proxy->set_chroot(jail.path.c_str());
    before = outside_state();
  }

  // Every entry below the outside directory, the text of its files and the
  // modification time of its directories (which any entry made and removed
  // again would change).
  std::string outside_state() {
    std::vector<std::string> lines;
    auto dir_line = [](const std::filesystem::path& p) {
      struct stat st;
      stat(p.c_str(), &st);
      return " mtime " + std::to_string(st.st_mtim.tv_sec) + "." +
             std::to_string(st.st_mtim.tv_nsec);
    };
    lines.push_back("." + dir_line(outside.path));
    for (const auto& e : std::filesystem::recursive_directory_iterator(outside.path)) {
      std::string line = e.path().string().substr(outside.path.size());
      if (e.is_directory()) {
        line += dir_line(e.path());
      } else {
        std::ifstream in(e.path());
        line += " = " + std::string(std::istreambuf_iterator<char>(in), {});
      }
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }

  bool exists_in_jail(const std::string& name) {
    struct stat st;
    return lstat((jail.path + name).c_str(), &st) == 0;
  }

  // The calls, with names relative to `at` where the call takes a directory.
  reg_t len(const std::string& s) { return s.size() + 1; }
  reg_t open(const std::string& p, int flags) { return b.openat(at, p, flags); }
  reg_t mkdir_(const std::string& p) { return b.call(34, at, b.name(p), len(p), 0755); }
  reg_t unlink_(const std::string& p, int flags) {
    return b.call(35, at, b.name(p), len(p), flags);
  }
  reg_t link_(const std::string& o, const std::string& n, int flags) {
    return b.call(37, at, b.name(o), len(o), at, b.name(n), len(n), flags);
  }
  reg_t rename_(const std::string& o, const std::string& n) {
    return b.call(38, at, b.name(o), len(o), at, b.name(n), len(n));
  }
  reg_t access_(const std::string& p, int mode) { return b.call(48, at, b.name(p), len(p), mode); }
  reg_t fstatat_(const std::string& p, int flags) {
    return b.call(79, at, b.name(p), len(p), kBuf, flags);
  }
  reg_t statx_(const std::string& p, int flags) {
    return b.call(291, at, b.name(p), len(p), flags, STATX_BASIC_STATS, kStatx);
  }
  reg_t lstat_(const std::string& p) { return b.call(1039, b.name(p), len(p), kBuf); }
  reg_t readlink_(const std::string& p) { return b.call(78, at, b.name(p), len(p), kBuf, 256); }
  reg_t chdir_(const std::string& p) { return b.call(49, b.name(p)); }
  std::string getcwd_() {
    reg_t n = b.call(17, kBuf, 256);
    return static_cast<int64_t>(n) < 0 ? "error" : b.htif.get_string(kBuf, n - 1);
  }
  // The target record's st_mode, st_ino, st_size (of fstatat and lstat).
  uint32_t st_mode() { return static_cast<uint32_t>(b.htif.get64(kBuf + 16)); }
  uint64_t st_ino() { return b.htif.get64(kBuf + 8); }
  uint64_t st_size() { return b.htif.get64(kBuf + 48); }
  static uint64_t host_ino(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  static constexpr addr_t kStatx = 0x19000;
  temp_dir jail, outside;
  proxy_bench b;
  reg_t at = kAtFdcwd;
  std::string before;
};

// Through a link out of the chroot, every call that takes a name finds what
// chroot(2) would: the link's target inside the chroot, where nothing is.
// The outside directory is neither read nor changed, whether the link is
// named absolutely, relative to the working directory or relative to an
// open directory, and whether a trailing slash has the host follow it.
TEST_F(SyscallProxyChrootLinks, LinksOutLeadInside) {
  const reg_t root = b.openat(kAtFdcwd, "/", O_RDONLY | O_DIRECTORY);
  const reg_t inner = b.openat(kAtFdcwd, "/inner", O_RDONLY | O_DIRECTORY);
  ASSERT_LT(static_cast<int64_t>(root), 1000);
  ASSERT_LT(static_cast<int64_t>(inner), 1000);
  const struct {
    reg_t at;
    std::string link;
  } ways[] = {
      {kAtFdcwd, "/esc"}, {kAtFdcwd, "/up"}, {kAtFdcwd, "esc"}, {root, "up"}, {inner, "../esc"}};
  // lstat and chdir take no directory: for them the names are relative to
  // the working directory, the root, as the descriptors' are to theirs
  // ("../esc" from /inner is /esc from the root).
  const struct {
    const char* what;
    std::function<reg_t(const std::string&)> run;
    int want;  // the error
  } calls[] = {
      {"open L/secret", [&](auto& l) { return open(l + "/secret", O_RDONLY); }, ENOENT},
      {"create L/new", [&](auto& l) { return open(l + "/new", O_WRONLY | O_CREAT); }, ENOENT},
      {"create through L", [&](auto& l) { return open(l, O_WRONLY | O_CREAT); }, ENOENT},
      {"open L/ directory", [&](auto& l) { return open(l + "/", O_RDONLY | O_DIRECTORY); }, ENOENT},
      {"mkdirat L/made", [&](auto& l) { return mkdir_(l + "/made"); }, ENOENT},
      {"mkdirat L/", [&](auto& l) { return mkdir_(l + "/"); }, EEXIST},
      {"unlinkat L/secret", [&](auto& l) { return unlink_(l + "/secret", 0); }, ENOENT},
      {"unlinkat L/d/x", [&](auto& l) { return unlink_(l + "/d/x", 0); }, ENOENT},
      {"rmdir L/d", [&](auto& l) { return unlink_(l + "/d", AT_REMOVEDIR); }, ENOENT},
      {"unlinkat L/", [&](auto& l) { return unlink_(l + "/", 0); }, ENOTDIR},
      {"rmdir L/", [&](auto& l) { return unlink_(l + "/", AT_REMOVEDIR); }, ENOTDIR},
      {"linkat L/secret to /stolen", [&](auto& l) { return link_(l + "/secret", "/stolen", 0); },
       ENOENT},
      {"linkat following L/secret",
       [&](auto& l) { return link_(l + "/secret", "/stolen", AT_SYMLINK_FOLLOW); }, ENOENT},
      {"linkat following L", [&](auto& l) { return link_(l, "/stolen", AT_SYMLINK_FOLLOW); },
       ENOENT},
      {"linkat L/", [&](auto& l) { return link_(l + "/", "/stolen", 0); }, ENOENT},
      {"linkat /f to L/planted", [&](auto& l) { return link_("/f", l + "/planted", 0); }, ENOENT},
      {"renameat L/secret", [&](auto& l) { return rename_(l + "/secret", "/got"); }, ENOENT},
      {"renameat to L/planted", [&](auto& l) { return rename_("/f", l + "/planted"); }, ENOENT},
      {"renameat L/", [&](auto& l) { return rename_(l + "/", "/got"); }, ENOTDIR},
      {"faccessat L/secret", [&](auto& l) { return access_(l + "/secret", F_OK); }, ENOENT},
      {"faccessat L", [&](auto& l) { return access_(l, F_OK); }, ENOENT},
      {"fstatat L/secret", [&](auto& l) { return fstatat_(l + "/secret", 0); }, ENOENT},
      {"fstatat L", [&](auto& l) { return fstatat_(l, 0); }, ENOENT},
      {"fstatat L/ without following",
       [&](auto& l) { return fstatat_(l + "/", AT_SYMLINK_NOFOLLOW); }, ENOENT},
      {"statx L/secret", [&](auto& l) { return statx_(l + "/secret", 0); }, ENOENT},
      {"statx L/ without following", [&](auto& l) { return statx_(l + "/", AT_SYMLINK_NOFOLLOW); },
       ENOENT},
      {"lstat L/secret", [&](auto& l) { return lstat_(l + "/secret"); }, ENOENT},
      {"lstat L/", [&](auto& l) { return lstat_(l + "/"); }, ENOENT},
      {"readlinkat L/secret", [&](auto& l) { return readlink_(l + "/secret"); }, ENOENT},
      {"readlinkat L/", [&](auto& l) { return readlink_(l + "/"); }, ENOENT},
      {"chdir L", [&](auto& l) { return chdir_(l); }, ENOENT},
      {"chdir L/d", [&](auto& l) { return chdir_(l + "/d"); }, ENOENT},
  };
  for (const auto& w : ways) {
    at = w.at;
    for (const auto& c : calls) {
      EXPECT_EQ(c.run(w.link), err(c.want)) << c.what << " with L = " << w.link;
      ASSERT_EQ(outside_state(), before) << c.what << " with L = " << w.link;
    }
  }
  EXPECT_EQ(getcwd_(), "/");
  EXPECT_FALSE(exists_in_jail("/stolen") || exists_in_jail("/got") || exists_in_jail("/made"));
  EXPECT_TRUE(exists_in_jail("/f")) << "nothing renamed away";
}

// The links themselves are what lstat, readlinkat and the calls that remove
// or rename an entry see.
TEST_F(SyscallProxyChrootLinks, LinksThemselves) {
  const std::string up = "../.." + outside.path;
  EXPECT_EQ(lstat_("/esc"), 0u);
  EXPECT_TRUE(S_ISLNK(st_mode()));
  EXPECT_EQ(st_size(), outside.path.size());
  EXPECT_EQ(fstatat_("up", AT_SYMLINK_NOFOLLOW), 0u);
  EXPECT_TRUE(S_ISLNK(st_mode()));
  EXPECT_EQ(st_size(), up.size());
  EXPECT_EQ(statx_("/esc", AT_SYMLINK_NOFOLLOW), 0u);
  EXPECT_TRUE(S_ISLNK(b.htif.get64(kStatx + 24) >> 32 & 0xffff));
  EXPECT_EQ(readlink_("/esc"), outside.path.size());
  EXPECT_EQ(b.htif.get_string(kBuf, outside.path.size()), outside.path);
  EXPECT_EQ(readlink_("/inner/../up"), up.size());
  EXPECT_EQ(b.htif.get_string(kBuf, up.size()), up);

  // A hard link of the link is a link with the same text.
  EXPECT_EQ(link_("/esc", "/esc2", 0), 0u);
  char text[PATH_MAX] = {};
  EXPECT_EQ(readlink((jail.path + "/esc2").c_str(), text, sizeof text - 1),
            ssize_t(outside.path.size()));
  EXPECT_EQ(text, outside.path);
  EXPECT_EQ(rename_("/up", "/up2"), 0u);
  EXPECT_EQ(unlink_("/esc", 0), 0u);
  EXPECT_EQ(unlink_("/esc2", 0), 0u);
  EXPECT_EQ(unlink_("/up2", 0), 0u);
  EXPECT_FALSE(exists_in_jail("/esc") || exists_in_jail("/esc2") || exists_in_jail("/up") ||
               exists_in_jail("/up2"));
  EXPECT_EQ(outside_state(), before);
}

// With a decoy where the links lead inside the chroot, the decoy is what
// every call reaches through them.
TEST_F(SyscallProxyChrootLinks, LinksOutReachTheDecoyInside) {
  const std::string mirror = jail.path + outside.path;
  std::filesystem::create_directories(mirror);
  jail.file(outside.path.substr(1) + "/secret", "decoy");
  const uint64_t decoy = host_ino(mirror + "/secret");

  for (const std::string link : {"/esc", "/up"}) {
    reg_t fd = open(link + "/secret", O_RDONLY);
    EXPECT_EQ(b.read_fd(fd), "decoy") << link;
    b.call(57, fd);
    EXPECT_EQ(fstatat_(link + "/secret", 0), 0u);
    EXPECT_EQ(st_ino(), decoy) << link;
    EXPECT_EQ(fstatat_(link + "/", AT_SYMLINK_NOFOLLOW), 0u);
    EXPECT_EQ(st_ino(), host_ino(mirror)) << link << ": the trailing slash follows the link";
    EXPECT_EQ(access_(link + "/secret", R_OK), 0u) << link;
  }
  // The working directory is the directory's place inside the chroot.
  EXPECT_EQ(chdir_("/up"), 0u);
  EXPECT_EQ(getcwd_(), outside.path);
  reg_t fd = open("secret", O_RDONLY);
  EXPECT_EQ(b.read_fd(fd), "decoy");
  EXPECT_EQ(chdir_(".."), 0u);
  EXPECT_EQ(getcwd_(), std::filesystem::path(outside.path).parent_path().string());

  EXPECT_EQ(mkdir_("/esc/made"), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(mirror + "/made"));
  EXPECT_EQ(link_("/esc/secret", "/up/hard", AT_SYMLINK_FOLLOW), 0u);
  EXPECT_EQ(host_ino(mirror + "/hard"), decoy);
  EXPECT_EQ(rename_("/up/hard", "/esc/moved"), 0u);
  EXPECT_EQ(host_ino(mirror + "/moved"), decoy);
  EXPECT_EQ(unlink_("/esc/secret", 0), 0u);
  EXPECT_EQ(unlink_("/up/made", AT_REMOVEDIR), 0u);
  EXPECT_FALSE(std::filesystem::exists(mirror + "/secret"));
  EXPECT_EQ(outside_state(), before);
}

// Links inside the chroot work; ".." is taken where the links lead, and
// stops at the root.
TEST_F(SyscallProxyChrootLinks, LinksInsideAndDotDot) {
  const reg_t inner = b.openat(kAtFdcwd, "/inner", O_RDONLY | O_DIRECTORY);
  const struct {
    reg_t at;
    std::string name;
    std::string text;
  } opens[] = {
      {kAtFdcwd, "/in/f", "inner-f"},
      {kAtFdcwd, "rel/f", "inner-f"},
      {inner, "../in/f", "inner-f"},
      {kAtFdcwd, "/d/../f", "inner-f"},  // sub's parent, not the root's "f"
      {kAtFdcwd, "/../../../f", "root-f"},
      {kAtFdcwd, "/inner/../../../f", "root-f"},
      {inner, "../../../../f", "root-f"},
      {inner, "/f", "root-f"},
  };
  for (const auto& o : opens) {
    at = o.at;
    reg_t fd = open(o.name, O_RDONLY);
    EXPECT_EQ(b.read_fd(fd), o.text) << o.name;
    b.call(57, fd);
  }
  at = kAtFdcwd;
  const uint64_t inner_ino = host_ino(jail.path + "/inner");
  EXPECT_EQ(fstatat_("/in", 0), 0u);
  EXPECT_EQ(st_ino(), inner_ino);
  EXPECT_EQ(lstat_("/rel/"), 0u);
  EXPECT_EQ(st_ino(), inner_ino);
  EXPECT_EQ(statx_("/in/f", 0), 0u);
  EXPECT_EQ(b.htif.get64(kStatx + 32), host_ino(jail.path + "/inner/f"));
  EXPECT_EQ(access_("/rel/f", R_OK), 0u);
  EXPECT_EQ(lstat_("/.."), 0u);
  EXPECT_EQ(st_ino(), host_ino(jail.path));
  EXPECT_EQ(readlink_("/in"), 6u);
  EXPECT_EQ(b.htif.get_string(kBuf, 6), "/inner");
  EXPECT_EQ(readlink_("/in/"), err(EINVAL)) << "followed: a directory, no link";
  EXPECT_EQ(readlink_("/.."), err(EINVAL));

  EXPECT_EQ(open("/loop", O_RDONLY), err(ELOOP));
  EXPECT_EQ(open("/in", O_RDONLY | O_NOFOLLOW), err(ELOOP));
  EXPECT_EQ(chdir_("/loop"), err(ELOOP));

  // chdir follows the links, and the working directory names where they lead.
  const struct {
    std::string name;
    std::string cwd;
  } dirs[] = {{"/in", "/inner"},    {"sub", "/inner/sub"}, {"/d/..", "/inner"},
              {"../../../..", "/"}, {"d", "/inner/sub"},   {"/", "/"}};
  for (const auto& d : dirs) {
    EXPECT_EQ(chdir_(d.name), 0u) << d.name;
    EXPECT_EQ(getcwd_(), d.cwd) << d.name;
  }
  EXPECT_EQ(chdir_("/in/f"), err(ENOTDIR));

  EXPECT_EQ(mkdir_("/in/new"), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(jail.path + "/inner/new"));
  EXPECT_EQ(mkdir_("/inner/.."), err(EEXIST));
  EXPECT_EQ(link_("/in/", "/hard", 0), err(EPERM)) << "followed: a directory";
  EXPECT_EQ(link_("/rel/f", "/d/hard", AT_SYMLINK_FOLLOW), 0u);
  EXPECT_EQ(host_ino(jail.path + "/inner/sub/hard"), host_ino(jail.path + "/inner/f"));
  EXPECT_EQ(rename_("/d/hard", "/in/moved"), 0u);
  EXPECT_EQ(unlink_("/rel/moved", 0), 0u);
  EXPECT_FALSE(exists_in_jail("/inner/moved") || exists_in_jail("/inner/sub/hard"));
  EXPECT_EQ(outside_state(), before);
}

// Under a chroot openat keeps the host's openat answers for the flags and
// modes a target passes, which the host's openat takes or passes over:
// the same calls on two like trees, one by the host, one through the proxy.
TEST_F(SyscallProxyChrootLinks, OpenFlagsAndModesAsTheHostTakesThem) {
  for (const char* side : {"/h", "/t"}) {
    ASSERT_EQ(mkdir((jail.path + side).c_str(), 0755), 0);
    ASSERT_EQ(mkdir((jail.path + side + "/d").c_str(), 0755), 0);
    jail.file(std::string(side + 1) + "/f", "0123");
  }
  const mode_t mask = umask(022);
  const struct {
    std::string name;
    int flags;
    int mode;
  } cases[] = {
      {"f", O_RDONLY, 0644},                // a mode without O_CREAT
      {"f", O_RDONLY | (1 << 30), 0},       // a flag the host does not know
      {"c1", O_WRONLY | O_CREAT, 0100640},  // type bits in the mode
      {"c2", O_WRONLY | O_CREAT | O_EXCL, 0600},
      {"f", O_WRONLY | O_CREAT | O_EXCL, 0600},  // exists
      {"f", O_PATH | O_RDWR | O_TRUNC, 0644},    // O_PATH takes the others away
      {"d", O_RDWR | O_TMPFILE, 0600},
      {"f", O_RDONLY | O_DIRECTORY, 0},
      {"c3", O_RDONLY | O_CREAT | O_DIRECTORY, 0600},
  };
  for (const auto& c : cases) {
    int host = openat(AT_FDCWD, (jail.path + "/h/" + c.name).c_str(), c.flags, c.mode);
    reg_t want = host >= 0 ? 0 : err(errno);
    if (host >= 0) close(host);
    reg_t got = b.call(56, kAtFdcwd, b.name("/t/" + c.name), len("/t/" + c.name), c.flags, c.mode);
    EXPECT_EQ(static_cast<int64_t>(got) >= 0 ? 0 : got, want)
        << c.name << " " << std::oct << c.flags;
    if (static_cast<int64_t>(got) >= 0) b.call(57, got);
    struct stat h, t;
    int hs = stat((jail.path + "/h/" + c.name).c_str(), &h),
        ts = stat((jail.path + "/t/" + c.name).c_str(), &t);
    EXPECT_EQ(hs, ts) << c.name;
    if (hs == 0 && ts == 0) {
      EXPECT_EQ(h.st_mode, t.st_mode) << c.name;
      EXPECT_EQ(h.st_size, t.st_size) << c.name;
    }
  }
  umask(mask);
}

// Runs in the child of a death test: openat2 answers ENOSYS, as on a kernel
// without it. Every name under the chroot fails with ENOSYS, and no call
// falls back to resolving the name on the host.
void chroot_without_openat2(const std::string& jail) {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog prog = {sizeof filter / sizeof filter[0], filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0) {
    fprintf(stderr, "no filter");
    exit(1);
  }
  proxy_bench b;
  b.proxy->set_chroot(jail.c_str());
  const std::string f = "/f", made = "/made", sub = "/sub";
  const reg_t enosys = err(ENOSYS);
  bool ok = b.openat(kAtFdcwd, f, O_RDONLY) == enosys &&
            b.call(79, kAtFdcwd, b.name(f), f.size() + 1, kBuf, 0) == enosys &&
            b.call(48, kAtFdcwd, b.name(f), f.size() + 1, F_OK) == enosys &&
            b.call(34, kAtFdcwd, b.name(made), made.size() + 1, 0755) == enosys &&
            b.call(35, kAtFdcwd, b.name(f), f.size() + 1, 0) == enosys &&
            b.call(49, b.name(sub)) == enosys;
  struct stat st;
  ok = ok && stat((jail + "/made").c_str(), &st) != 0 && stat((jail + "/f").c_str(), &st) == 0;
  fprintf(stderr, ok ? "closed" : "open");
  exit(0);
}

TEST(SyscallProxyDeath, ChrootWithoutOpenat2FailsClosed) {
  temp_dir d;
  d.file("f", "x");
  ASSERT_EQ(mkdir((d.path + "/sub").c_str(), 0755), 0);
  EXPECT_EXIT(chroot_without_openat2(d.path), ::testing::ExitedWithCode(0), "^closed$");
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
