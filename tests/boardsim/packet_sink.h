// The packet end of boardsim: writes packets to the channel file, applies
// the packet faults (lost, duplicated, renumbered), pads the stream to whole
// groups and works out, from the host's filing rule, what the host's reader
// will make of the packets actually written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stream_encoder.h"

namespace boardsim {

enum class PacketFault { kNone, kLost, kDuplicated, kRenumbered };

class PacketSink {
 public:
  // `fd` is the open channel (FIFO or file).
  PacketSink(int fd, PacketFault fault, uint64_t fault_index, uint8_t new_sequence);

  // Writes one packet of the stream in its order; `verdict` marks the
  // packet that carries the check request of the record ending the run.
  void emit(boardstream::Packet packet, bool verdict = false);
  // A packet without items.
  void emit_idle();
  uint64_t emitted() const { return next_index_; }
  // The host closed the channel before the stream ended.
  bool reader_gone() const { return reader_gone_; }
  // Idle packets until the written packets fill whole groups of 256.
  void pad_to_group();

  // What the host's reader and checker will see: "" when the packet that
  // ends the run is read in order; otherwise the host's first message.
  std::string reader_outcome() const;

 private:
  struct Written {
    uint64_t index;  // position in the stream without faults
    uint8_t sequence;
    bool idle;
    bool verdict;
  };
  void write_raw(const boardstream::Packet& p);

  int fd_;
  PacketFault fault_;
  uint64_t fault_index_;
  uint8_t new_sequence_;
  uint64_t next_index_ = 0;
  bool reader_gone_ = false;
  std::vector<Written> written_;
};

}  // namespace boardsim
