// Device-tree source text of the platform, the dtc round trip and the blob
// readers.
#include "riscv/dts.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

extern "C" {
#include <libfdt.h>
}

#include "riscv/cfg.h"
#include "riscv/check.h"
#include "riscv/isa_parser.h"

// ---- source text ---------------------------------------------------------------

namespace {

// A string as a device-tree string literal body: the quote and the
// backslash are the two characters the literal gives a meaning to.
std::string dts_string_body(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Each quote or backslash gets a backslash before it, so a"b becomes a\"b; every other
    // character, newlines included, passes unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string make_dts(size_t insns_per_rtc_tick, size_t cpu_hz, const cfg_t* cfg,
                     const std::vector<std::pair<reg_t, abstract_mem_t*>>& mems,
                     const std::string& device_nodes) {
  // The tick count divides the clock rate for timebase-frequency below, so zero is refused here.
  ISASIM_CHECK(insns_per_rtc_tick != 0);
  // An initrd counts as present only for a non-empty range, first below second. Its presence
  // decides both the chosen-node initrd properties and the default kernel command line.
  const bool initrd = cfg->initrd_range.first < cfg->initrd_range.second;
  std::string bootargs;
  // A configured bootargs is used as given, after escaping, instead of either default.
  if (cfg->bootargs)
    bootargs = cfg->bootargs;
  else
    bootargs = initrd ? "root=/dev/ram console=ttyS0 earlycon" : "console=ttyS0 earlycon";

  std::ostringstream s;
  s << "/dts-v1/;\n"
       "\n"
       "/ {\n"
       "  #address-cells = <2>;\n"
       "  #size-cells = <2>;\n"
       "  compatible = \"tervan,kestin-bare-dev\";\n"
       "  model = \"tervan,kestin-bare\";\n"
       "  chosen {\n"
       "    stdout-path = &SERIAL0;\n";
  if (initrd) {
    s << "    linux,initrd-start = <" << cfg->initrd_range.first << ">;\n"
      << "    linux,initrd-end = <" << cfg->initrd_range.second << ">;\n";
  }
  // timebase-frequency is an integer division that drops any remainder. Example: 1000000000 Hz at
  // 100 instructions per tick gives 10000000.
  s << "    bootargs = \"" << dts_string_body(bootargs) << "\";\n"
    << "  };\n"
       "  cpus {\n"
       "    #address-cells = <1>;\n"
       "    #size-cells = <0>;\n"
       "    timebase-frequency = <"
    << (cpu_hz / insns_per_rtc_tick) << ">;\n";

  const isa_parser_t isa(cfg->isa, cfg->priv);
  // One cpu node is written per configured hart. The node name and label use the index i, while
  // reg carries the hart id from the configuration, so node names run 0, 1, 2 whatever the ids
  // are. Every cpu node gets the same ISA string from the one parser.
  for (size_t i = 0; i < cfg->hartids.size(); i++) {
    s << "    CPU" << i << ": cpu@" << i << " {\n"
      << "      device_type = \"cpu\";\n"
      << "      reg = <" << cfg->hartids[i] << ">;\n"
      << "      status = \"okay\";\n"
      << "      compatible = \"riscv\";\n"
      << "      riscv,isa = \"" << isa.get_isa_string() << "\";\n"
      << "      mmu-type = \"riscv," << (isa.get_max_xlen() > 32 ? "sv57" : "sv32") << "\";\n"
      << "      riscv,pmpregions = <" << cfg->pmpregions << ">;\n"
      << "      riscv,pmpgranularity = <" << cfg->pmpgranularity << ">;\n"
      << "      clock-frequency = <" << cpu_hz << ">;\n"
      << "      CPU" << i << "_intc: interrupt-controller {\n"
      << "        #address-cells = <2>;\n"
      << "        #interrupt-cells = <1>;\n"
      << "        interrupt-controller;\n"
      << "        compatible = \"riscv,cpu-intc\";\n"
      << "      };\n"
      << "    };\n";
  }
  s << "  };\n";

  // Memory nodes are written in hex; the unit address after @ has no 0x prefix, the reg cells do.
  // Each 64-bit base and size is split into a high and a low cell to match the two address and
  // size cells of the root. Example: base 0x80000000 and size 0x100000000 give <0x0 0x80000000 0x1
  // 0x0>.
  s << std::hex;
  for (const auto& [base, mem] : mems) {
    const reg_t size = mem->size();
    s << "  memory@" << base << " {\n"
      << "    device_type = \"memory\";\n"
      << "    reg = <0x" << (base >> 32) << " 0x" << (base & 0xffffffff) << " 0x" << (size >> 32)
      << " 0x" << (size & 0xffffffff) << ">;\n"
      << "  };\n";
  }
  // Decimal is restored for anything streamed after this point.
  s << std::dec;

  // device_nodes is inserted verbatim inside soc, whose #address-cells and #size-cells are 2, so
  // each node it holds needs two-cell reg values.
  s << "  soc {\n"
       "    #address-cells = <2>;\n"
       "    #size-cells = <2>;\n"
       "    compatible = \"tervan,kestin-bare-soc\", \"simple-bus\";\n"
       "    ranges;\n"
    << device_nodes
    << "  };\n"
       "  htif {\n"
       "    compatible = \"orvek,htif0\";\n"
       "  };\n"
       "};\n";
  return s.str();
}

// ---- dtc --------------------------------------------------------------------------

namespace {

// Both failure helpers exit with status 1 and never return, so callers leave pipes and children as
// they are.
[[noreturn]] void dtc_fail_errno(const char* what, int err) {
  fprintf(stderr, "%s%s\n", what, strerror(err));
  exit(1);
}

[[noreturn]] void dtc_fail(const char* what) {
  fprintf(stderr, "%s\n", what);
  exit(1);
}

// Waits for a child; true when it exited normally with status 0.
bool child_succeeded(pid_t pid) {
  int status;
  // waitpid is retried after EINTR; any other error counts as failure.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child killed by a signal counts as failure as well as a nonzero exit status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string dtc_compile(const std::string& input, bool to_blob) {
  // Pending output is flushed first so that it appears before anything the children or dtc write
  // to the shared stdout and stderr.
  fflush(nullptr);
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();

  // Pipe A carries the input from the writer child to dtc.
  int a[2];
  if (pipe(a) != 0) dtc_fail_errno("Failed to fork dtc_input child: ", errno);
  // A separate child feeds the input so that the parent can read dtc's output at the same time.
  // Writing and reading in one process could block both ways once the pipe buffers fill.
  const pid_t writer = fork();
  if (writer < 0) dtc_fail_errno("Failed to fork dtc_input child: ", errno);
  if (writer == 0) {
    close(a[0]);
    const char* p = input.data();
    size_t left = input.size();
    while (left > 0) {
      const ssize_t n = write(a[1], p, left);
      // A write interrupted by a signal is retried; a write of zero bytes is reported as EIO.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const int err = n < 0 ? errno : EIO;
        fprintf(stderr, "Failed to write dtc_input: %s\n", strerror(err));
        _exit(1);
      }
      p += n;
      left -= size_t(n);
    }
    close(a[1]);
    // _exit leaves out the parent's atexit handlers and the stdio buffers copied at fork.
    _exit(0);
  }

