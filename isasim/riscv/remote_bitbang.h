// The remote-bitbang server: drives the pins of a JTAG TAP from the bytes a
// debugger sends over TCP and answers its reads of TDO.  One client at a
// time; both sockets are non-blocking, so a tick never waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

class jtag_dtm_t;

class remote_bitbang_t {
 public:
  static constexpr size_t BUF_SIZE = 64 * 1024;

  // Listens on port (0: the system chooses) at address, loopback unless
  // another address is asked for explicitly.  Prints the port it listens on.
  remote_bitbang_t(uint16_t port, jtag_dtm_t* tap, const char* address = "127.0.0.1");
  ~remote_bitbang_t();
  remote_bitbang_t(const remote_bitbang_t&) = delete;
  remote_bitbang_t& operator=(const remote_bitbang_t&) = delete;

  // With a client: run its commands; else look for one.
  void tick();
  uint16_t get_port() const { return port; }
  bool has_client() const { return client_fd >= 0; }

 private:
  void accept();
  void execute_commands();
  void drop_client();
  // Sends send_buf[0, count); false when the client had to be dropped.
  bool send_answers(size_t count);

  jtag_dtm_t* tap;
  int socket_fd = -1;
  int client_fd = -1;  // -1: no client
  char send_buf[BUF_SIZE];
  char recv_buf[BUF_SIZE];
  ssize_t recv_start = 0;
  ssize_t recv_end = 0;
  uint16_t port = 0;
  bool reported_unsupported = false;  // this client's first bad byte was reported
};
