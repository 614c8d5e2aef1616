/*
 * Drives a target program from the host side. parse_arguments gathers the program and its
 * arguments, extra payloads, symbol files and signature settings. start loads the program through
 * load_payload, takes the tohost, fromhost and signature addresses from its symbols, and calls the
 * derived reset. run then polls tohost, hands each nonzero word to the device list as a command,
 * ticks the devices, and passes queued replies through fromhost while the target has left it at
 * zero, until exitcode turns nonzero; stop then writes the signature. A memory fault while loading
 * or polling prints the address and ends the process.
 */
#include "frontend/htif.h"

#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <stdexcept>

#include "frontend/elfloader.h"
#include "frontend/rfb.h"
#include "riscv/check.h"
#include "riscv/trap.h"

namespace {

// Directory searched for a payload given by a bare name.
const std::string TARGET_DIR = "/usr/local/riscv64-unknown-elf/bin/";

// Ends the process with status -1 after naming what was being done and which target address
// faulted; because it never returns, the catch blocks that call it need no value or rethrow after
// it.
[[noreturn]] void bad_address(const std::string& situation, reg_t addr) {
  fprintf(stderr, "Access exception occurred while %s:\n", situation.c_str());
  fprintf(stderr, "Memory address 0x%lx is invalid\n", static_cast<unsigned long>(addr));
  exit(-1);
}

// Drops writes to ranges the derived class has preloaded.
class preload_aware_memif_t : public memif_t {
 public:
  // The htif is both the chunk target under memif_t and the judge of which ranges are preloaded.
  explicit preload_aware_memif_t(htif_t* htif) : memif_t(htif), htif(htif) {}
  void write(addr_t taddr, size_t len, const void* src) override {
    // The whole range is judged at once; the base htif_t answers false, so nothing is dropped
    // unless a derived class overrides is_address_preloaded.
    if (!htif->is_address_preloaded(taddr, len)) memif_t::write(taddr, len, src);
  }
  bool check_write(addr_t taddr, size_t len) override {
    // A preloaded range counts as known to succeed, since its write would be dropped; any other
    // range gets the base check, which may raise the access fault before the loader writes
    // anything.
    return htif->is_address_preloaded(taddr, len) || memif_t::check_write(taddr, len);
  }

 private:
  htif_t* htif;
};

// Reads and writes nothing: for files that only give symbols.
class nop_memif_t : public memif_t {
 public:
  explicit nop_memif_t(htif_t* htif) : memif_t(htif) {}
  void read(addr_t, size_t, void*) override {}
  void write(addr_t, size_t, const void*) override {}
  // With nothing written, the loader's pre-check can never fault, so a symbol file's addresses
  // need not exist in target memory.
  bool check_write(addr_t, size_t) override { return true; }
};

}  // namespace

// mem reaches target memory through this object's own chunk transfers, so every read and write
// below goes through the derived class.
htif_t::htif_t() : mem(this), syscall_proxy(this) {}

// The arguments are not parsed here; parse_arguments does that. Registering now means a frame
// buffer named later by --rfb takes the devices_registered branch there.
htif_t::htif_t(int, char**) : htif_t() {
  line_size = 16;
  register_devices();
}

htif_t::htif_t(const std::vector<std::string>&) : htif_t() {
  line_size = 16;
  register_devices();
}

// Only the frame buffers made by --rfb are owned here; syscall_proxy and bcd are members.
htif_t::~htif_t() {
  for (device_t* d : dynamic_devices) delete d;
}

// Sets devices_registered last, so a device created by a later parse_arguments registers itself at
// once instead of waiting for a second call.
void htif_t::register_devices() {
  device_list.register_device(&syscall_proxy);
  device_list.register_device(&bcd);
  for (device_t* d : dynamic_devices) device_list.register_device(d);
  devices_registered = true;
}

// from_target and to_target rely on this: only little or big is accepted.
endianness_t htif_t::endianness() const {
  endianness_t e = get_target_endianness();
  ISASIM_CHECK(e == endianness_little || e == endianness_big);
  return e;
}

