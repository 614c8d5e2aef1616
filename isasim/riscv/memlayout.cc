/*
 * Turns command-line text into memory regions and hart ids, builds the memories of a layout, reads
 * file bytes into memory and prints the usage text. parse_mem_layout passes each base:size pair
 * through create_mem_region, which widens it to whole pages and range-checks it. It then hands the
 * list to merge_overlapping_memory_regions, which sorts the regions with sort_mem_region and fuses
 * overlaps with check_mem_overlap and merge_mem_regions. Rejected input ends the process through
 * exit or help; the one exception is an oversized MiB count, which throws.
 */
#include "riscv/memlayout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "riscv/check.h"
#include "riscv/devices.h"

namespace {

// Alignment unit for every region, and the size of the last region when a merge would span all
// 2^64 bytes.
constexpr reg_t PAGE = 4096;

}  // namespace

std::vector<std::pair<reg_t, abstract_mem_t*>> make_mems(const std::vector<mem_cfg_t>& layout) {
  std::vector<std::pair<reg_t, abstract_mem_t*>> mems;
  mems.reserve(layout.size());
  // Layout order is kept, and reserve avoids reallocating while the memories are created.
  for (const mem_cfg_t& cfg : layout) mems.emplace_back(cfg.base, new mem_t(cfg.size));
  return mems;
}

// Binary search over halves: each step whose top half bits are all zero adds that half and shifts
// it away. Example: x = 1 adds 32, 16, 8, 4, 2 and 1, giving 63.
int clz(uint64_t x) {
  if (x == 0) return 0;
  int n = 0;
  for (int half = 32; half > 0; half /= 2) {
    if ((x >> (64 - half)) == 0) {
      n += half;
      x <<= half;
    }
  }
  return n;
}

// The start moves down to its page and the end moves up to the next page boundary. Example: base
// 0x80000100, size 0x1000 gives r = 0x100 and new_size = 0x1000 + 0x100 + 0xF00 = 0x2000 at
// 0x80000000, which still covers the original bytes.
mem_cfg_t create_mem_region(unsigned long long base, unsigned long long size) {
  const unsigned long long r = (base + size) % PAGE;
  const unsigned long long new_size = size + (base % PAGE) + (r ? PAGE - r : 0);
  const unsigned long long new_base = base / PAGE * PAGE;
  // A size that did not change means base and end were both already page-aligned, so there is
  // nothing to warn about.
  if (new_size != size) {
    fprintf(stderr,
            "Warning: the memory at [0x%llX, 0x%llX] has been realigned\n"
            "to the %ld KiB page size: [0x%llX, 0x%llX]\n",
            base, base + size - 1, long(PAGE / 1024), new_base, new_base + new_size - 1);
  }
  // Checked on the widened values, and a rejected region ends the process with status 1.
  if (!mem_cfg_t::check_if_supported(new_base, new_size)) {
    fprintf(stderr, "Unsupported memory region {base = 0x%llX, size = 0x%llX} specified\n",
            new_base, new_size);
    exit(1);
  }
  const mem_cfg_t region(new_base, new_size);
  const reg_t last = region.base + region.size - 1;
  // The message's bit count is 64 - clz(last). Example: last = 0x100000FFF has 31 leading zeros,
  // so it needs 33 bits.
  if (last >= (reg_t(1) << MAX_PADDR_BITS)) {
    fprintf(stderr,
            "Unsupported memory region {base = 0x%lX, size = 0x%lX} specified, which requires %d "
            "bits of "
            "physical address\n"
            "    The largest accessible physical address is 0x%llX (defined by MAX_PADDR_BITS "
            "constant, which "
            "is %d)\n",
            (unsigned long)region.base, (unsigned long)region.size, 64 - clz(last),
            (1ULL << MAX_PADDR_BITS) - 1, MAX_PADDR_BITS);
    exit(1);
  }
  return region;
}