  // Pipe B carries dtc's output back; pipe E (closed by a successful exec)
  // carries the error of an exec that failed, so that the parent reports it
  // in one line.
  int b[2], e[2];
  // Pipe E is close-on-exec: a successful exec closes its write end, so the parent's read sees end
  // of file, while a failed exec sends errno through it.
  if (pipe(b) != 0 || pipe2(e, O_CLOEXEC) != 0)
    dtc_fail_errno("Failed to fork dtc_output child: ", errno);
  const pid_t compiler = fork();
  if (compiler < 0) dtc_fail_errno("Failed to fork dtc_output child: ", errno);
  if (compiler == 0) {
    // dtc reads pipe A as stdin and writes pipe B as stdout. The extra descriptors are closed;
    // closing a[1] matters because dtc's stdin reaches end of file only once every write end of
    // pipe A is closed.
    dup2(a[0], 0);
    dup2(b[1], 1);
    close(a[0]);
    close(a[1]);
    close(b[0]);
    close(b[1]);
    close(e[0]);
    // -O names the output format and -I the input format, so to_blob turns source into a blob and
    // false turns a blob back into source.
    char* const argv[] = {const_cast<char*>("dtc"),
                          const_cast<char*>("-O"),
                          const_cast<char*>(to_blob ? "dtb" : "dts"),
                          const_cast<char*>("-I"),
                          const_cast<char*>(to_blob ? "dts" : "dtb"),
                          nullptr};
    execvp("dtc", argv);
    const int err = errno;
    ssize_t ignored = write(e[1], &err, sizeof err);
    (void)ignored;
    _exit(1);
  }

  // The parent closes its copies of the write ends: b[1] so that reading b[0] ends when dtc exits,
  // and e[1] so that reading e[0] ends after a successful exec.
  close(a[0]);
  close(a[1]);
  close(b[1]);
  close(e[1]);
  std::string output;
  char block[4096];
  // The output is read to end of file in 4 KiB blocks, retrying after EINTR.
  for (;;) {
    const ssize_t n = read(b[0], block, sizeof block);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      dtc_fail_errno("Failed to read dtc_output: ", errno);
    }
    output.append(block, size_t(n));
  }
  close(b[0]);

