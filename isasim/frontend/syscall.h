// The system-call proxy: device 0 of the host-target interface, performing
// host file system calls on behalf of a bare-metal target.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/device.h"
#include "frontend/memif.h"

class htif_t;

// Target descriptor numbers to host descriptors; a free slot holds -1.
class fds_t {
 public:
  reg_t alloc(int fd);
  // The lowest free slot at or above lowest.
  reg_t alloc_from(int fd, reg_t lowest);
  // A new slot at the end, whatever fd is (-1 for a closed standard stream).
  reg_t append(int fd);
  void dealloc(reg_t fd);
  int lookup(reg_t fd);

 private:
  std::vector<int> fds;
};

// The stat record of 64-bit RISC-V Linux, in target byte order.
struct riscv_stat {
  uint8_t bytes[128];
  riscv_stat(const struct stat& s, htif_t* htif);
};

// Linux's statx record, in target byte order.
struct riscv_statx {
  uint8_t bytes[256];
  riscv_statx(const struct statx& s, htif_t* htif);
};

class syscall_t : public device_t {
 public:
  explicit syscall_t(htif_t* htif);
  ~syscall_t() override;

  const char* identity() override { return "syscall_proxy"; }

  // Confines the target's file names below a host directory.
  void set_chroot(const char* where);

  // Target name to host name and back (lexically, below the chroot).
  std::string do_chroot(const char* fn);
  std::string undo_chroot(const char* fn);

 private:
  typedef reg_t (syscall_t::*syscall_func_t)(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  static const size_t NUM_SYSCALLS = 2048;

  void handle_syscall(command_t cmd);
  void dispatch(addr_t mm);

  // A host descriptor opened for one call, closed when the call is done.
  class call_fd_t {
   public:
    call_fd_t() = default;
    explicit call_fd_t(int fd) : fd(fd) {}
    call_fd_t(call_fd_t&& other) noexcept : fd(other.fd) { other.fd = -1; }
    call_fd_t& operator=(call_fd_t&&) = delete;
    ~call_fd_t();

   private:
    int fd = -1;
  };

  // A target name, read with a cap; empty optional value: the result to return.
  struct name_t {
    std::string host;       // the name as the host call gets it
    int dirfd;              // the host descriptor the host call gets
    reg_t error;            // non-zero: return this instead
    call_fd_t opened = {};  // dirfd when it was opened for this call alone
    bool itself = false;    // dirfd is the named object: host is "", with AT_EMPTY_PATH
  };
  // How a call treats the last component of its name.
  enum class walk_t {
    kFollow,  // acts on what a final link leads to (open, stat, access)
    kLink,    // acts on a final link itself (lstat, readlink, link's old name)
    kEntry,   // makes or removes the directory entry (mkdir, unlink, rename, link's new name)
  };
  name_t read_name(reg_t pname, reg_t len);
  name_t resolve(reg_t dirfd, reg_t pname, reg_t len, walk_t walk);
  name_t resolve_name(int host_dirfd, bool at_cwd, std::string name, walk_t walk);
  name_t jail_name(int host_dirfd, bool at_cwd, const std::string& name);
  reg_t jail_place(int host_fd, std::string* place);
  int jail_open(const std::string& name, uint64_t flags, uint64_t mode);

  reg_t sys_exit(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_openat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_read(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_pread(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_write(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_pwrite(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_close(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_lseek(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_fstat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_lstat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_statx(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_fstatat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_faccessat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_fcntl(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_ftruncate(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_renameat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_linkat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_unlinkat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_mkdirat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_getcwd(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_chdir(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_readlinkat(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);
  reg_t sys_getmainvars(reg_t, reg_t, reg_t, reg_t, reg_t, reg_t, reg_t);

  htif_t* htif;
  memif_t* memif;
  std::vector<syscall_func_t> table;
  fds_t fds;
  std::vector<reg_t> fds_index;
  std::string chroot;
  // With a chroot: a path descriptor of its directory, from which every
  // target name is resolved by the kernel as if it were the root.
  int root_fd = -1;
  // With a chroot: the target's working directory, absolute below it.
  std::string cwd = "/";
};