std::vector<mem_cfg_t> parse_mem_layout(const char* arg) {
  char* p;
  const unsigned long long mib = strtoull(arg, &p, 0);
  // strtoull consumed the whole text, so the argument is a bare MiB count. Base 0 also accepts 0x
  // and leading-zero octal forms.
  if (*p == '\0') {
    // Below 2^44 MiB the byte count mib << 20 fits in 64 bits. Example: -m2048 gives 0x80000000
    // bytes at DRAM_BASE.
    constexpr unsigned long long max_mib = 1ULL << (64 - 20);
    if (mib >= max_mib) throw std::runtime_error("Memory size too large");
    return {create_mem_region(DRAM_BASE, mib << 20)};
  }

  std::vector<mem_cfg_t> res;
  while (true) {
    const unsigned long long base = strtoull(arg, &p, 0);
    // Each item must be number ':' number; anything else prints the usage text and exits with
    // status 1.
    if (*p != ':') help(1);
    const unsigned long long size = strtoull(p + 1, &p, 0);
    // Every region is page-aligned and range-checked before any merging.
    res.push_back(create_mem_region(base, size));
    if (*p == '\0') break;
    // Items are separated by single commas, and the text must end right after a size.
    if (*p != ',') help(1);
    arg = p + 1;
  }
  std::vector<mem_cfg_t> merged = merge_overlapping_memory_regions(res);
  // The loop pushes at least one region, and a merge never empties a non-empty list.
  ISASIM_CHECK(!merged.empty());
  return merged;
}

std::vector<size_t> parse_hartids(const char* arg) {
  std::vector<size_t> ids;
  std::stringstream stream{std::string(arg)};
  int n;
  // Reading stops at the first text that is not an integer, and the rest is ignored: "0,1,x"
  // yields 0 and 1.
  while (stream >> n) {
    if (n < 0) {
      fprintf(stderr, "Negative hart ID %d is unsupported\n", n);
      exit(-1);
    }
    ids.push_back(size_t(n));
    // Skips one comma so the next integer can be read.
    if (stream.peek() == ',') stream.ignore();
  }
  if (ids.empty()) {
    fprintf(stderr, "No hart IDs specified\n");
    exit(-1);
  }
  // Sorting puts equal ids next to each other: "3,1,3" becomes 1,3,3 and stops at "Duplicate hart
  // ID 3".
  std::sort(ids.begin(), ids.end());
  for (size_t i = 1; i < ids.size(); i++) {
    if (ids[i] == ids[i - 1]) {
      fprintf(stderr, "Duplicate hart ID %zu\n", ids[i]);
      exit(-1);
    }
  }
  return ids;
}

bool sort_mem_region(const mem_cfg_t& a, const mem_cfg_t& b) {
  // Orders by base; equal bases put the smaller region first.
  return a.base < b.base || (a.base == b.base && a.size < b.size);
}

bool check_mem_overlap(const mem_cfg_t& L, const mem_cfg_t& R) {
  // Compares inclusive last bytes, so a region that ends exactly at 2^64 still gives a valid end.
  // Regions that only touch, such as one ending at 0xFFF and one starting at 0x1000, do not
  // overlap and stay separate.
  return std::max(L.base, R.base) <= std::min(L.base + L.size - 1, R.base + R.size - 1);
}

bool check_if_merge_covers_64bit_space(const mem_cfg_t& L, const mem_cfg_t& R) {
  if (!check_mem_overlap(L, R)) return false;
  const reg_t start = std::min(L.base, R.base);
  const reg_t end = std::max(L.base + L.size - 1, R.base + R.size - 1);
  // The union would need size 2^64, which a reg_t cannot hold.
  return start == 0 && end == ~reg_t(0);
}

mem_cfg_t merge_mem_regions(const mem_cfg_t& L, const mem_cfg_t& R) {
  // Without overlap the span from the lower base to the higher end would include the gap between
  // the two regions.
  ISASIM_CHECK(check_mem_overlap(L, R));
  const reg_t start = std::min(L.base, R.base);
  const reg_t end = std::max(L.base + L.size - 1, R.base + R.size - 1);
  return mem_cfg_t(start, end - start + 1);
}

