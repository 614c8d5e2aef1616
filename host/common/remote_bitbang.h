// JTAG bridge: a TCP server speaking the remote-bitbang protocol, so that a
// debugger can drive the JTAG pins of a simulated board.
#pragma once

#include <cstdint>

class remote_bitbang_t {
 public:
  // Listens on 127.0.0.1:port (port 0 picks a free one).  Set-up failures
  // print their message and abort.
  explicit remote_bitbang_t(uint16_t port);
  ~remote_bitbang_t();
  remote_bitbang_t(const remote_bitbang_t&) = delete;
  remote_bitbang_t& operator=(const remote_bitbang_t&) = delete;

  // One step of the exchange: runs one command of the connected client, or
  // waits for a client when none is connected; then copies the pins out.
  void tick(uint8_t* jtag_tck, uint8_t* jtag_tms, uint8_t* jtag_tdi, uint8_t* jtag_trstn,
            uint8_t jtag_tdo);

  int err = 0;  // exit code reported once the client quits
  uint8_t tck, tms, tdi, trstn;
  uint8_t tdo = 0;
  bool quit;  // the client sent 'Q'; never cleared
  int socket_fd = -1;
  int client_fd = 0;

 private:
  void accept();
  void execute_command();
  void reset();
  void set_pins(uint8_t tck, uint8_t tms, uint8_t tdi);
  void disconnect();
};

extern remote_bitbang_t* jtag;
extern bool enable_simjtag;
extern uint16_t remote_jtag_port;

extern "C" {
void jtag_init();
int jtag_tick(uint8_t* jtag_tck, uint8_t* jtag_tms, uint8_t* jtag_tdi, uint8_t* jtag_trstn,
              uint8_t jtag_tdo);
}