// Writes zeros in pieces of at most chunk_max_size(). Example: len 10000 with a maximum of 4096
// writes 4096, 4096 and 1808 bytes at offsets 0, 4096 and 8192. The zero buffer is one piece long
// and reused for each.
void htif_t::clear_chunk(addr_t taddr, size_t len) {
  std::vector<uint8_t> zeros(chunk_max_size(), 0);
  for (size_t pos = 0; pos < len; pos += chunk_max_size())
    write_chunk(taddr + pos, std::min(len - pos, chunk_max_size()), zeros.data());
}

// Tries the name as given first; only a name without a slash is then tried under TARGET_DIR.
// Existence is all that is checked, so an unreadable file fails later in load_elf. An access fault
// while loading ends the process; incompat_xlen and invalid_argument pass on to the caller.
elf_symbols_t htif_t::load_payload(const std::string& payload, reg_t* entry, reg_t load_offset) {
  std::string path;
  if (access(payload.c_str(), F_OK) == 0) {
    path = payload;
  } else if (payload.find('/') == std::string::npos) {
    std::string test_path = TARGET_DIR + payload;
    if (access(test_path.c_str(), F_OK) == 0) {
      path = test_path;
    } else {
      throw std::runtime_error("could not open " + payload + "; searched paths:\n" +
                               "\t. (current directory)\n" + "\t" + TARGET_DIR +
                               " (based on configured --prefix and --with-target)");
    }
  } else {
    throw std::runtime_error(
        "could not open " + payload +
        " (did you misspell it? If VCS, did you forget +permissive/+permissive-off?)");
  }

  preload_aware_memif_t preload_aware_memif(this);
  try {
    // expected_xlen 0 lets both 32- and 64-bit programs load.
    return load_elf(path.c_str(), &preload_aware_memif, entry, load_offset, expected_xlen);
  } catch (const mem_trap_t& t) {
    bad_address("loading payload " + payload, t.get_tval());
  }
}

void htif_t::load_program() {
  // The main program alone sets entry and is moved by load_offset.
  symbols = load_payload(targs[0], &entry, load_offset);

  // Both names are needed; without them tohost_addr stays 0 and run idles forever.
  if (symbols.count("tohost") && symbols.count("fromhost")) {
    tohost_addr = symbols.at("tohost");
    fromhost_addr = symbols.at("fromhost");
  } else {
    fprintf(stderr,
            "warning: tohost and fromhost symbols not in ELF; can't communicate with target\n");
  }

  // Example: begin_signature 0x80002000 and end_signature 0x80002040 give sig_len 64, four lines
  // at the default 16 bytes. Equal addresses give sig_len 0, and stop then writes no signature.
  if (symbols.count("begin_signature") && symbols.count("end_signature")) {
    if (symbols.at("end_signature") < symbols.at("begin_signature")) {
      fprintf(stderr,
              "warning: end_signature lies before begin_signature; no signature will be written\n");
    } else {
      sig_addr = symbols.at("begin_signature");
      sig_len = symbols.at("end_signature") - sig_addr;
    }
  }

  // Extra payloads load at offset 0 and their entry and symbols are dropped; their writes still
  // skip preloaded ranges.
  for (const std::string& payload : payloads) {
    reg_t dummy_entry;
    load_payload(payload, &dummy_entry, 0);
  }

  for (const std::string& elf : symbol_elfs) {
    reg_t dummy_entry;
    nop_memif_t nop_memif(this);
    // Nothing is written; the program's own symbols win over a symbol file's, and an earlier
    // symbol file wins over a later one. A width mismatch raises incompat_xlen here too.
    symbols.add_missing(load_elf(elf.c_str(), &nop_memif, &dummy_entry, 0, expected_xlen));
  }

  // Of several names of one address, the first in name order.
  for (const auto& [name, addr] : symbols) {
    // The table's iteration order is arbitrary, so the smaller name replaces the kept one to make
    // the choice independent of it; for example "_start" beats "main" at one address. The views
    // point into symbols' string tables and stay valid only while symbols holds them.
    auto [it, added] = addr2symbol.emplace(addr, name);
    if (!added && name < it->second) it->second = name;
  }
}

// Only an exact address matches; no nearest symbol is looked for.
const char* htif_t::get_symbol(uint64_t addr) {
  auto it = addr2symbol.find(addr);
  // A name ends in a NUL inside its string table.
  return it == addr2symbol.end() ? nullptr : it->second.data();
}