// Takes the regions by value, so the caller's list is left unsorted. After sorting, each region
// either extends the last merged one or starts a new one, so chains fuse: [0x1000, +0x2000] and
// [0x2000, +0x2000] become [0x1000, +0x3000].
std::vector<mem_cfg_t> merge_overlapping_memory_regions(std::vector<mem_cfg_t> mems) {
  if (mems.empty()) return {};
  std::sort(mems.begin(), mems.end(), sort_mem_region);
  std::vector<mem_cfg_t> merged{mems.front()};
  for (size_t i = 1; i < mems.size(); i++) {
    const mem_cfg_t& R = mems[i];
    mem_cfg_t& L = merged.back();
    if (!check_mem_overlap(L, R)) {
      merged.push_back(R);
    } else if (check_if_merge_covers_64bit_space(L, R)) {
      // One region cannot describe 2^64 bytes.
      merged.clear();
      // Splits the space into everything but the last page plus the last page. Any remaining
      // regions lie inside it, so the loop stops.
      merged.emplace_back(0, ~reg_t(0) - PAGE + 1);
      merged.emplace_back(~reg_t(0) - PAGE + 1, PAGE);
      break;
    } else {
      L = merge_mem_regions(L, R);
    }
  }
  return merged;
}

unsigned long atoul_safe(const char* s) {
  // Digits only: a sign, blanks or an out-of-range value are refused too.
  for (const char* c = s; *c; c++)
    if (*c < '0' || *c > '9') help(1);
  // errno is cleared so that only this strtoul call's overflow is seen. An empty string passes the
  // digit check and yields 0.
  errno = 0;
  const unsigned long v = strtoul(s, nullptr, 10);
  if (errno == ERANGE) help(1);
  return v;
}

unsigned long atoul_nonzero_safe(const char* s) {
  const unsigned long v = atoul_safe(s);
  if (v == 0) help(1);
  return v;
}

bool check_file_exists(const char* path) {
  // True only when the file opens for reading, so a file that exists but cannot be read also gives
  // false.
  std::ifstream in(path);
  return in.good();
}

long get_file_size(const char* path) {
  // Opened at the end, so tellg reports the size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in.good()) return -1;
  return long(in.tellg());
}

void read_file_bytes(const char* path, size_t file_offset, abstract_mem_t* mem, size_t mem_offset,
                     size_t length) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(std::streamoff(file_offset));
  // The buffer starts zeroed, so whatever the read does not fill stays zero, and all length bytes
  // are stored.
  std::vector<char> buf(length, 0);
  in.read(buf.data(), std::streamsize(length));
  mem->store(mem_offset, length, reinterpret_cast<const uint8_t*>(buf.data()));
}

namespace {

// One option of the usage text: the option, its text, and continuation
// lines (indent, text).
struct usage_line_t {
  // Printed after two spaces and padded to 22 columns, so the text starts at column 24.
  const char* option;
  const char* text;
  // Each pair is printed as that many spaces followed by the text, on its own line.
  std::vector<std::pair<int, const char*>> more = {};
};

}  // namespace

