#include "frontend/syscall.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "frontend/htif.h"

using namespace std::placeholders;

namespace {

// Largest name the target can pass, with its zero byte.
constexpr size_t kNameCap = 4096;
// Largest piece of a read or write moved through one host buffer.
constexpr size_t kTransferCap = 64 << 10;
// The value of AT_FDCWD in the target's calls.
constexpr int32_t kTargetAtFdcwd = -100;

reg_t sysret_errno(int64_t ret) {
  return ret == -1 ? static_cast<reg_t>(-static_cast<int64_t>(errno)) : static_cast<reg_t>(ret);
}
reg_t neg(int err) { return static_cast<reg_t>(-static_cast<int64_t>(err)); }

bool is_at_fdcwd(reg_t fd) { return static_cast<int32_t>(fd) == kTargetAtFdcwd; }

// The open flags and mode as openat2 takes them for what openat would do
// with the target's: openat2 refuses what openat passes over (flag bits the
// host does not know, mode bits beyond the permissions, a mode without
// O_CREAT or O_TMPFILE, flags beside O_PATH other than its own).
struct open_how open_how_of(reg_t flags, reg_t mode) {
  constexpr uint64_t kKnown = O_ACCMODE | O_CREAT | O_EXCL | O_NOCTTY | O_TRUNC | O_APPEND |
                              O_NONBLOCK | O_DSYNC | O_SYNC | O_ASYNC | O_DIRECT | O_LARGEFILE |
                              O_DIRECTORY | O_NOFOLLOW | O_NOATIME | O_CLOEXEC | O_PATH | O_TMPFILE;
  struct open_how how = {};
  how.flags = static_cast<uint32_t>(flags) & kKnown;
  if (how.flags & O_PATH) how.flags &= O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  if ((how.flags & O_CREAT) || (how.flags & O_TMPFILE) == O_TMPFILE) how.mode = mode & 07777;
  return how;
}

// An absolute name with ".", ".." and repeated slashes taken out; ".." at
// the root stays at the root.
std::string normalize(const std::string& path) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string part = path.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

// Whether a host read of fd would return at once.
bool readable_now(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

constexpr bool kToTarget = true;     // a read: host to target memory
constexpr bool kFromTarget = false;  // a write: target memory to host

// A read or write of len bytes of target memory at pbuf, at the file offset
// off when one is given, moved in pieces of at most kTransferCap bytes
// through one host buffer, so that the host's cost follows the piece and not
// the length the target names. The transfer ends when everything has moved,
// when a piece comes back short, or when a host call fails; its result is the
// number of bytes moved, or the host error when nothing has moved. A read
// goes on after a full piece only while the descriptor has more to give at
// once, so it never waits where one host read of the whole length would have
// returned.
reg_t transfer(memif_t* memif, bool to_target, int hfd, reg_t pbuf, reg_t len,
               std::optional<reg_t> off) {
  std::vector<char> buf(std::min<reg_t>(len, kTransferCap));
  reg_t done = 0;
  do {
    const size_t n = std::min<reg_t>(len - done, kTransferCap);
    const off_t at = off ? static_cast<off_t>(*off + done) : 0;
    ssize_t ret;
    if (to_target) {
      ret = off ? pread(hfd, buf.data(), n, at) : read(hfd, buf.data(), n);
      if (ret > 0) memif->write(pbuf + done, ret, buf.data());
    } else {
      memif->read(pbuf + done, n, buf.data());
      ret = off ? pwrite(hfd, buf.data(), n, at) : write(hfd, buf.data(), n);
    }
    if (ret < 0) return done ? done : sysret_errno(ret);
    done += ret;
    if (static_cast<size_t>(ret) < n) break;
  } while (done < len && (!to_target || readable_now(hfd)));
  return done;
}

}  // namespace

// ---- descriptor table ------------------------------------------------------

reg_t fds_t::alloc(int fd) { return alloc_from(fd, 0); }

reg_t fds_t::alloc_from(int fd, reg_t lowest) {
  reg_t i;
  for (i = lowest; i < fds.size(); i++)
    if (fds[i] == -1) break;
  if (i >= fds.size()) fds.resize(i + 1, -1);
  fds[i] = fd;
  return i;
}

reg_t fds_t::append(int fd) {
  fds.push_back(fd);
  return fds.size() - 1;
}

void fds_t::dealloc(reg_t fd) { fds[fd] = -1; }

int fds_t::lookup(reg_t fd) {
  if (is_at_fdcwd(fd)) return AT_FDCWD;
  return fd >= fds.size() ? -1 : fds[fd];
}

// ---- target records --------------------------------------------------------

namespace {

template <typename T>
void put(uint8_t* rec, size_t off, T v, htif_t* htif) {
  target_endian<T> t = htif->to_target(v);
  T raw = t.raw_value();
  std::memcpy(rec + off, &raw, sizeof raw);
}

}  // namespace

riscv_stat::riscv_stat(const struct stat& s, htif_t* htif) {
  std::memset(bytes, 0, sizeof bytes);
  put<uint64_t>(bytes, 0, s.st_dev, htif);
  put<uint64_t>(bytes, 8, s.st_ino, htif);
  put<uint32_t>(bytes, 16, s.st_mode, htif);
  put<uint32_t>(bytes, 20, static_cast<uint32_t>(s.st_nlink), htif);
  put<uint32_t>(bytes, 24, s.st_uid, htif);
  put<uint32_t>(bytes, 28, s.st_gid, htif);
  put<uint64_t>(bytes, 32, s.st_rdev, htif);
  put<uint64_t>(bytes, 48, s.st_size, htif);
  put<uint32_t>(bytes, 56, static_cast<uint32_t>(s.st_blksize), htif);
  put<uint64_t>(bytes, 64, s.st_blocks, htif);
  put<uint64_t>(bytes, 72, s.st_atime, htif);
  put<uint64_t>(bytes, 88, s.st_mtime, htif);
  put<uint64_t>(bytes, 104, s.st_ctime, htif);
}

riscv_statx::riscv_statx(const struct statx& s, htif_t* htif) {
  std::memset(bytes, 0, sizeof bytes);
  put<uint32_t>(bytes, 0, s.stx_mask, htif);
  put<uint32_t>(bytes, 4, s.stx_blksize, htif);
  put<uint64_t>(bytes, 8, s.stx_attributes, htif);
  put<uint32_t>(bytes, 16, s.stx_nlink, htif);
  put<uint32_t>(bytes, 20, s.stx_uid, htif);
  put<uint32_t>(bytes, 24, s.stx_gid, htif);
  put<uint16_t>(bytes, 28, s.stx_mode, htif);
  put<uint64_t>(bytes, 32, s.stx_ino, htif);
  put<uint64_t>(bytes, 40, s.stx_size, htif);
  put<uint64_t>(bytes, 48, s.stx_blocks, htif);
  put<uint64_t>(bytes, 56, s.stx_attributes_mask, htif);
  const struct statx_timestamp* times[] = {&s.stx_atime, &s.stx_btime, &s.stx_ctime, &s.stx_mtime};
  for (int i = 0; i < 4; i++) {
    put<int64_t>(bytes, 64 + 16 * i, times[i]->tv_sec, htif);
    put<uint32_t>(bytes, 72 + 16 * i, times[i]->tv_nsec, htif);
  }
  put<uint32_t>(bytes, 128, s.stx_rdev_major, htif);
  put<uint32_t>(bytes, 132, s.stx_rdev_minor, htif);
  put<uint32_t>(bytes, 136, s.stx_dev_major, htif);
  put<uint32_t>(bytes, 140, s.stx_dev_minor, htif);
}

// ---- the proxy -------------------------------------------------------------

syscall_t::syscall_t(htif_t* htif) : htif(htif), memif(&htif->memif()), table(NUM_SYSCALLS) {
  table[17] = &syscall_t::sys_getcwd;
  table[25] = &syscall_t::sys_fcntl;
  table[34] = &syscall_t::sys_mkdirat;
  table[35] = &syscall_t::sys_unlinkat;
  table[37] = &syscall_t::sys_linkat;
  table[38] = &syscall_t::sys_renameat;
  table[46] = &syscall_t::sys_ftruncate;
  table[48] = &syscall_t::sys_faccessat;
  table[49] = &syscall_t::sys_chdir;
  table[56] = &syscall_t::sys_openat;
  table[57] = &syscall_t::sys_close;
  table[62] = &syscall_t::sys_lseek;
  table[63] = &syscall_t::sys_read;
  table[64] = &syscall_t::sys_write;
  table[67] = &syscall_t::sys_pread;
  table[68] = &syscall_t::sys_pwrite;
  table[78] = &syscall_t::sys_readlinkat;
  table[79] = &syscall_t::sys_fstatat;
  table[80] = &syscall_t::sys_fstat;
  table[93] = &syscall_t::sys_exit;
  table[291] = &syscall_t::sys_statx;
  table[1039] = &syscall_t::sys_lstat;
  table[2011] = &syscall_t::sys_getmainvars;

  register_command(0, std::bind(&syscall_t::handle_syscall, this, _1), "syscall");

  // Target descriptors 0, 1 and 2: standard input, standard output twice.
  // A standard stream that is closed leaves its slot at -1.
  int host_fds[3];
  const int from[3] = {0, 1, 1};
  for (int i = 0; i < 3; i++) {
    host_fds[i] = dup(from[i]);
    if (host_fds[i] < 0 && errno != EBADF) {
      for (int j = 0; j < i; j++)
        if (host_fds[j] >= 0) close(host_fds[j]);
      throw std::runtime_error("could not dup stdin/stdout");
    }
  }
  for (int fd : host_fds) fds_index.push_back(fds.append(fd));
}

syscall_t::~syscall_t() {
  for (reg_t n : fds_index) {
    int fd = fds.lookup(n);
    if (fd >= 0) close(fd);
    fds.dealloc(n);
  }
  if (root_fd >= 0) close(root_fd);
}

void syscall_t::handle_syscall(command_t cmd) {
  if (cmd.payload() & 1) {                                 // the target's exit report
    htif->exitcode = static_cast<int64_t>(cmd.payload());  // 48 bits: the code is kept whole
    if (htif->exit_code())
      fprintf(stderr, "*** FAILED *** (tohost = %lld)\n",
              static_cast<long long>(htif->exit_code()));
    return;
  }
  dispatch(cmd.payload());
  cmd.respond(1);
}

void syscall_t::dispatch(addr_t mm) {
  target_endian<reg_t> magicmem[8];
  memif->read(mm, sizeof magicmem, magicmem);

  reg_t n = htif->from_target(magicmem[0]);
  if (n >= table.size() || !table[n]) throw std::runtime_error("bad syscall #" + std::to_string(n));

  reg_t a[7];
  for (int i = 0; i < 7; i++) a[i] = htif->from_target(magicmem[i + 1]);
  magicmem[0] = htif->to_target((this->*table[n])(a[0], a[1], a[2], a[3], a[4], a[5], a[6]));
  memif->write(mm, sizeof magicmem, magicmem);
}

// ---- names -------------------------------------------------------------------

syscall_t::call_fd_t::~call_fd_t() {
  if (fd >= 0) close(fd);
}

std::string syscall_t::do_chroot(const char* fn) {
  if (chroot.empty() || *fn != '/') return fn;
  const std::string name = normalize(fn);
  if (chroot == "/") return name;
  return name == "/" ? chroot : chroot + name;
}

std::string syscall_t::undo_chroot(const char* fn) {
  if (chroot.empty()) return fn;
  size_t n = chroot.size();
  if (strncmp(fn, chroot.c_str(), n) == 0 && (chroot.back() == '/' || fn[n] == '/'))
    return chroot.back() == '/' ? std::string(fn + n - 1) : std::string(fn + n);
  return "/";
}

syscall_t::name_t syscall_t::read_name(reg_t pname, reg_t len) {
  if (len > kNameCap) return {"", -1, neg(ENAMETOOLONG)};
  std::vector<char> buf(len);
  memif->read(pname, len, buf.data());
  if (std::find(buf.begin(), buf.end(), '\0') == buf.end()) return {"", -1, neg(EINVAL)};
  return {buf.data(), -1, 0};
}

syscall_t::name_t syscall_t::resolve(reg_t dirfd, reg_t pname, reg_t len, walk_t walk) {
  name_t name = read_name(pname, len);
  if (name.error) return name;
  return resolve_name(fds.lookup(dirfd), is_at_fdcwd(dirfd), name.host, walk);
}

// The host descriptor and name of a target name relative to a directory.
// With a chroot every name is resolved by the kernel below it, links
// included, as chroot(2) would: an absolute link starts again at the chroot
// and ".." stops there. The host call then gets either the resolved object
// itself (itself: the name is "", to be used with AT_EMPTY_PATH) or the
// resolved parent directory and one last component, never a name it could
// walk out of the chroot with.
syscall_t::name_t syscall_t::resolve_name(int host_dirfd, bool at_cwd, std::string name,
                                          walk_t walk) {
  if (chroot.empty()) return {name, host_dirfd, 0};
  if (name.empty()) {
    // The empty name (with AT_EMPTY_PATH) stands for the directory itself:
    // for the working directory that is the target's, below the chroot.
    if (!at_cwd) return {name, host_dirfd, 0};
    const int dir = jail_open(cwd, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir < 0) return {"", -1, neg(-dir)};
    return {name, dir, 0, call_fd_t(dir)};
  }
  name_t path = jail_name(host_dirfd, at_cwd, name);
  if (path.error) return path;
  const std::string& p = path.host;  // absolute inside the chroot

  // A trailing slash makes the host follow a final link: such a name is
  // resolved whole, like the name of a call that follows links.
  const size_t end = p.find_last_not_of('/');
  const bool trailing = end != std::string::npos && end + 1 < p.size();
  if (walk == walk_t::kFollow || (walk == walk_t::kLink && trailing)) {
    const int fd = jail_open(p, O_PATH | O_CLOEXEC, 0);
    if (fd < 0) return {"", -1, neg(-fd)};
    return {"", fd, 0, call_fd_t(fd), true};
  }

  const size_t slash = end == std::string::npos ? 0 : p.rfind('/', end);
  const std::string last = end == std::string::npos ? "" : p.substr(slash + 1, end - slash);
  if (last.empty() || last == "." || last == "..") {
    // The root, or a name ending in "." or "..": the directory it resolves
    // to, so that ".." cannot step out of the chroot.
    const int dir = jail_open(p, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (dir < 0) return {"", -1, neg(-dir)};
    return {".", dir, 0, call_fd_t(dir)};
  }
  const int dir = jail_open(p.substr(0, slash + 1), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir < 0) return {"", -1, neg(-dir)};
  // Here only entry calls keep a trailing slash; none of them follows a
  // final link.
  return {trailing ? last + "/" : last, dir, 0, call_fd_t(dir)};
}

// A target name made absolute inside the chroot, not yet resolved: absolute
// names as they are, others joined onto the target's working directory or
// onto the place of the directory descriptor inside the chroot.
syscall_t::name_t syscall_t::jail_name(int host_dirfd, bool at_cwd, const std::string& name) {
  if (name[0] == '/') return {name, -1, 0};
  if (at_cwd) return {cwd + "/" + name, -1, 0};
  if (host_dirfd < 0) return {"", -1, neg(EBADF)};
  std::string base;
  if (reg_t err = jail_place(host_dirfd, &base)) return {"", -1, err};
  return {base + "/" + name, -1, 0};
}

// Where a host descriptor's file lies inside the chroot; -EACCES for a file
// outside it.
reg_t syscall_t::jail_place(int host_fd, std::string* place) {
  char link[64], where[PATH_MAX + 1];
  snprintf(link, sizeof link, "/proc/self/fd/%d", host_fd);
  ssize_t n = readlink(link, where, PATH_MAX);
  if (n < 0) return neg(errno);
  std::string dir(where, n);
  if (dir == chroot) {
    *place = "/";
  } else if (dir.compare(0, chroot.size(), chroot) == 0 &&
             (chroot == "/" || dir[chroot.size()] == '/')) {
    *place = chroot == "/" ? dir : dir.substr(chroot.size());
  } else {
    return neg(EACCES);
  }
  return 0;
}

// Opens a name inside the chroot, resolved by the kernel with the chroot as
// its root; the host descriptor, or -errno. Without openat2 the name is not
// opened at all.
int syscall_t::jail_open(const std::string& name, uint64_t flags, uint64_t mode) {
  struct open_how how = {};
  how.flags = flags;
  how.mode = mode;
  how.resolve = RESOLVE_IN_ROOT;
  // The kernel answers EAGAIN when a rename elsewhere raced a "..": tried
  // again a few times.
  for (int tries = 0;; tries++) {
    long fd = syscall(SYS_openat2, root_fd, name.c_str(), &how, sizeof how);
    if (fd >= 0) return static_cast<int>(fd);
    if (errno != EAGAIN || tries == 8) return -errno;
  }
}

void syscall_t::set_chroot(const char* where) {
  char buf1[PATH_MAX], buf2[PATH_MAX];
  int root = -1;
  if (getcwd(buf1, sizeof buf1) == nullptr || chdir(where) != 0 ||
      getcwd(buf2, sizeof buf2) == nullptr || chdir(buf1) != 0 ||
      (root = open(buf2, O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0) {
    fprintf(stderr, "could not chroot to %s\n", where);
    exit(-1);
  }
  if (root_fd >= 0) close(root_fd);
  root_fd = root;
  chroot = buf2;
  cwd = "/";
}

// ---- calls -------------------------------------------------------------------

reg_t syscall_t::sys_exit(reg_t code, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t) {
  htif->exitcode = int64_t(static_cast<int32_t>(code)) * 2 + 1;  // the guest's int, whole
  return 0;
}

reg_t syscall_t::sys_read(reg_t fd, reg_t pbuf, reg_t len, reg_t, reg_t, reg_t, reg_t) {
  return transfer(memif, kToTarget, fds.lookup(fd), pbuf, len, std::nullopt);
}

reg_t syscall_t::sys_pread(reg_t fd, reg_t pbuf, reg_t len, reg_t off, reg_t, reg_t, reg_t) {
  return transfer(memif, kToTarget, fds.lookup(fd), pbuf, len, off);
}

reg_t syscall_t::sys_write(reg_t fd, reg_t pbuf, reg_t len, reg_t, reg_t, reg_t, reg_t) {
  return transfer(memif, kFromTarget, fds.lookup(fd), pbuf, len, std::nullopt);
}

reg_t syscall_t::sys_pwrite(reg_t fd, reg_t pbuf, reg_t len, reg_t off, reg_t, reg_t, reg_t) {
  return transfer(memif, kFromTarget, fds.lookup(fd), pbuf, len, off);
}

reg_t syscall_t::sys_close(reg_t fd, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t) {
  if (close(fds.lookup(fd)) < 0) return sysret_errno(-1);
  fds.dealloc(fd);
  return 0;
}

reg_t syscall_t::sys_lseek(reg_t fd, reg_t ptr, reg_t dir, reg_t, reg_t, reg_t, reg_t) {
  return sysret_errno(lseek(fds.lookup(fd), ptr, static_cast<int>(dir)));
}

reg_t syscall_t::sys_fstat(reg_t fd, reg_t pbuf, reg_t, reg_t, reg_t, reg_t, reg_t) {
  struct stat buf;
  reg_t ret = sysret_errno(fstat(fds.lookup(fd), &buf));
  if (ret == 0) {
    riscv_stat rbuf(buf, htif);
    memif->write(pbuf, sizeof rbuf.bytes, rbuf.bytes);
  }
  return ret;
}

reg_t syscall_t::sys_fcntl(reg_t fd, reg_t cmd, reg_t arg, reg_t, reg_t, reg_t, reg_t) {
  int hfd = fds.lookup(fd);
  int c = static_cast<int>(cmd);
  switch (c) {
    case F_GETFD:
    case F_SETFD:
    case F_GETFL:
    case F_SETFL: return sysret_errno(fcntl(hfd, c, static_cast<int>(arg)));
    case F_DUPFD:
    case F_DUPFD_CLOEXEC: {
      struct rlimit lim;
      if (getrlimit(RLIMIT_NOFILE, &lim) == 0 && arg >= lim.rlim_cur) return neg(EINVAL);
      int nfd = fcntl(hfd, c, 0);
      if (nfd < 0) return sysret_errno(-1);
      return fds.alloc_from(nfd, arg);
    }
    default:
      // Every other command takes a pointer or a structure: refused.
      return neg(EINVAL);
  }
}

reg_t syscall_t::sys_ftruncate(reg_t fd, reg_t len, reg_t, reg_t, reg_t, reg_t, reg_t) {
  return sysret_errno(ftruncate(fds.lookup(fd), len));
}

reg_t syscall_t::sys_lstat(reg_t pname, reg_t len, reg_t pbuf, reg_t, reg_t, reg_t, reg_t) {
  name_t name = resolve(static_cast<reg_t>(kTargetAtFdcwd), pname, len, walk_t::kLink);
  if (name.error) return name.error;
  struct stat buf;
  const int flags = AT_SYMLINK_NOFOLLOW | (name.itself ? AT_EMPTY_PATH : 0);
  reg_t ret = sysret_errno(fstatat(name.dirfd, name.host.c_str(), &buf, flags));
  if (ret == 0) {
    riscv_stat rbuf(buf, htif);
    memif->write(pbuf, sizeof rbuf.bytes, rbuf.bytes);
  }
  return ret;
}

reg_t syscall_t::sys_statx(reg_t dirfd, reg_t pname, reg_t len, reg_t flags, reg_t mask, reg_t pbuf,
                           reg_t) {
  const int f = static_cast<int>(flags);
  name_t name =
      resolve(dirfd, pname, len, f & AT_SYMLINK_NOFOLLOW ? walk_t::kLink : walk_t::kFollow);
  if (name.error) return name.error;
  struct statx buf;
  reg_t ret = sysret_errno(statx(name.dirfd, name.host.c_str(), name.itself ? f | AT_EMPTY_PATH : f,
                                 static_cast<unsigned>(mask), &buf));
  if (ret == 0) {
    riscv_statx rbuf(buf, htif);
    memif->write(pbuf, sizeof rbuf.bytes, rbuf.bytes);
  }
  return ret;
}

reg_t syscall_t::sys_openat(reg_t dirfd, reg_t pname, reg_t len, reg_t flags, reg_t mode, reg_t,
                            reg_t) {
  name_t target = read_name(pname, len);
  if (target.error) return target.error;
  int fd;
  if (chroot.empty() || target.host.empty()) {
    name_t name = resolve_name(fds.lookup(dirfd), is_at_fdcwd(dirfd), target.host, walk_t::kFollow);
    if (name.error) return name.error;
    fd = openat(name.dirfd, name.host.c_str(), static_cast<int>(flags), static_cast<int>(mode));
    if (fd < 0) return sysret_errno(-1);
  } else {
    // Opened whole inside the chroot.
    name_t path = jail_name(fds.lookup(dirfd), is_at_fdcwd(dirfd), target.host);
    if (path.error) return path.error;
    const struct open_how how = open_how_of(flags, mode);
    fd = jail_open(path.host, how.flags, how.mode);
    if (fd < 0) return neg(-fd);
  }
  return fds.alloc(fd);
}

reg_t syscall_t::sys_fstatat(reg_t dirfd, reg_t pname, reg_t len, reg_t pbuf, reg_t flags, reg_t,
                             reg_t) {
  const int f = static_cast<int>(flags);
  name_t name =
      resolve(dirfd, pname, len, f & AT_SYMLINK_NOFOLLOW ? walk_t::kLink : walk_t::kFollow);
  if (name.error) return name.error;
  struct stat buf;
  reg_t ret = sysret_errno(
      fstatat(name.dirfd, name.host.c_str(), &buf, name.itself ? f | AT_EMPTY_PATH : f));
  if (ret == 0) {
    riscv_stat rbuf(buf, htif);
    memif->write(pbuf, sizeof rbuf.bytes, rbuf.bytes);
  }
  return ret;
}

reg_t syscall_t::sys_faccessat(reg_t dirfd, reg_t pname, reg_t len, reg_t mode, reg_t, reg_t,
                               reg_t) {
  name_t name = resolve(dirfd, pname, len, walk_t::kFollow);
  if (name.error) return name.error;
  return sysret_errno(faccessat(name.dirfd, name.host.c_str(), static_cast<int>(mode),
                                name.itself ? AT_EMPTY_PATH : 0));
}

reg_t syscall_t::sys_renameat(reg_t odirfd, reg_t popath, reg_t olen, reg_t ndirfd, reg_t pnpath,
                              reg_t nlen, reg_t) {
  name_t oldname = resolve(odirfd, popath, olen, walk_t::kEntry);
  if (oldname.error) return oldname.error;
  name_t newname = resolve(ndirfd, pnpath, nlen, walk_t::kEntry);
  if (newname.error) return newname.error;
  return sysret_errno(
      renameat(oldname.dirfd, oldname.host.c_str(), newname.dirfd, newname.host.c_str()));
}

reg_t syscall_t::sys_linkat(reg_t odirfd, reg_t poname, reg_t olen, reg_t ndirfd, reg_t pnname,
                            reg_t nlen, reg_t flags) {
  const int f = static_cast<int>(flags);
  name_t oldname =
      resolve(odirfd, poname, olen, f & AT_SYMLINK_FOLLOW ? walk_t::kFollow : walk_t::kLink);
  if (oldname.error) return oldname.error;
  name_t newname = resolve(ndirfd, pnname, nlen, walk_t::kEntry);
  if (newname.error) return newname.error;
  if (oldname.itself) {
    // The resolved file through its descriptor (AT_EMPTY_PATH would need
    // a capability).
    char fdname[64];
    snprintf(fdname, sizeof fdname, "/proc/self/fd/%d", oldname.dirfd);
    return sysret_errno(
        linkat(AT_FDCWD, fdname, newname.dirfd, newname.host.c_str(), f | AT_SYMLINK_FOLLOW));
  }
  return sysret_errno(
      linkat(oldname.dirfd, oldname.host.c_str(), newname.dirfd, newname.host.c_str(), f));
}

reg_t syscall_t::sys_unlinkat(reg_t dirfd, reg_t pname, reg_t len, reg_t flags, reg_t, reg_t,
                              reg_t) {
  name_t name = resolve(dirfd, pname, len, walk_t::kEntry);
  if (name.error) return name.error;
  return sysret_errno(unlinkat(name.dirfd, name.host.c_str(), static_cast<int>(flags)));
}

reg_t syscall_t::sys_mkdirat(reg_t dirfd, reg_t pname, reg_t len, reg_t mode, reg_t, reg_t, reg_t) {
  name_t name = resolve(dirfd, pname, len, walk_t::kEntry);
  if (name.error) return name.error;
  return sysret_errno(mkdirat(name.dirfd, name.host.c_str(), static_cast<mode_t>(mode)));
}

reg_t syscall_t::sys_getcwd(reg_t pbuf, reg_t size, reg_t, reg_t, reg_t, reg_t, reg_t) {
  if (size == 0) return neg(EINVAL);
  std::string name;
  if (chroot.empty()) {
    std::vector<char> buf(std::min<reg_t>(size, PATH_MAX));
    if (getcwd(buf.data(), buf.size()) == nullptr) return sysret_errno(-1);
    name = undo_chroot(buf.data());
  } else {
    name = cwd;
  }
  if (name.size() + 1 > size) return neg(ERANGE);
  memif->write(pbuf, name.size() + 1, name.c_str());
  return name.size() + 1;
}

reg_t syscall_t::sys_chdir(reg_t path, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t) {
  std::string name;
  for (;; path++) {
    char ch = static_cast<char>(memif->read_uint8(path).raw_value());
    if (ch == '\0') break;
    if (name.size() + 1 >= kNameCap) return neg(ENAMETOOLONG);
    name.push_back(ch);
  }
  if (chroot.empty()) return sysret_errno(chdir(name.c_str()));

  // With a chroot the target's working directory is kept here, as the
  // directory's place inside the chroot once links are followed; the host
  // process does not move.
  if (name.empty()) return neg(ENOENT);
  const int fd = jail_open(jail_name(-1, true, name).host, O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return neg(-fd);
  call_fd_t dir(fd);
  if (faccessat(fd, "", X_OK, AT_EMPTY_PATH) != 0) return sysret_errno(-1);
  std::string place;
  if (reg_t err = jail_place(fd, &place)) return err;
  cwd = place;
  return 0;
}

reg_t syscall_t::sys_readlinkat(reg_t dirfd, reg_t pname, reg_t len, reg_t pbuf, reg_t bufsiz,
                                reg_t, reg_t) {
  name_t name = resolve(dirfd, pname, len, walk_t::kLink);
  if (name.error) return name.error;
  // A trailing slash had the link followed: what it reached is no link.
  if (name.itself) return neg(EINVAL);
  std::vector<char> buf(std::min<reg_t>(bufsiz, PATH_MAX));
  ssize_t ret = readlinkat(name.dirfd, name.host.c_str(), buf.data(), buf.size());
  reg_t ret_errno = sysret_errno(ret);
  if (ret > 0) memif->write(pbuf, ret, buf.data());
  return ret_errno;
}

reg_t syscall_t::sys_getmainvars(reg_t pbuf, reg_t limit, reg_t, reg_t, reg_t, reg_t, reg_t) {
  const std::vector<std::string>& args = htif->target_args();
  std::vector<target_endian<uint64_t>> words(args.size() + 3);
  words[0] = htif->to_target<uint64_t>(args.size());
  words[args.size() + 1] = target_endian<uint64_t>::zero;  // argv[argc] = NULL
  words[args.size() + 2] = target_endian<uint64_t>::zero;  // envp[0] = NULL

  size_t sz = (args.size() + 3) * sizeof(words[0]);
  for (size_t i = 0; i < args.size(); i++) {
    words[i + 1] = htif->to_target<uint64_t>(sz + pbuf);
    sz += args[i].length() + 1;
  }

  std::vector<char> bytes(sz);
  std::memcpy(bytes.data(), words.data(), sizeof(words[0]) * words.size());
  for (size_t i = 0; i < args.size(); i++) {
    uint64_t off = htif->from_target(words[i + 1]) - pbuf;
    std::memcpy(&bytes[off], args[i].c_str(), args[i].length() + 1);
  }

  if (bytes.size() > limit) return neg(ENOMEM);
  memif->write(pbuf, bytes.size(), bytes.data());
  return 0;
}
