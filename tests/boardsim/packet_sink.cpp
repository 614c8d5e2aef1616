#include "packet_sink.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace boardsim {

PacketSink::PacketSink(int fd, PacketFault fault, uint64_t fault_index, uint8_t new_sequence)
    : fd_(fd), fault_(fault), fault_index_(fault_index), new_sequence_(new_sequence) {}

void PacketSink::write_raw(const boardstream::Packet& p) {
  size_t done = 0;
  while (!reader_gone_ && done < p.size()) {
    ssize_t n = write(fd_, p.data() + done, p.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) {
      reader_gone_ = true;  // the host has stopped reading: the rest is not needed
      break;
    }
    if (n <= 0) throw std::runtime_error(std::string("channel write failed: ") + strerror(errno));
    done += static_cast<size_t>(n);
  }
}

void PacketSink::emit(boardstream::Packet packet, bool verdict) {
  const uint64_t index = next_index_++;
  packet[0] = static_cast<uint8_t>(index & 0xff);
  bool idle = true;
  for (size_t i = 1; i < packet.size() && idle; i++) idle = packet[i] == 0;
  if (index == fault_index_) {
    switch (fault_) {
      case PacketFault::kLost:
        return;
      case PacketFault::kDuplicated:
        write_raw(packet);
        written_.push_back({index, packet[0], idle, verdict});
        break;
      case PacketFault::kRenumbered:
        packet[0] = new_sequence_;
        break;
      case PacketFault::kNone:
        break;
    }
  }
  write_raw(packet);
  written_.push_back({index, packet[0], idle, verdict});
}

void PacketSink::emit_idle() {
  emit(boardstream::Packet(boardstream::kPacketBytes, 0));
}

void PacketSink::pad_to_group() {
  while (written_.size() % 256 != 0) emit_idle();
}

// The host's reader wants the packets numbered 0, 1, ..., 255, 0, ... in
// arrival order.  It drops an identical repeat of the packet filed before
// it; at any other packet with an unexpected number it names the link fault
// and files nothing more, so the checker ends with the packets before it.
// A verdict in a packet filed before the fault comes first.
std::string PacketSink::reader_outcome() const {
  uint8_t expected = 0;
  const Written* prev = nullptr;
  size_t filed = 0;
  for (const Written& x : written_) {
    if (x.sequence != expected) {
      if (prev != nullptr && x.index == prev->index) continue;  // the same packet again
      char buf[128];
      snprintf(buf, sizeof buf,
               "XDMA channel 0: link fault after %zu packets: expected sequence number %d, "
               "received %d",
               filed, expected, x.sequence);
      return buf;
    }
    if (x.verdict) return "";
    prev = &x;
    expected++;
    filed++;
  }
  return "end of stream";
}

}  // namespace boardsim