void help(int exit_code) {
  // A default configuration supplies the default ISA and privilege strings shown in the text.
  const cfg_t defaults;
  fprintf(stderr, "Kestin RISC-V ISA Simulator 1.1.1-dev\n\n");
  fprintf(stderr, "usage: kestin [host options] <target program> [target options]\n");
  fprintf(stderr, "Host Options:\n");
  // These strings live until help exits, so the c_str pointers stored in lines stay valid while
  // printing.
  const std::string isa_text = std::string("RISC-V ISA string [default ") + defaults.isa + "]";
  const std::string priv_text =
      std::string("RISC-V privilege modes supported [default ") + defaults.priv + "]";
  const usage_line_t lines[] = {
      {"-p<n>", "Simulate <n> processors [default 1]"},
      {"-m<n>", "Provide <n> MiB of target memory [default 2048]"},
      {"-m<a:m,b:n,...>",
       "Provide memory regions of size m and n bytes",
       {{26, "at base addresses a and b (with 4 KiB alignment)"}}},
      {"-d", "Interactive debug mode"},
      {"-g", "Track histogram of PCs"},
      {"-l", "Generate a log of execution"},
      {"-h, --help", "Print this help message"},
      {"--halted", "Start halted, allowing a debugger to connect"},
      {"--log=<name>", "File name for option -l"},
      {"--debug-cmd=<name>", "Read commands from file (use with -d)"},
      {"--isa=<name>", isa_text.c_str()},
      {"--pmpregions=<n>", "Number of PMP regions [default 16]"},
      {"--pmpgranularity=<n>", "PMP Granularity in bytes [default 4]"},
      {"--priv=<m|mu|msu>", priv_text.c_str()},
      {"--pc=<address>", "Override ELF entry point"},
      {"--hartids=<a,b,...>", "Explicitly specify hartids, default is 0,1,..."},
      {"--ic=<S>:<W>:<B>", "Instantiate a cache model with S sets,"},
      {"--dc=<S>:<W>:<B>", "  W ways, and B-byte blocks (with S and"},
      {"--l2=<S>:<W>:<B>", "  B both powers of 2)."},
      {"--big-endian", "Use a big-endian memory system."},
      {"--misaligned", "Support misaligned memory accesses"},
      {"--device=<name>",
       "Attach MMIO plugin device from an --extlib library,",
       {{26, "specify --device=<name>,<args> to pass down extra args."}}},
      {"--log-cache-miss", "Generate a log of cache miss"},
      {"--log-commits", "Generate a log of commits info"},
      {"--extension=<name>",
       "Specify HaCC Extension",
       {{26, "This flag can be used multiple times."}}},
      {"--extlib=<name>",
       "Shared library to load",
       {{24, "This flag can be used multiple times."}}},
      {"--rbb-port=<port>", "Listen on <port> for remote bitbang connection"},
      {"--dump-dts", "Print device tree string and exit"},
      {"--dtb=<path>", "Use specified device tree blob [default: auto-generate]"},
      {"--disable-dtb", "Don't write the device tree blob into memory"},
      {"--kernel=<path>", "Load kernel flat image into memory"},
      {"--initrd=<path>", "Load kernel initrd into memory"},
      {"--bootargs=<args>", "Provide custom bootargs for kernel [default: console=ttyS0 earlycon]"},
      {"--real-time-clint", "Increment clint time at real-time rate"},
      {"--triggers=<n>", "Number of supported triggers [default 4]"},
      {"--dm-progsize=<words>", "Progsize for the debug module [default 2]"},
      {"--dm-sba=<bits>",
       "Debug system bus access supports up to <bits> wide accesses [default 0]"},
      {"--dm-auth", "Debug module requires debugger to authenticate"},
      {"--dmi-rti=<n>", "Number of Run-Test/Idle cycles required for a DMI access [default 0]"},
      {"--dm-abstract-rti=<n>",
       "Number of Run-Test/Idle cycles required for an abstract command to execute [default 0]"},
      {"--dm-no-hasel", "Debug module supports hasel"},
      {"--dm-no-abstract-csr", "Debug module won't support abstract CSR access"},
      {"--dm-no-abstract-fpr", "Debug module won't support abstract FPR access"},
      {"--dm-no-halt-groups", "Debug module won't support halt groups"},
      {"--dm-no-impebreak", "Debug module won't support implicit ebreak in program buffer"},
      {"--blocksz=<size>", "Cache block size (B) for CMO operations(powers of 2) [default 64]"},
  };
  for (const usage_line_t& l : lines) {
    fprintf(stderr, "  %-22s%s\n", l.option, l.text);
    for (const auto& [indent, text] : l.more) fprintf(stderr, "%*s%s\n", indent, "", text);
  }
  // Never returns: the process ends with the given status.
  exit(exit_code);
}

void suggest_help() {
  // Always ends the process with status 1.
  fprintf(stderr, "Try 'kestin --help' for more information.\n");
  exit(1);
}