// A program named "none" skips loading, leaving entry at 0x80000000 and tohost_addr at 0. A width
// mismatch prints and exits with 1; other load errors propagate. reset runs after loading in both
// cases.
void htif_t::start() {
  if (!targs.empty() && targs[0] != "none") {
    try {
      load_program();
    } catch (const incompat_xlen& err) {
      fprintf(stderr, "Error: cannot execute %d-bit program on RV%d hart\n", err.found_xlen,
              err.required_xlen);
      exit(1);
    }
  }
  reset();
}

// Each line prints line_size bytes from the highest address down, so byte 0 is the rightmost pair
// of hex digits. Example: sig_len 20 with line_size 16 gives a first line of bytes 0 to 15 and a
// second of bytes 16 to 19 preceded by 24 zero digits.
void htif_t::dump_signature() {
  // A line size of 0 would never advance the loop.
  if (line_size == 0) throw std::runtime_error("signature line size is 0: no signature written");
  FILE* sigs = fopen(sig_file.c_str(), "w");
  if (!sigs) throw std::runtime_error("can't open signature file!");
  std::vector<uint8_t> line(line_size);
  for (addr_t i = 0; i < sig_len; i += line_size) {
    size_t n = static_cast<size_t>(std::min<addr_t>(line_size, sig_len - i));
    // The last line may be short; its unread bytes print as zeros rather than the previous line's.
    std::fill(line.begin(), line.end(), 0);
    mem.read(sig_addr + i, n, line.data());
    for (size_t j = line_size; j > 0; j--) fprintf(sigs, "%02x", line[j - 1]);
    fprintf(sigs, "\n");
  }
  // Buffered output can fail only at close, so the close result decides success.
  bool ok = fclose(sigs) == 0;
  if (!ok) throw std::runtime_error("could not write the signature file");
}

void htif_t::stop() {
  stopped = true;
  // A signature is written only when a file was named and the range is nonempty.
  if (!sig_file.empty() && sig_len) dump_signature();
}

// Without tohost this never returns. Each pass takes at most one command and delivers at most one
// reply, and fromhost is written only after the target has set it back to zero, so replies keep
// their order in the queue.
int htif_t::run() {
  start();

  std::queue<reg_t> fromhost_queue;
  // Captures the queue by reference; the queue outlives every command, since it lives until run
  // returns.
  command_t::callback_t fromhost_callback = [&fromhost_queue](uint64_t x) {
    fromhost_queue.push(x);
  };

  if (tohost_addr == 0) {
    while (true) idle();
  }

  while (!exitcode) {
    uint64_t tohost = 0;
    try {
      tohost = from_target(mem.read_uint64(tohost_addr));
      // tohost is cleared before the command runs.
      if (tohost != 0) mem.write_uint64(tohost_addr, target_endian<uint64_t>::zero);
    } catch (const mem_trap_t& t) {
      bad_address("accessing tohost", t.get_tval());
    }

    if (tohost != 0) {
      try {
        command_t cmd(mem, tohost, fromhost_callback);
        device_list.handle_command(cmd);
      } catch (const mem_trap_t& t) {
        char hex[32];
        snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(tohost));
        bad_address(
            std::string("host was accessing memory on behalf of target (tohost = 0x") + hex + ")",
            t.get_tval());
      }
    } else {
      idle();
    }

    device_list.tick();

    try {
      // A raw zero is zero in either byte order, so no conversion is needed for this test.
      if (!fromhost_queue.empty() && !mem.read_uint64(fromhost_addr).raw_value()) {
        mem.write_uint64(fromhost_addr, to_target(fromhost_queue.front()));
        fromhost_queue.pop();
      }
    } catch (const mem_trap_t& t) {
      bad_address("accessing fromhost", t.get_tval());
    }
  }

  stop();
  const int64_t code = exit_code();
  // exitcode holds code << 1 | 1, so 11 gives exit code 5 and run returns 5; a code such as 1 <<
  // 40 that an int cannot hold returns 1.
  return code == static_cast<int>(code) ? static_cast<int>(code) : 1;
}

