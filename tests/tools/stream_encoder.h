// Builds the board's state stream: items -> 2,048-byte batch blocks ->
// 16,384-byte packets with sequence numbers.
//
// The layout tables here are written down from the stream format on their
// own, not taken from the host's record definition, so that a round trip
// through the host's unpacker checks one against the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace boardstream {

constexpr size_t kPacketBytes = 16384;
constexpr size_t kBlockBytes = 2048;
constexpr int kBlocksPerPacket = 8;
constexpr int kHeaderPairs = 50;
constexpr size_t kHeaderBytes = 100;
constexpr uint8_t kKindCycleEnd = 15;
constexpr uint8_t kKindCheck = 16;

// One field of a part: its byte offset within the part and its width.
struct FieldInfo {
  std::string name;
  uint32_t offset;
  uint32_t size;
};

// One item kind that carries data.
struct KindInfo {
  uint8_t kind;
  std::string name;         // e.g. "Batch_TrapEvent"
  std::string script_name;  // e.g. "trap"
  uint32_t record_offset;   // where the part lands in the 1,234-byte record
  uint32_t part_size;
  bool per_slot;            // the item carries a commit slot after the core id
  std::vector<FieldInfo> fields;

  uint32_t item_size() const { return part_size + 1 + (per_slot ? 1 : 0); }
  const FieldInfo* field(std::string_view name) const;
};

constexpr size_t kRecordBytes = 1234;
constexpr uint32_t kInstrCommitSize = 28;
constexpr uint32_t kCommitDataSize = 9;

// Kinds 0 to 14.
const std::vector<KindInfo>& kinds();
const KindInfo& kind_info(uint8_t kind);
const KindInfo* find_kind(std::string_view script_name);

// One item: a part plus core id (and commit slot).
class Item {
 public:
  explicit Item(uint8_t kind);
  const KindInfo& info() const { return *info_; }
  // Sets a named field (little-endian); throws std::invalid_argument for an
  // unknown name or a value that does not fit.
  Item& set(std::string_view field, uint64_t value);
  Item& set_bytes(uint32_t offset, const void* data, size_t size);
  uint8_t core = 0;
  uint8_t slot = 0;
  std::vector<uint8_t> part;
  std::vector<uint8_t> encode() const;
  // Where this item's part lands in the record.
  uint32_t record_offset() const;

 private:
  const KindInfo* info_;
};

using Packet = std::vector<uint8_t>;

// Packs items into blocks and blocks into packets.  Items of the same kind
// that follow each other share a header pair (up to 255).  A block closes
// when its header pairs or its bytes run out (block 7 of a packet has 2,047
// bytes), and after a check request, since the rest of such a block is not
// read.  Sequence numbers count up from 0 and wrap after 255.
class StreamEncoder {
 public:
  StreamEncoder();
  void add(const Item& item);
  void cycle_end();
  void check(uint8_t count);
  // Closes the current packet; its unused blocks stay empty.
  void end_packet();
  // The sequence number that the next packet will carry.
  void set_next_sequence(uint8_t sequence) { next_sequence_ = sequence; }
  // Closes the current packet (when it holds anything) and hands over every
  // finished packet.
  std::vector<Packet> take_packets();

 private:
  void open_packet_if_needed();
  void next_block();
  size_t block_limit() const;
  uint8_t* block_base();
  bool add_pair(uint8_t count, uint8_t kind);

  std::vector<Packet> done_;
  Packet current_;
  bool packet_open_ = false;
  bool packet_used_ = false;
  int block_ = 0;
  int pairs_used_ = 0;
  size_t item_pos_ = kHeaderBytes;
  int last_kind_ = -1;
  uint8_t next_sequence_ = 0;
};

}  // namespace boardstream
