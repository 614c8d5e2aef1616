/*
 * Routes each command the target writes to tohost: the device list picks a device by the top byte,
 * and that device picks a handler by the next byte from a 256-entry table. Command 255 on any
 * device writes its identity or a command's name into target memory. The console holds reads until
 * tick finds input, and the disk moves blocks between a host file and target memory.
 */
#include "frontend/device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "frontend/term.h"
#include "riscv/check.h"

using namespace std::placeholders;

device_t::device_t()
    : command_handlers(command_t::MAX_COMMANDS), command_names(command_t::MAX_COMMANDS) {
  // Every slot starts as a no-op handler with an empty name, so command numbers that were never
  // registered are ignored; slot 255 is then given to identify.
  for (size_t cmd = 0; cmd < command_t::MAX_COMMANDS; cmd++)
    register_command(cmd, std::bind(&device_t::handle_null_command, this, _1), "");
  register_command(command_t::MAX_COMMANDS - 1, std::bind(&device_t::handle_identify, this, _1),
                   "identity");
}

void device_t::register_command(size_t cmd, std::function<void(command_t)> handler,
                                const char* name) {
  ISASIM_CHECK(cmd < command_t::MAX_COMMANDS);
  ISASIM_CHECK(strlen(name) < IDENTITY_SIZE);
  command_handlers[cmd] = std::move(handler);
  command_names[cmd] = name;
}

void device_t::handle_command(command_t cmd) { command_handlers[cmd.cmd()](cmd); }

void device_t::handle_identify(command_t cmd) {
  // The low byte picks what to name and the rest is the target address: payload 0x1234FF gives
  // what 255 (the device's own identity) and addr 0x1234.
  size_t what = cmd.payload() % command_t::MAX_COMMANDS;
  uint64_t addr = cmd.payload() / command_t::MAX_COMMANDS;

  // The name and its NUL fill IDENTITY_SIZE bytes at most.
  const std::string_view name =
      what == command_t::MAX_COMMANDS - 1 ? std::string_view(identity()) : command_names[what];
  ISASIM_CHECK(name.size() < IDENTITY_SIZE);
  // Zero-initialised, so the name is NUL-padded to the full 64 bytes written.
  char id[IDENTITY_SIZE] = {0};
  memcpy(id, name.data(), std::min(name.size(), IDENTITY_SIZE - 1));
  cmd.memif().write(addr, IDENTITY_SIZE, id);
  cmd.respond(1);
}

// Every slot points at the null device, so a command for an unregistered device number reaches it
// and does nothing except identify.
device_list_t::device_list_t() : devices(command_t::MAX_DEVICES, &null_device) {}

void device_list_t::register_device(device_t* dev) {
  if (num_devices >= command_t::MAX_DEVICES - 1)
    throw std::runtime_error("too many devices: at most 255 can be registered");
  devices[num_devices++] = dev;
}

void device_list_t::handle_command(command_t cmd) { devices[cmd.device()]->handle_command(cmd); }

void device_list_t::tick() {
  for (size_t i = 0; i < num_devices; i++) devices[i]->tick();
}

bcd_t::bcd_t() {
  register_command(0, std::bind(&bcd_t::handle_read, this, _1), "read");
  register_command(1, std::bind(&bcd_t::handle_write, this, _1), "write");
}

void bcd_t::handle_read(command_t cmd) {
  if (pending_reads.size() >= MAX_PENDING_READS) {
    // Only the first overflow is reported, since dropped_reads is never cleared.
    if (!dropped_reads)
      fprintf(stderr,
              "bcd: more than %zu console reads wait for input; the oldest are dropped "
              "unanswered\n",
              MAX_PENDING_READS);
    dropped_reads = true;
    pending_reads.pop();
  }
  pending_reads.push(cmd);
}

void bcd_t::handle_write(command_t cmd) {
  // Only the low byte of the payload is written, and no response is sent.
  canonical_terminal_t::write(static_cast<char>(cmd.payload()));
}

void bcd_t::tick() {
  int ch;
  // At most one queued read is answered per tick. Bit 8 keeps the response nonzero even for a NUL,
  // so 'A' (0x41) is answered as 0x141.
  if (!pending_reads.empty() && (ch = canonical_terminal_t::read()) != -1) {
    pending_reads.front().respond(0x100 | ch);
    pending_reads.pop();
  }
}

disk_t::disk_t(const char* path) {
  fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("could not open ") + path);
  struct stat st;
  // The constructor throws here, so the destructor never runs and the descriptor must be closed by
  // hand.
  if (fstat(fd, &st) < 0) {
    ::close(fd);
    throw std::runtime_error(std::string("could not stat ") + path);
  }
  size = st.st_size;
  id = "disk size=" + std::to_string(size);

  register_command(0, std::bind(&disk_t::handle_read, this, _1), "read");
  register_command(1, std::bind(&disk_t::handle_write, this, _1), "write");
}

disk_t::~disk_t() { ::close(fd); }

void disk_t::handle_read(command_t cmd) {
  request_t req;
  // The payload is the target address of a 32-byte record holding the target address, file offset,
  // length and tag.
  cmd.memif().read(cmd.payload(), sizeof req, &req);
  if (req.size >> 63) throw std::length_error("disk request length");
  std::vector<uint8_t> buf(req.size);
  // A short read throws instead of answering, so the tag is only returned after the whole length
  // was copied.
  if (static_cast<uint64_t>(pread(fd, buf.data(), buf.size(), req.offset)) != req.size)
    throw std::runtime_error("could not read " + id + " @ " + std::to_string(req.offset));
  cmd.memif().write(req.addr, buf.size(), buf.data());
  cmd.respond(req.tag);
}

void disk_t::handle_write(command_t cmd) {
  request_t req;
  cmd.memif().read(cmd.payload(), sizeof req, &req);
  if (req.size >> 63) throw std::length_error("disk request length");
  std::vector<uint8_t> buf(req.size);
  cmd.memif().read(req.addr, buf.size(), buf.data());
  if (static_cast<uint64_t>(pwrite(fd, buf.data(), buf.size(), req.offset)) != req.size)
    throw std::runtime_error("could not write " + id + " @ " + std::to_string(req.offset));
  cmd.respond(req.tag);
}