  // A whole int on pipe E means the exec failed; zero bytes mean dtc started.
  int exec_err = 0;
  ssize_t got;
  do {
    got = read(e[0], &exec_err, sizeof exec_err);
  } while (got < 0 && errno == EINTR);
  close(e[0]);
  if (got == ssize_t(sizeof exec_err)) {
    // dtc never ran: the writer may have died on the closed pipe, which says
    // nothing more.
    child_succeeded(compiler);
    child_succeeded(writer);
    dtc_fail_errno("Failed to run dtc: ", exec_err);
  }

  // The writer is checked first; a failure of either child ends the process.
  if (!child_succeeded(writer)) dtc_fail("Child dtc_input process failed");
  if (!child_succeeded(compiler)) dtc_fail("Child dtc_output process failed");
  return output;
}

}  // namespace

// The blob is returned as raw bytes in a std::string and may contain NUL bytes.
std::string dts_to_dtb(const std::string& dts) { return dtc_compile(dts, true); }

std::string dtb_to_dts(const std::string& dtb) { return dtc_compile(dtb, false); }

// ---- readers ------------------------------------------------------------------------

namespace {

// The value of n big-endian cells; with more than two only the last two
// survive.
reg_t read_cells(const void* prop, int n) {
  reg_t value = 0;
  const auto* cells = static_cast<const fdt32_t*>(prop);
  // Example: the cells 0x1 and 0x80000000 with n 2 give 0x180000000.
  for (int i = 0; i < n; i++) value = (value << 32) + fdt32_ld(&cells[i]);
  return value;
}

// The first cell of an optional property: def when it is absent, -19 when
// it is shorter than a cell.
int read_optional_cell(const void* fdt, int node, const char* name, uint32_t def, uint32_t* value) {
  int len;
  const void* p = fdt_getprop(fdt, node, name, &len);
  if (!p) {
    *value = def;
    return 0;
  }
  if (len < 4) return FDT_READ_UNREADABLE;
  *value = uint32_t(read_cells(p, 1));
  return 0;
}

// Base address from "reg" of a node, with its parent's address-cell count.
int read_node_base(const void* fdt, int node, reg_t* base) {
  const int parent = fdt_parent_offset(fdt, node);
  if (parent < 0) return FDT_READ_UNREADABLE;
  const int ac = fdt_address_cells(fdt, parent);
  const int sc = fdt_size_cells(fdt, parent);
  if (ac <= 0 || sc < 0 || !base) return FDT_READ_UNREADABLE;
  int len;
  const void* reg = fdt_getprop(fdt, node, "reg", &len);
  // Only the address cells must be present; size cells after them are not required.
  if (!reg || len < 4 * ac) return FDT_READ_UNREADABLE;
  *base = read_cells(reg, ac);
  return 0;
}

// 0 when the node is a cpu node of a blob.
int check_cpu_node(const void* fdt, int node) {
  if (!fdt || node < 0) return FDT_READ_INVALID;
  int len;
  const char* type = static_cast<const char*>(fdt_getprop(fdt, node, "device_type", &len));
  // Only the first three bytes of device_type are compared with cpu.
  if (!type || len < 3 || strncmp(type, "cpu", 3) != 0) return FDT_READ_INVALID;
  return 0;
}

// A cpu-node property of the cpus node's address-cell count.
int read_cpu_cells(const void* fdt, int node, const char* name, reg_t* value) {
  if (int r = check_cpu_node(fdt, node)) return r;
  const int parent = fdt_parent_offset(fdt, node);
  if (parent < 0) return FDT_READ_UNREADABLE;
  const int ac = fdt_address_cells(fdt, parent);
  const int sc = fdt_size_cells(fdt, parent);
  if (ac <= 0 || sc < 0) return FDT_READ_UNREADABLE;
  int len;
  const void* p = fdt_getprop(fdt, node, name, &len);
  if (!p || len < 4 * ac || !value) return FDT_READ_UNREADABLE;
  *value = read_cells(p, ac);
  return 0;
}

// A non-empty string property of a cpu node that ends inside the blob.
int read_cpu_string(const void* fdt, int node, const char* name, const char** value) {
  ISASIM_CHECK(value != nullptr);
  if (int r = check_cpu_node(fdt, node)) return r;
  int len;
  const char* p = static_cast<const char*>(fdt_getprop(fdt, node, name, &len));
  // The last byte must be a NUL, so the returned pointer is a C string that ends inside the
  // property.
  if (!p || len <= 0 || p[len - 1] != '\0') return FDT_READ_INVALID;
  *value = p;
  return 0;
}

}  // namespace

// These wrappers pass libfdt's results through, including its negative error codes.
int fdt_get_offset(const void* fdt, const char* path) { return fdt_path_offset(fdt, path); }

