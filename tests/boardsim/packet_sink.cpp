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

// The host files each packet under its own sequence number in the group
// being filled and closes the group after 256 packets; its checker then
// reads the group's records 0 to 255 in order, expecting each to be filled
// and to carry its own number.
std::string PacketSink::reader_outcome() const {
  std::vector<std::array<std::optional<size_t>, 256>> groups;
  std::array<std::optional<size_t>, 256> filling{};
  int count = 0;
  for (size_t w = 0; w < written_.size(); w++) {
    filling[written_[w].sequence] = w;
    if (++count == 256) {
      groups.push_back(filling);
      filling = {};
      count = 0;
    }
  }
  // The stream in order without faults: the packets that carry records.
  std::vector<uint64_t> data;
  for (const Written& x : written_)
    if (!x.idle) data.push_back(x.index);
  std::sort(data.begin(), data.end());
  data.erase(std::unique(data.begin(), data.end()), data.end());
  size_t next = 0;
  for (size_t g = 0; g < groups.size(); g++) {
    for (int k = 0; k < 256; k++) {
      const size_t record = (g % 16) * 256 + k;
      if (!groups[g][k]) {
        char buf[96];
        snprintf(buf, sizeof buf, "An attempt was made to read the block of free %zu", record);
        return buf;
      }
      const Written& x = written_[*groups[g][k]];
      if (x.sequence != k) {
        char buf[96];
        snprintf(buf, sizeof buf, "read mempool idx failed, packge_idx %d need_idx %d",
                 x.sequence, k);
        return buf;
      }
      if (x.idle) continue;
      // Records out of order have no fixed answer.
      if (next >= data.size() || x.index != data[next]) return "?";
      if (x.verdict) return "";
      next++;
    }
  }
  return "end of stream";
}

}  // namespace boardsim
