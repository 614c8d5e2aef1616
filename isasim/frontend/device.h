// Front-end devices: the command record, the device base with its identify
// command, the device list, and the null, console and block devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "frontend/memif.h"

// One command in flight: the word the target wrote to "tohost", with the
// memory interface the device works through and the response callback.
class command_t {
 public:
  typedef std::function<void(uint64_t)> callback_t;

  command_t(memif_t& memif, uint64_t cmd, callback_t callback)
      : _memif(memif), tohost(cmd), callback(std::move(callback)) {}

  memif_t& memif() const { return _memif; }
  uint8_t device() const { return static_cast<uint8_t>(tohost >> 56); }
  uint8_t cmd() const { return static_cast<uint8_t>(tohost >> 48); }
  uint64_t payload() const { return tohost << 16 >> 16; }
  void respond(uint64_t resp) const { callback((tohost >> 48 << 48) | (resp << 16 >> 16)); }

  static const size_t MAX_COMMANDS = 256;
  static const size_t MAX_DEVICES = 256;

 private:
  memif_t& _memif;
  uint64_t tohost;
  callback_t callback;
};

class device_t {
 public:
  device_t();
  virtual ~device_t() = default;
  virtual const char* identity() = 0;
  virtual void tick() {}

  void handle_command(command_t cmd);

 protected:
  void register_command(size_t cmd, std::function<void(command_t)> handler, const char* name);

 private:
  static const size_t IDENTITY_SIZE = 64;
  void handle_null_command(command_t) {}
  void handle_identify(command_t cmd);

  std::vector<std::function<void(command_t)>> command_handlers;
  std::vector<std::string> command_names;
};

class null_device_t : public device_t {
 public:
  const char* identity() override { return ""; }
};

class device_list_t {
 public:
  device_list_t();
  // Takes the next free slot; a 256th device is refused (slot 255 stays the
  // null device).
  void register_device(device_t* dev);
  void handle_command(command_t cmd);
  void tick();

 private:
  std::vector<device_t*> devices;
  null_device_t null_device;
  size_t num_devices = 0;
};

// The console: reads are answered one character per tick, oldest first,
// writes go to standard output and are never answered.  At most
// MAX_PENDING_READS reads wait for input: beyond that the oldest one is
// dropped unanswered (said once, on standard error).
class bcd_t : public device_t {
 public:
  static constexpr size_t MAX_PENDING_READS = 1024;

  bcd_t();
  const char* identity() override { return "bcd"; }
  void tick() override;

 private:
  void handle_read(command_t cmd);
  void handle_write(command_t cmd);

  std::queue<command_t> pending_reads;
  bool dropped_reads = false;  // the drop was reported
};

// A block device over a host file.
class disk_t : public device_t {
 public:
  explicit disk_t(const char* path);
  ~disk_t() override;
  const char* identity() override { return id.c_str(); }

 private:
  struct request_t {
    uint64_t addr;
    uint64_t offset;
    uint64_t size;
    uint64_t tag;
  };

  void handle_read(command_t cmd);
  void handle_write(command_t cmd);

  std::string id;
  size_t size;
  int fd;
};
