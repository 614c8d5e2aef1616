// A frame buffer in target memory, served to one remote viewer at a time
// over the RFB 3.3 protocol by a server thread of its own; a viewer that
// connects while another is served is refused with a reason.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/device.h"

class rfb_t : public device_t {
 public:
  // Listens on port 5900 + display at bind_address (loopback unless the
  // caller names another address).
  explicit rfb_t(int display = 0, const std::string& bind_address = "127.0.0.1");
  ~rfb_t() override;

  const char* identity() override { return "rfb"; }
  void tick() override;

  static std::string pixel_format();

  // Largest frame accepted, in bytes.
  static const uint64_t MAX_FRAME_BYTES = 64 << 20;

 private:
  static const size_t FB_ALIGN = 256;

  void handle_configure(command_t cmd);
  void handle_set_address(command_t cmd);

  void thread_main();
  void serve(int fd);
  bool handle_message(int fd);
  void set_pixel_format(const std::string& s);
  void fb_update(int fd);
  // Whole messages on the client socket; false at end of stream.
  bool read_exact(int fd, void* buf, size_t len);
  void write_all(int fd, const void* buf, size_t len);
  // Waits for fd to become ready (or a wake-up); false when stopping.
  bool wait_for(int fd, short events);
  // One bounded poll of fd and the wake-up; while a viewer is served it
  // also turns away any other viewer.  Answers kFdReady and kWoken bits.
  int poll_viewer(int fd, short events);
  static const int kFdReady = 1, kWoken = 2;
  // Accepts a waiting connection and refuses it with the protocol's failure
  // message: one viewer is served at a time.
  void refuse_viewer();
  void wake();

  int display;
  std::string bind_address;
  int sockfd = -1;
  int afd = -1;
  int wake_fd = -1;
  std::atomic<memif_t*> memif{nullptr};
  reg_t vidaddr = 0;
  uint16_t width = 0, height = 0, depth = 0;
  uint64_t fb_bytes = 0;
  bool configured = false;
  std::thread thread;
  std::vector<uint8_t> back_buf, front_buf;
  reg_t read_pos = 0;

  // Guards the viewer connection and the hand-over of completed frames.
  std::mutex lock;
  bool connected = false;      // a viewer is past its handshake
  bool frame_pending = false;  // front_buf holds a frame for the server
  bool sending = false;        // the server is writing front_buf
  std::atomic<bool> stopping{false};
};