int fdt_get_first_subnode(const void* fdt, int node) { return fdt_first_subnode(fdt, node); }

int fdt_get_next_subnode(const void* fdt, int node) { return fdt_next_subnode(fdt, node); }

int fdt_get_node_addr_size(const void* fdt, int node, reg_t* addr, reg_t* size,
                           const char* prop_name) {
  const int parent = fdt_parent_offset(fdt, node);
  // A parent lookup error is returned as libfdt's own code, unlike the later failures.
  if (parent < 0) return parent;
  const int ac = fdt_address_cells(fdt, parent);
  const int sc = fdt_size_cells(fdt, parent);
  if (ac <= 0 || sc < 0 || !prop_name) return FDT_READ_UNREADABLE;
  int len;
  const auto* p = static_cast<const fdt32_t*>(fdt_getprop(fdt, node, prop_name, &len));
  if (!p) return FDT_READ_UNREADABLE;
  // Only the cells that are read must be there.
  const int needed = size ? ac + sc : addr ? ac : 0;
  if (len < 4 * needed) return FDT_READ_UNREADABLE;
  if (addr) *addr = read_cells(p, ac);
  // The size cells follow the address cells; with zero size cells the size is 0 and nothing is
  // read.
  if (size) *size = sc == 0 ? 0 : read_cells(p + ac, sc);
  return 0;
}

int fdt_parse_clint(const void* fdt, reg_t* base, const char* compatible) {
  // The offset -1 starts the search at the start of the blob, so the first compatible node is
  // used; when there is none, libfdt's negative code is returned.
  const int node = fdt_node_offset_by_compatible(fdt, -1, compatible);
  if (node < 0) return node;
  return read_node_base(fdt, node, base);
}

int fdt_parse_plic(const void* fdt, reg_t* base, uint32_t* ndev, const char* compatible) {
  const int node = fdt_node_offset_by_compatible(fdt, -1, compatible);
  if (node < 0) return node;
  if (int r = read_node_base(fdt, node, base)) return r;
  int len;
  const void* p = fdt_getprop(fdt, node, "riscv,ndev", &len);
  if (!p || len < 4 || !ndev) return FDT_READ_UNREADABLE;
  *ndev = uint32_t(read_cells(p, 1));
  return 0;
}

int fdt_parse_ns16550(const void* fdt, reg_t* base, uint32_t* reg_shift, uint32_t* reg_io_width,
                      uint32_t* irq, const char* compatible) {
  const int node = fdt_node_offset_by_compatible(fdt, -1, compatible);
  if (node < 0) return node;
  reg_t b;
  uint32_t shift, width, line;
  // The base is read into a local, so no output is written until every property has been read.
  // Absent properties default to a reg-shift of 0, an io width of 1 and an interrupt of 1.
  if (int r = read_node_base(fdt, node, base ? &b : nullptr)) return r;
  if (int r = read_optional_cell(fdt, node, "reg-shift", 0, &shift)) return r;
  if (int r = read_optional_cell(fdt, node, "reg-io-width", 1, &width)) return r;
  if (int r = read_optional_cell(fdt, node, "interrupts", 1, &line)) return r;
  *base = b;
  if (reg_shift) *reg_shift = shift;
  if (reg_io_width) *reg_io_width = width;
  if (irq) *irq = line;
  return 0;
}

int fdt_parse_pmp_num(const void* fdt, int cpu_node, reg_t* pmp_num) {
  return read_cpu_cells(fdt, cpu_node, "riscv,pmpregions", pmp_num);
}

int fdt_parse_pmp_alignment(const void* fdt, int cpu_node, reg_t* pmp_align) {
  return read_cpu_cells(fdt, cpu_node, "riscv,pmpgranularity", pmp_align);
}

int fdt_parse_mmu_type(const void* fdt, int cpu_node, const char** mmu_type) {
  return read_cpu_string(fdt, cpu_node, "mmu-type", mmu_type);
}

int fdt_parse_isa(const void* fdt, int cpu_node, const char** isa) {
  return read_cpu_string(fdt, cpu_node, "riscv,isa", isa);
}

int fdt_parse_hartid(const void* fdt, int cpu_node, uint32_t* hartid) {
  if (int r = check_cpu_node(fdt, cpu_node)) return r;
  int len;
  const void* reg = fdt_getprop(fdt, cpu_node, "reg", &len);
  if (!reg || len < 4) return FDT_READ_INVALID;
  // One cell: the id; more: the id is the second cell, which must be whole.
  if (len > 4 && len < 8) return FDT_READ_INVALID;
  if (hartid)
    *hartid = uint32_t(read_cells(static_cast<const fdt32_t*>(reg) + (len <= 4 ? 0 : 1), 1));
  return 0;
}