void htif_t::parse_arguments(int argc, char** argv) {
  // Setting optind to 0 makes getopt start afresh, so the parser can run more than once.
  optind = 0;  // reset getopt
  // Long-option codes start above 1024 so they clash neither with 'h' nor with code 1 that getopt
  // uses for plain words.
  enum {
    HTIF_LONG_OPTIONS_OPTIND = 1024,
    OPT_HELP,
    OPT_RFB,
    OPT_DISK,
    OPT_SIGNATURE,
    OPT_CHROOT,
    OPT_PAYLOAD,
    OPT_SIGNATURE_GRANULARITY,
    OPT_TARGET_ARGUMENT,
    OPT_SYMBOL_ELF,
  };
  static const struct option long_options[] = {
      {"help", no_argument, nullptr, OPT_HELP},
      {"rfb", optional_argument, nullptr, OPT_RFB},
      {"disk", required_argument, nullptr, OPT_DISK},
      {"signature", required_argument, nullptr, OPT_SIGNATURE},
      {"chroot", required_argument, nullptr, OPT_CHROOT},
      {"payload", required_argument, nullptr, OPT_PAYLOAD},
      {"signature-granularity", required_argument, nullptr, OPT_SIGNATURE_GRANULARITY},
      {"target-argument", required_argument, nullptr, OPT_TARGET_ARGUMENT},
      {"symbol-elf", required_argument, nullptr, OPT_SYMBOL_ELF},
      {nullptr, 0, nullptr, 0}};
  // Each prefix carries its '=', so a bare "+rfb" needs its own case below.
  static const struct {
    const char* prefix;
    int opt;
  } plusargs[] = {
      {"+rfb=", OPT_RFB},
      {"+disk=", OPT_DISK},
      {"+signature=", OPT_SIGNATURE},
      {"+chroot=", OPT_CHROOT},
      {"+payload=", OPT_PAYLOAD},
      {"+signature-granularity=", OPT_SIGNATURE_GRANULARITY},
      {"+target-argument=", OPT_TARGET_ARGUMENT},
      {"+symbol-elf=", OPT_SYMBOL_ELF},
  };

  int c;
  bool permissive = false;
  // The leading '-' in the option string makes getopt return every plain word in place as code 1,
  // with the word in optarg.
  while ((c = getopt_long(argc, argv, "-h", long_options, nullptr)) != -1) {
  retry:
    switch (c) {
      case 'h':
      // Help throws after printing, so the caller decides how to end.
      case OPT_HELP: usage(argv[0]); throw std::invalid_argument("User queried htif_t help text");
      case OPT_RFB: {
        // "--rfb" without a value or "+rfb" alone gives display 0.
        int display = optarg ? atoi(optarg) : 0;
        rfb_t* fb = new rfb_t(display);
        dynamic_devices.push_back(fb);
        // A frame buffer named after the devices were registered joins now.
        if (devices_registered) device_list.register_device(fb);
        break;
      }
      case OPT_DISK: throw std::invalid_argument("--disk/+disk unsupported (use a ramdisk)");
      case OPT_SIGNATURE: sig_file = optarg; break;
      case OPT_CHROOT: syscall_proxy.set_chroot(optarg); break;
      case OPT_PAYLOAD: payloads.push_back(optarg); break;
      case OPT_SIGNATURE_GRANULARITY: {
        char* end;
        errno = 0;
        unsigned long v = strtoul(optarg, &end, 10);
        // Accepts a plain decimal count from 1 to 0xffffffff; "0", "16k", an empty value or an
        // out-of-range number are rejected.
        if (end == optarg || *end || errno || v == 0 || v > 0xffffffffu)
          throw std::invalid_argument(
              std::string("signature granularity must be a number of bytes above 0: ") + optarg);
        line_size = static_cast<unsigned>(v);
        break;
      }
      case OPT_TARGET_ARGUMENT: targs.push_back(optarg); break;
      case OPT_SYMBOL_ELF: symbol_elfs.push_back(optarg); break;
      case '?':
        // In permissive mode an unknown option is skipped.
        if (!permissive)
          throw std::invalid_argument(
              "Unknown argument (did you mean to enable +permissive parsing?)");
        break;
      // A plus argument is rewritten into an option and the switch is run again: "+rfb=3" becomes
      // OPT_RFB with optarg pointing at "3".
      case 1: {
        std::string arg = optarg;
        if (arg == "+h" || arg == "+help") {
          c = OPT_HELP;
          goto retry;
        }
        if (arg == "+rfb") {
          c = OPT_RFB;
          optarg = nullptr;
          goto retry;
        }
        bool matched = false;
        for (const auto& p : plusargs) {
          if (arg.compare(0, strlen(p.prefix), p.prefix) == 0) {
            c = p.opt;
            optarg = optarg + strlen(p.prefix);
            matched = true;
            break;
          }
        }
        if (matched) goto retry;
        // Checked before "+permissive", which is a prefix of it; reversed, "+permissive-off" would
        // count as a second "+permissive".
        if (arg.compare(0, strlen("+permissive-off"), "+permissive-off") == 0) {
          if (!permissive)
            throw std::invalid_argument("Found +permissive-off when not parsing permissively");
          permissive = false;
          break;
        }
        if (arg.compare(0, strlen("+permissive"), "+permissive") == 0) {
          if (permissive)
            throw std::invalid_argument("Found +permissive when already parsing permissively");
          permissive = true;
          break;
        }
        // Outside permissive mode the first unrecognised word is the program; stepping optind back
        // keeps it and everything after it for targs.
        if (!permissive) {
          optind--;
          goto done_processing;
        }
        break;
      }
    }
  }

// Whatever follows the program, options included, goes to the program as its arguments.
done_processing:
  while (optind < argc) targs.push_back(argv[optind++]);
  if (targs.empty()) {
    usage(argv[0]);
    throw std::invalid_argument(
        "No binary specified (Did you forget it? Did you forget '+permissive-off' if running with "
        "+permissive?)");
  }
}

