// The record layout and the item kinds as the host defines them, against
// the stream encoder's tables, which are written down from the format on
// their own.
#include <gtest/gtest.h>

#include <cstring>

#include "cosim/cosim_state.h"
#include "cosim/diffstate.h"
#include "stream_encoder.h"

namespace {

// Record size is checked first because every offset compared below is relative to that record. The
// kind count is checked before the loop so that both tables are known to list the same number of
// kinds.
TEST(Layout, HostKindTableMatchesTheFormat) {
  ASSERT_EQ(sizeof(CoSimState), boardstream::kRecordBytes);
  ASSERT_EQ(static_cast<size_t>(kBatchDataKinds), boardstream::kinds().size());
  for (const boardstream::KindInfo& k : boardstream::kinds()) {
    // Tags each failure with the kind's name, so a mismatch can be told apart from the other kinds
    // checked in the same loop.
    SCOPED_TRACE(k.name);
    // The host entry is looked up by the encoder's kind number, so these checks also confirm that
    // both sides number the kinds the same way.
    const BatchKindInfo& h = batch_kind_info[k.kind];
    EXPECT_STREQ(h.name, k.name.c_str());
    EXPECT_EQ(h.part_offset, k.record_offset);
    EXPECT_EQ(h.part_size, k.part_size);
    EXPECT_EQ(h.per_slot, k.per_slot);
    // Item size is compared as well as its inputs, because each side derives it with its own code.
    EXPECT_EQ(h.item_size(), k.item_size());
    // Counter rows: kind k is row k + 1.
    EXPECT_STREQ(dpic_row_name[k.kind + 1], k.name.c_str());
  }
  // Row 0 holds the batch counter itself, so the kind rows are shifted up by one.
  EXPECT_STREQ(dpic_row_name[0], "v_cosim_Batch");
}

// Every named field of every part, set through the host's structure, must
// land at the byte offset and width the format gives it.
TEST(Layout, EveryFieldSitsWhereTheFormatSaysInTheRecord) {
  // Each probe has a kind number, a field name as the encoder spells it, a slot (only used when
  // the kind is per-slot), and a setter that writes the value through the host's own member.
  struct Probe {
    uint8_t kind;
    const char* field;
    int slot;
    void (*set)(CoSimState&, uint64_t);
  };
  // Per-slot kinds use slots other than 0 (3, 7, 1, 6), so a wrong part_size stride moves the
  // expected offset and fails. Kinds that are not per-slot give slot 0, which the offset
  // arithmetic ignores.
  const Probe probes[] = {
      {0, "pc", 3, [](CoSimState& s, uint64_t v) { s.commit[3].pc = v; }},
      {0, "instr", 7, [](CoSimState& s, uint64_t v) { s.commit[7].instr = uint32_t(v); }},
      {0, "robIdx", 1, [](CoSimState& s, uint64_t v) { s.commit[1].robIdx = uint16_t(v); }},
      {0, "nFused", 0, [](CoSimState& s, uint64_t v) { s.commit[0].nFused = uint8_t(v); }},
      {0, "special", 7, [](CoSimState& s, uint64_t v) { s.commit[7].special = uint8_t(v); }},
      {1, "cycleCnt", 0, [](CoSimState& s, uint64_t v) { s.trap.cycleCnt = v; }},
      {1, "hasWFI", 0, [](CoSimState& s, uint64_t v) { s.trap.hasWFI = uint8_t(v); }},
      {1, "code", 0, [](CoSimState& s, uint64_t v) { s.trap.code = v; }},
      {1, "pc", 0, [](CoSimState& s, uint64_t v) { s.trap.pc = v; }},
      {2, "x31", 0, [](CoSimState& s, uint64_t v) { s.regs_int.gpr[31] = v; }},
      {3, "f1", 0, [](CoSimState& s, uint64_t v) { s.regs_fp.fpr[1] = v; }},
      {4, "exceptionPC", 0, [](CoSimState& s, uint64_t v) { s.event.exceptionPC = v; }},
      {4, "exceptionInst", 0, [](CoSimState& s, uint64_t v) { s.event.exceptionInst = uint32_t(v); }},
      {4, "virtualInterruptIsHvictlInject", 0,
       [](CoSimState& s, uint64_t v) { s.event.virtualInterruptIsHvictlInject = uint8_t(v); }},
      {5, "criticalError", 0, [](CoSimState& s, uint64_t v) { s.critical_error.criticalError = uint8_t(v); }},
      {6, "mip", 0, [](CoSimState& s, uint64_t v) { s.csr.mip = v; }},
      {6, "medeleg", 0, [](CoSimState& s, uint64_t v) { s.csr.medeleg = v; }},
      {7, "b32", 0, [](CoSimState& s, uint64_t v) { s.dmode.raw[32] = uint8_t(v); }},
      {8, "tinfo", 0, [](CoSimState& s, uint64_t v) { s.trigger.tinfo = v; }},
      {9, "fcsr", 0, [](CoSimState& s, uint64_t v) { s.fcsr.fcsr = v; }},
      {10, "vsscratch", 0, [](CoSimState& s, uint64_t v) { s.hcsr.vsscratch = v; }},
      {10, "virtMode", 0, [](CoSimState& s, uint64_t v) { s.hcsr.virtMode = v; }},
      {11, "lcofi_req", 0, [](CoSimState& s, uint64_t v) { s.non_reg_interrupt_pending.lcofi_req = uint8_t(v); }},
      {12, "mhpmeventOverflowVec", 0,
       [](CoSimState& s, uint64_t v) { s.mhpmevent_overflow.mhpmeventOverflowVec = v; }},
      {13, "success", 0, [](CoSimState& s, uint64_t v) { s.lrsc.success = uint8_t(v); }},
      {14, "data", 6, [](CoSimState& s, uint64_t v) { s.commit_data[6].data = v; }},
  };
  for (const Probe& p : probes) {
    const boardstream::KindInfo& k = boardstream::kind_info(p.kind);
    // Null means the encoder's table has no field of that name; the assertion stops before the
    // pointer is used.
    const boardstream::FieldInfo* f = k.field(p.field);
    ASSERT_NE(f, nullptr) << p.field;
    SCOPED_TRACE(k.name + "." + p.field);
    CoSimState s;
    // The whole record, padding included, is zeroed, so every byte outside the probed field can be
    // expected to be zero.
    memset(&s, 0, sizeof(s));
    // Keeps the low f->size bytes of the pattern, and each of those bytes differs from the others.
    // Size 8 keeps 0x8877665544332211, size 4 shifts by 32 to 0x88776655, and size 1 shifts by 56
    // to 0x88. A swapped, shifted or truncated write therefore changes at least one byte.
    const uint64_t value = 0x8877665544332211ULL >> (8 * (8 - f->size));
    p.set(s, value);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&s);
    // Offset of the field in the whole record: the part's offset, plus slot times part size for
    // per-slot kinds, plus the field's offset in the part. For commit.pc in slot 3 this is
    // record_offset + 3 * part_size + offset of pc.
    const size_t at = k.record_offset + (k.per_slot ? p.slot * k.part_size : 0) + f->offset;
    // Every byte of the record is scanned, not just the field, so a write that is too wide or
    // lands elsewhere also fails.
    for (size_t i = 0; i < sizeof(s); i++) {
      const bool inside = i >= at && i < at + f->size;
      // Little-endian expectation: byte at + j holds bits 8j to 8j+7 of value. A 4-byte field
      // therefore reads 0x55, 0x66, 0x77, 0x88 from its start.
      const uint8_t want = inside ? uint8_t(value >> (8 * (i - at))) : 0;
      ASSERT_EQ(bytes[i], want) << "record byte " << i;
    }
  }
}

TEST(Ring, NextWrapsAndSwitchZoneResetsOnlyAfterTheFirstCall) {
  DPICBuffer ring;
  EXPECT_EQ(ring.next(), ring.get(0, 0));
  // Together with the call above this takes every slot once, so the next call has to wrap.
  for (int i = 1; i < kDiffStateSlots; i++) ring.next();
  EXPECT_EQ(ring.next(), ring.get(0, 0)) << "slot 63 is followed by slot 0";
  ring.next();
  ring.switch_zone();  // the first call only clears the flag
  // Write position is 2: after the wrap one call returned slot 0 and the next slot 1, and the
  // first switch_zone left the position untouched.
  EXPECT_EQ(ring.read_index, 2);
  EXPECT_FALSE(ring.first_switch);
  // Once first_switch is clear, a switch resets read_index to 0 and leaves zone at 0.
  ring.switch_zone();
  EXPECT_EQ(ring.read_index, 0);
  EXPECT_EQ(ring.zone, 0);
}

}  // namespace
