/*
 * Describes each item kind's layout, turns items into bytes and packs them into packets. Each
 * packet is a zeroed 16,384-byte buffer: byte 0 holds the sequence number and eight 2,048-byte
 * blocks follow. Each block opens with 50 (count, kind) header pairs in its first 100 bytes, and
 * item bytes follow from offset 100. StreamEncoder tracks the open packet, the current block, the
 * pairs used, the write position and the last kind written. It closes blocks and packets as space
 * runs out; finished packets wait in a list until take_packets hands them over.
 */
#include "stream_encoder.h"

#include <cstring>
#include <stdexcept>

namespace boardstream {

namespace {

// Lays out 8-byte fields back to back from offset 0, so the part size is 8 times the name count:
// the 18 csr names give the 144-byte part.
std::vector<FieldInfo> words(std::initializer_list<const char*> names) {
  std::vector<FieldInfo> f;
  uint32_t off = 0;
  for (const char* n : names) {
    f.push_back({n, off, 8});
    off += 8;
  }
  return f;
}

// Names the fields prefix0, prefix1, and so on, each `size` bytes wide: x5 of intregs sits at
// offset 40.
std::vector<FieldInfo> indexed(const char* prefix, int count, uint32_t size) {
  std::vector<FieldInfo> f;
  for (int i = 0; i < count; i++) f.push_back({prefix + std::to_string(i), size * i, size});
  return f;
}

// Kinds are pushed in order 0 to 14, so each kind number equals its index, which kind_info relies
// on.
std::vector<KindInfo> build_kinds() {
  std::vector<KindInfo> k;
  // kind, name, script name, record offset, part size, per slot, fields
  k.push_back({0, "Batch_InstrCommit", "commit", 930, kInstrCommitSize, true,
               {{"valid", 0, 1}, {"skip", 1, 1}, {"isRVC", 2, 1}, {"rfwen", 3, 1},
                {"fpwen", 4, 1}, {"vecwen", 5, 1}, {"reserved", 6, 1}, {"wpdest", 7, 1},
                {"pc", 8, 8}, {"instr", 16, 4}, {"robIdx", 20, 2}, {"lqIdx", 22, 1},
                {"sqIdx", 23, 1}, {"isLoad", 24, 1}, {"isStore", 25, 1}, {"nFused", 26, 1},
                {"special", 27, 1}}});
  k.push_back({1, "Batch_TrapEvent", "trap", 1176, 34, false,
               {{"hasTrap", 0, 1}, {"cycleCnt", 1, 8}, {"instrCnt", 9, 8}, {"hasWFI", 17, 1},
                {"code", 18, 8}, {"pc", 26, 8}}});
  k.push_back({2, "Batch_ArchIntRegState", "intregs", 0, 256, false, indexed("x", 32, 8)});
  k.push_back({3, "Batch_ArchFpRegState", "fpregs", 400, 256, false, indexed("f", 32, 8)});
  k.push_back({4, "Batch_ArchEvent", "event", 800, 23, false,
               {{"valid", 0, 1}, {"interrupt", 1, 4}, {"exception", 5, 4},
                {"exceptionPC", 9, 8}, {"exceptionInst", 17, 4}, {"hasNMI", 21, 1},
                {"virtualInterruptIsHvictlInject", 22, 1}}});
  k.push_back({5, "Batch_CriticalErrorEvent", "critical", 895, 2, false,
               {{"valid", 0, 1}, {"criticalError", 1, 1}}});
  k.push_back({6, "Batch_CSRState", "csr", 256, 144, false,
               words({"privilegeMode", "mstatus", "sstatus", "mepc", "sepc", "mtval", "stval",
                      "mtvec", "stvec", "mcause", "scause", "satp", "mip", "mie", "mscratch",
                      "sscratch", "mideleg", "medeleg"})});
  k.push_back({7, "Batch_DebugMode", "debug", 897, 33, false, indexed("b", 33, 1)});
  k.push_back({8, "Batch_TriggerCSRState", "trigger", 1210, 24, false,
               words({"tselect", "tdata1", "tinfo"})});
  k.push_back({9, "Batch_FpCSRState", "fcsr", 792, 8, false, words({"fcsr"})});
  k.push_back({10, "Batch_HCSRState", "hcsr", 656, 136, false,
               words({"virtMode", "mtval2", "mtinst", "hstatus", "hideleg", "hedeleg",
                      "hcounteren", "htval", "htinst", "hgatp", "vsstatus", "vstvec", "vsepc",
                      "vscause", "vstval", "vsatp", "vsscratch"})});
  k.push_back({11, "Batch_NonRegInterruptPendingEvent", "nonreg", 1165, 11, false,
               {{"valid", 0, 1}, {"platform_irp_meip", 1, 1}, {"platform_irp_mtip", 2, 1},
                {"platform_irp_msip", 3, 1}, {"platform_irp_seip", 4, 1},
                {"platform_irp_stip", 5, 1}, {"platform_irp_vseip", 6, 1},
                {"platform_irp_vstip", 7, 1}, {"from_aia_meip", 8, 1}, {"from_aia_seip", 9, 1},
                {"lcofi_req", 10, 1}}});
  k.push_back({12, "Batch_MhpmeventOverflowEvent", "mhpm", 1156, 9, false,
               {{"valid", 0, 1}, {"mhpmeventOverflowVec", 1, 8}}});
  k.push_back({13, "Batch_LrScEvent", "lrsc", 1154, 2, false,
               {{"valid", 0, 1}, {"success", 1, 1}}});
  k.push_back({14, "Batch_CommitData", "commitdata", 823, kCommitDataSize, true,
               {{"valid", 0, 1}, {"data", 1, 8}}});
  return k;
}

}  // namespace

const FieldInfo* KindInfo::field(std::string_view n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const std::vector<KindInfo>& kinds() {
  static const std::vector<KindInfo> table = build_kinds();
  return table;
}

const KindInfo& kind_info(uint8_t kind) {
  // Kind numbers 15 and up, including the cycle-end and check markers, have no table entry and
  // throw.
  if (kind >= kinds().size()) throw std::invalid_argument("no item kind " + std::to_string(kind));
  return kinds()[kind];
}

const KindInfo* find_kind(std::string_view script_name) {
  for (const KindInfo& k : kinds())
    if (k.script_name == script_name) return &k;
  return nullptr;
}

// The part starts zeroed, so fields that are never set encode as 0.
Item::Item(uint8_t kind) : info_(&kind_info(kind)) { part.assign(info_->part_size, 0); }

Item& Item::set(std::string_view name, uint64_t value) {
  const FieldInfo* f = info_->field(name);
  if (f == nullptr)
    throw std::invalid_argument(std::string("no field '") + std::string(name) + "' in " +
                                info_->script_name);
  // An 8-byte field skips the check, since shifting a 64-bit value by 64 is undefined. Example:
  // 256 in a 1-byte field leaves 1 after the shift, so it throws.
  if (f->size < 8 && (value >> (8 * f->size)) != 0)
    throw std::invalid_argument(std::string("value too wide for field '") + f->name + "'");
  // Little-endian: 0x1234 in a 2-byte field at offset 20 writes 0x34 at 20 and 0x12 at 21.
  for (uint32_t i = 0; i < f->size; i++) part[f->offset + i] = static_cast<uint8_t>(value >> (8 * i));
  return *this;
}

Item& Item::set_bytes(uint32_t offset, const void* data, size_t size) {
  if (offset + size > part.size()) throw std::invalid_argument("bytes past the end of the part");
  memcpy(part.data() + offset, data, size);
  return *this;
}

// The encoding is the part, then the core id, then the slot for per-slot kinds, which is
// item_size() bytes: a commit item takes 28 + 2 = 30.
std::vector<uint8_t> Item::encode() const {
  std::vector<uint8_t> out(part);
  out.push_back(core);
  if (info_->per_slot) out.push_back(slot);
  return out;
}

// Per-slot parts sit side by side: commit slot 2 lands at 930 + 2 * 28 = 986.
uint32_t Item::record_offset() const {
  return info_->record_offset + (info_->per_slot ? slot * info_->part_size : 0);
}

StreamEncoder::StreamEncoder() = default;

void StreamEncoder::open_packet_if_needed() {
  if (packet_open_) return;
  current_.assign(kPacketBytes, 0);
  // The uint8_t counter wraps from 255 to 0.
  current_[0] = next_sequence_++;
  packet_open_ = true;
  packet_used_ = false;
  block_ = 0;
  pairs_used_ = 0;
  item_pos_ = kHeaderBytes;
  last_kind_ = -1;
}

size_t StreamEncoder::block_limit() const {
  // The last block of a packet ends with the packet, one byte short.
  return block_ == kBlocksPerPacket - 1 ? kBlockBytes - 1 : kBlockBytes;
}

// The +1 skips the sequence byte, so block 7 starts at 1 + 7 * 2048 = 14337 and its last usable
// byte is 16383.
uint8_t* StreamEncoder::block_base() { return current_.data() + 1 + kBlockBytes * block_; }

void StreamEncoder::next_block() {
  block_++;
  pairs_used_ = 0;
  item_pos_ = kHeaderBytes;
  // Clearing last_kind_ stops the first item of the new block from joining a pair of the old
  // block.
  last_kind_ = -1;
  // After block 7, closing the packet makes the next write open a fresh packet with the next
  // sequence number.
  if (block_ == kBlocksPerPacket) end_packet();
}

bool StreamEncoder::add_pair(uint8_t count, uint8_t kind) {
  if (pairs_used_ == kHeaderPairs) return false;
  uint8_t* b = block_base();
  b[2 * pairs_used_] = count;
  b[2 * pairs_used_ + 1] = kind;
  pairs_used_++;
  packet_used_ = true;
  return true;
}

void StreamEncoder::add(const Item& item) {
  const std::vector<uint8_t> bytes = item.encode();
  for (;;) {
    open_packet_if_needed();
    const bool fits = item_pos_ + bytes.size() <= block_limit();
    uint8_t* b = block_base();
    // When last_kind_ is -1 (no pair yet in the block), the && stops before b[-2] is read.
    // Cycle-end sets 15, which no data kind matches, so items after a cycle end always start a new
    // pair.
    const bool join = last_kind_ == item.info().kind && b[2 * (pairs_used_ - 1)] < 255;
    // Example: three commit items in a fresh block share the pair (3, 0) and leave item_pos_ at
    // 100 + 3 * 30 = 190.
    if (fits && (join || pairs_used_ < kHeaderPairs)) {
      if (join)
        b[2 * (pairs_used_ - 1)]++;
      else
        add_pair(1, item.info().kind);
      memcpy(b + item_pos_, bytes.data(), bytes.size());
      item_pos_ += bytes.size();
      last_kind_ = item.info().kind;
      return;
    }
    // Retries in the next block, which may also be the first block of a new packet.
    next_block();
  }
}

void StreamEncoder::cycle_end() {
  open_packet_if_needed();
  // A full header forces a new block; next_block may have closed the packet, so it is reopened
  // before retrying.
  if (!add_pair(1, kKindCycleEnd)) {
    next_block();
    open_packet_if_needed();
    add_pair(1, kKindCycleEnd);
  }
  // Marks the pair so that a following item never adds to the cycle-end count.
  last_kind_ = kKindCycleEnd;
}

void StreamEncoder::check(uint8_t count) {
  open_packet_if_needed();
  if (!add_pair(count, kKindCheck)) {
    next_block();
    open_packet_if_needed();
    add_pair(count, kKindCheck);
  }
  // The unpacker reads nothing after a check request in the same block.
  next_block();
}

void StreamEncoder::end_packet() {
  if (!packet_open_) return;
  done_.push_back(current_);
  packet_open_ = false;
}

std::vector<Packet> StreamEncoder::take_packets() {
  end_packet();
  std::vector<Packet> out;
  // The swap leaves done_ empty, so a later call returns only packets finished after this one.
  out.swap(done_);
  return out;
}

}  // namespace boardstream