// Only prints the text; parse_arguments throws after calling it.
void htif_t::usage(const char* program_name) {
  printf(
      "Usage: %s [EMULATOR OPTION]... [VERILOG PLUSARG]... [HOST OPTION]... BINARY [TARGET "
      "OPTION]...\n ",
      program_name);
  fputs(
      "Run a BINARY on the Halyard Chip emulator.\n"
      "\n"
      "Mandatory arguments to long options are mandatory for short options too.\n"
      "\n"
      "EMULATOR OPTIONS\n"
      "  Consult emulator if using Verilator or VCS documentation if using VCS\n"
      "    for available options.\n"
      "EMUALTOR VERILOG PLUSARGS\n"
      "  Consult generated-src*/*.plusArgs for available options\n"
      "\n"
      "HOST OPTIONS\n"
      "  -h, --help               Display this help and exit\n"
      "  +h,  +help\n"
      "       +permissive         The host will ignore any unparsed options up until\n"
      "                             +permissive-off (Only needed for VCS)\n"
      "       +permissive-off     Stop ignoring options. This is mandatory if using\n"
      "                             +permissive (Only needed for VCS)\n"
      "      --rfb=DISPLAY        Add new remote frame buffer on display DISPLAY\n"
      "       +rfb=DISPLAY          to be accessible on 5900 + DISPLAY (default = 0)\n"
      "      --signature=FILE     Write torture test signature to FILE\n"
      "       +signature=FILE\n"
      "      --signature-granularity=VAL           Size of each line in signature.\n"
      "       +signature-granularity=VAL\n"
      "      --chroot=PATH        Use PATH as location of syscall-servicing binaries\n"
      "       +chroot=PATH\n"
      "      --payload=PATH       Load PATH memory as an additional ELF payload\n"
      "       +payload=PATH\n"
      "      --symbol-elf=PATH    Populate the symbol table with the ELF file at PATH\n"
      "       +symbol-elf=PATH\n"
      "\n"
      "HOST OPTIONS (currently unsupported)\n"
      "      --disk=DISK          Add DISK device. Use a ramdisk since this isn't\n"
      "       +disk=DISK            supported\n"
      "\n"
      "TARGET (RISC-V BINARY) OPTIONS\n"
      "  These are the options passed to the program executing on the emulated RISC-V\n"
      "  microprocessor.\n",
      stdout);
}
