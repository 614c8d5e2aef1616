// Vector loads and stores: unit-stride, segment, mask, strided and
// whole-register forms against a small model written from the ISA rules
// (addresses, register groups, masking, vstart), their shape checks worked
// by hand, and faults in the middle of a vector (vstart = the element).
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "vector_fixture.h"

namespace {

// RISC-V trap causes: 4 load address misaligned, 5 load access fault, 7 store access fault; the
// fault tests treat VRAM + MEM_SIZE as the first address that faults.
constexpr reg_t CAUSE_LOAD_MISALIGNED = 4, CAUSE_LOAD_ACCESS = 5, CAUSE_STORE_ACCESS = 7;
constexpr reg_t MEM_SIZE = 0x1000;  // the fixture's RAM at VRAM

// ---- encodings (LOAD-FP / STORE-FP major opcodes) ----------------------------------
unsigned width_code(unsigned eew) { return eew == 8 ? 0 : eew == 16 ? 5 : eew == 32 ? 6 : 7; }
// nf (fields - 1), mop, vm, the lumop/sumop/rs2 field, rs1, width, vd/vs3.
uint32_t enc_mem(bool store, unsigned nf, unsigned mop, bool vm, unsigned f20, unsigned rs1, unsigned eew,
                 unsigned vd) {
  // Vector memory encoding: nf in bits 31..29, mop 27..26, vm 25, the lumop/sumop/rs2 field
  // 24..20, rs1 19..15, width 14..12, vd 11..7, and the LOAD-FP (0x07) or STORE-FP (0x27) opcode;
  // bit 28 stays 0.
  return (nf << 29) | (mop << 26) | (uint32_t(vm) << 25) | (f20 << 20) | (rs1 << 15) | (width_code(eew) << 12) |
         (vd << 7) | (store ? 0x27u : 0x07u);
}
uint32_t enc_unit(bool store, unsigned eew, unsigned nf, bool vm, unsigned vd, unsigned rs1 = 10) {
  // mop 0 with lumop 0 is the plain unit-stride form; rs1 defaults to x10, where every test puts
  // its base address.
  return enc_mem(store, nf, 0, vm, 0, rs1, eew, vd);
}
uint32_t enc_strided(bool store, unsigned eew, unsigned nf, bool vm, unsigned vd, unsigned rs2 = 11, unsigned rs1 = 10) {
  // mop 2 is the strided form, with the byte stride read from rs2, x11 by default.
  return enc_mem(store, nf, 2, vm, rs2, rs1, eew, vd);
}
// lumop 0x0b selects the mask forms, always unmasked, EEW 8 and nf 0.
uint32_t enc_mask(bool store, unsigned vd) { return enc_mem(store, 0, 0, true, 0x0b, 10, 8, vd); }
uint32_t enc_whole(bool store, unsigned nreg, unsigned eew, unsigned vd) {
  // lumop 8 selects the whole-register forms; nf holds the register count minus one, so vl2re32
  // passes nreg 2 and encodes nf 1.
  return enc_mem(store, nreg - 1, 0, true, 8, 10, eew, vd);
}

struct vm_fixture_t : vector_fixture_t {
  // RAM and all 32 vector registers are filled from seed 7, so every byte an instruction must
  // leave alone has a known value to compare.
  vm_fixture_t(const char* isa = "rv64gcv") : vector_fixture_t(isa) {
    std::mt19937_64 rng(7);
    for (auto& b : sim.mem) b = char(rng());
    for (unsigned r = 0; r < 32; ++r)
      for (reg_t k = 0; k < vu().vlenb; ++k) vreg(r)[k] = uint8_t(rng());
  }
  // As the fixture's run, answering memory traps as well.
  std::optional<vtrap_t> run(reg_t bits, build_t b = LOGGED_RV64I, reg_t pc = VRAM) {
    // An encoding with no table row comes back as a trap with cause all ones, which no real trap
    // cause uses.
    const insn_row_t* row = vrow_of(bits);
    if (!row) return vtrap_t{~reg_t(0), 0};
    try {
      // The built handler's return value is kept in next_pc, and both trap families become a
      // (cause, tval) pair; nullopt means the instruction completed.
      next_pc = build_of(row->desc, b)(hart.get(), insn_t(bits), pc);
    } catch (insn_trap_t& t) {
      return vtrap_t{t.cause, t.tval};
    } catch (trap_t& t) {
      return vtrap_t{t.get_cause(), t.get_tval()};
    }
    return std::nullopt;
  }
  // A guest address maps to sim.mem by subtracting VRAM, e.g. VRAM + 0x40 is byte 0x40.
  uint8_t* ram(reg_t addr) { return reinterpret_cast<uint8_t*>(&sim.mem[addr - VRAM]); }
  // The copy of all MEM_SIZE bytes is what the tests compare, whole, before and after a run.
  std::vector<uint8_t> memory() { return std::vector<uint8_t>(ram(VRAM), ram(VRAM) + MEM_SIZE); }
};

// One encoding, run under the vtype built from the SEW and LMUL field codes, with whether it must
// execute or raise an illegal-instruction trap.
struct shape_case_t {
  const char* what;
  uint32_t bits;
  unsigned sew_field, lmul_field;
  bool legal;
};

// ---- the model ---------------------------------------------------------------------
// One access of the model: element i, field f, its address and register.
struct acc_t {
  reg_t i;
  unsigned f;
  reg_t addr;
  unsigned reg;
};
// The accesses of a unit-stride or strided form, in order, from vstart to vl - 1.
std::vector<acc_t> model_accesses(reg_t base, sreg_t stride, bool strided, unsigned eew, unsigned nf, float lmul,
                                  unsigned sew, unsigned vd, reg_t vl, reg_t vstart, const uint8_t* v0) {
  const unsigned len = eew / 8;
  // EMUL = EEW / SEW × LMUL, e.g. vle32 at SEW 8 with LMUL 1/2 gives 32 / 8 × 0.5 = 2.
  const float emul = float(eew) / float(sew) * lmul;
  // Each field takes r registers, at least one even for a fractional EMUL, so with NF 2 at EMUL 2
  // field 1 starts at vd + 2 and at EMUL 1/8 it starts at vd + 1.
  const unsigned r = emul < 1 ? 1 : unsigned(emul);
  std::vector<acc_t> out;
  // Elements below vstart are not touched, so vl 0 or vstart ≥ vl gives no accesses at all.
  for (reg_t i = vstart; i < vl; ++i) {
    // Mask bit i is bit i % 8 of byte i / 8 of v0; an element whose bit is clear has no access for
    // any of its fields.
    if (v0 && !((v0[i / 8] >> (i % 8)) & 1)) continue;
    for (unsigned f = 0; f < nf; ++f) {
      // Strided: element i sits at base + i × stride with its fields adjacent; unit-stride
      // segments are packed, e.g. NF 3 EEW 16 puts element 2 field 1 at base + (2 × 3 + 1) × 2 =
      // base + 14; a negative stride wraps through reg_t, so -8 gives base - 8i.
      const reg_t a = strided ? base + i * reg_t(stride) + f * len : base + (i * nf + f) * len;
      out.push_back({i, f, a, vd + f * r});
    }
  }
  return out;
}

// vm true means unmasked, as in the encoding bit; stride is read only by the strided cases.
struct unit_case_t {
  const char* what;
  bool strided;
  unsigned eew, sew_field, lmul_field, nf, vd;
  bool vm;
  reg_t vl, vstart;
  sreg_t stride;
};

// vlmul field codes: 0 → LMUL 1, 1 → 2, 2 → 4, 7 → 1/2, 5 → 1/8 (3, LMUL 8, is written out where
// it is used).
constexpr unsigned L1 = 0, L2 = 1, L4 = 2, LF2 = 7, LF8 = 5;

// Each case picks a vd aligned to its register group and a vl within VLMAX, e.g. the masked NF 8
// segment at EMUL 1 uses v8..v15 and the EMUL 2 case uses v6..v9.
const unit_case_t kCases[] = {
    {"vle8 LMUL 1", false, 8, 0, L1, 1, 8, true, 16, 0, 0},
    {"vle32 from vstart 3, vl 5", false, 32, 2, L2, 1, 8, true, 5, 3, 0},
    {"vle64 LMUL 4", false, 64, 3, L4, 1, 8, true, 8, 0, 0},
    {"masked vle16", false, 16, 1, L2, 1, 4, false, 16, 0, 0},
    {"vle16 segment NF 3 at SEW 16", false, 16, 1, L1, 3, 4, true, 8, 0, 0},
    {"vle8 at SEW 64 (EMUL 1/8)", false, 8, 3, L1, 1, 9, true, 2, 0, 0},
    {"vle32 at SEW 8 LMUL 1/2 (EMUL 2)", false, 32, 0, LF2, 2, 6, true, 8, 0, 0},
    {"masked segment vle64 NF 8 from vstart 1", false, 64, 3, L1, 8, 8, false, 2, 1, 0},
    {"vle8 SEW 8 LMUL 1/8", false, 8, 0, LF8, 1, 31, true, 2, 0, 0},
    {"vlse32 stride 12", true, 32, 2, L1, 1, 8, true, 4, 0, 12},
    {"vlse64 stride -8", true, 64, 3, L1, 1, 8, true, 2, 0, -8},
    {"vlse32 stride 0", true, 32, 2, L1, 1, 8, true, 4, 0, 0},
    {"masked vlse16 segment NF 2 stride 16", true, 16, 1, L1, 2, 2, false, 8, 0, 16},
    {"vlse8 stride 3 from vstart 2", true, 8, 0, L1, 1, 8, true, 7, 2, 3},
    {"vl 0", false, 32, 2, L1, 1, 8, true, 0, 0, 0},
};

TEST(vecmem, loads_and_stores_follow_the_model) {
  for (const bool store : {false, true}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (store ? " (store)" : " (load)"));
      vm_fixture_t f;
      // Reading vl back makes sure no case runs silently with a vl clipped to VLMAX.
      f.config(vtype_of(c.sew_field, c.lmul_field), c.vl);
      ASSERT_EQ(f.vu().vl->read(), c.vl);
      // The base is halfway into RAM, leaving room below it for the negative stride.
      const reg_t base = VRAM + 0x800;
      f.x(10) = base;
      // x11 is set for every case, but only the strided encodings read it.
      f.x(11) = reg_t(c.stride);
      f.vu().vstart->write(c.vstart);
      // The model uses LMUL and SEW as the unit decoded them from vtype.
      const float lmul = f.vu().vflmul;
      const unsigned sew = unsigned(f.vu().vsew);
      // The expected state starts as copies of the registers and memory, and the modelled accesses
      // are then applied to the copies: memory to register for loads, register to memory for
      // stores.
      auto regs = f.regfile();
      auto mem = f.memory();
      const auto accs = model_accesses(base, c.stride, c.strided, c.eew, c.nf, lmul, sew, c.vd, c.vl, c.vstart,
                                       c.vm ? nullptr : f.vreg(0));
      const unsigned len = c.eew / 8;
      for (const acc_t& a : accs) {
        // The register file is flat, vlenb bytes per register, so element i of a group lands at
        // reg × vlenb + i × len and runs into the next register once past the first, e.g. at vlenb
        // 16 element 3 of a vle64 is byte 8 of vd + 1.
        uint8_t* elt = &regs[a.reg * f.vu().vlenb + a.i * len];
        uint8_t* m = &mem[a.addr - VRAM];
        if (store)
          memcpy(m, elt, len);
        else
          memcpy(elt, m, len);
      }
      // The logs are cleared and commit logging is turned on, so only this instruction's accesses
      // are recorded.
      f.st().mem_read_log.clear();
      f.st().mem_write_log.clear();
      f.hart->enable_log_commits();
      const uint32_t bits = c.strided ? enc_strided(store, c.eew, c.nf - 1, c.vm, c.vd)
                                      : enc_unit(store, c.eew, c.nf - 1, c.vm, c.vd);
      const auto trap = f.run(bits);
      // trap->cause is only streamed when the assertion fails, that is, when a trap is present.
      ASSERT_FALSE(trap.has_value()) << trap->cause;
      EXPECT_EQ(f.regfile(), regs);
      EXPECT_EQ(f.memory(), mem);
      // A completed instruction resets vstart to 0 and marks the vector state Dirty (3), even with
      // vl 0.
      EXPECT_EQ(f.vu().vstart->read(), 0u);
      EXPECT_EQ(f.vs(), 3u);
      EXPECT_TRUE(f.marker_logged());
      EXPECT_EQ(f.next_pc, VRAM + 4);
      const auto& log = store ? f.st().mem_write_log : f.st().mem_read_log;
      // There must be one log entry per modelled access, in the model's order: element by element,
      // fields in turn, with address and width checked.
      ASSERT_EQ(log.size(), accs.size());
      for (size_t k = 0; k < accs.size(); ++k) {
        EXPECT_EQ(std::get<0>(log[k]), accs[k].addr);
        EXPECT_EQ(std::get<2>(log[k]), len);
      }
    }
  }
}

TEST(vecmem, mask_forms_move_ceil_vl_over_8_bytes) {
  for (const bool store : {false, true}) {
    vm_fixture_t f;
    // At SEW 8, LMUL 2 and vl 17 the mask forms move ceil(17 / 8) = 3 bytes, whatever the element
    // width.
    f.config(vtype_of(0, L2), 17);
    f.x(10) = VRAM + 0x100;
    auto regs = f.regfile();
    auto mem = f.memory();
    // Only the first 3 bytes of v5 or of memory at 0x100 change; everything else must keep its
    // random fill.
    for (unsigned k = 0; k < 3; ++k) {
      if (store)
        mem[0x100 + k] = regs[5 * f.vu().vlenb + k];
      else
        regs[5 * f.vu().vlenb + k] = mem[0x100 + k];
    }
    ASSERT_FALSE(f.run(enc_mask(store, 5)).has_value());
    EXPECT_EQ(f.regfile(), regs);
    EXPECT_EQ(f.memory(), mem);
  }
}

TEST(vecmem, whole_register_forms_ignore_the_configuration_and_resume_at_vstart) {
  {  // vill set: vl1re8 still loads VLENB bytes, vs1r stores them
    vm_fixture_t f;
    // The hart rejects this vtype value, as the assert checks, so vill is set; the whole-register
    // forms must still move vlenb bytes.
    f.config(~reg_t(0) >> 1, 16);
    ASSERT_TRUE(f.vu().vill);
    f.x(10) = VRAM + 0x40;
    ASSERT_FALSE(f.run(enc_whole(false, 1, 8, 3)).has_value());
    EXPECT_EQ(0, memcmp(f.vreg(3), f.ram(VRAM + 0x40), f.vu().vlenb));
    f.x(10) = VRAM + 0x400;
    ASSERT_FALSE(f.run(enc_whole(true, 1, 8, 7)).has_value());
    EXPECT_EQ(0, memcmp(f.vreg(7), f.ram(VRAM + 0x400), f.vu().vlenb));
  }
  {  // vl2re32 at VLEN 128 from vstart 5: positions 1..3 of vd + 1 from base + 20
    vm_fixture_t f;
    ASSERT_EQ(f.vu().vlenb, 16u);
    f.x(10) = VRAM + 0x200;
    f.vu().vstart->write(5);
    auto regs = f.regfile();
    // vl2re32 at vlenb 16 has 8 elements; vstart 5 skips 20 bytes, so elements 5..7 come from base
    // + 20..31 into bytes 4..15 of v9.
    memcpy(&regs[9 * 16 + 4], f.ram(VRAM + 0x200 + 20), 12);
    ASSERT_FALSE(f.run(enc_whole(false, 2, 32, 8)).has_value());
    EXPECT_EQ(f.regfile(), regs);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
  }
  {  // vstart beyond the element count: nothing moves, vstart 0
    vm_fixture_t f;
    f.x(10) = VRAM;
    // vl2re8 at vlenb 16 has 32 elements, so vstart 40 is already past them all.
    f.vu().vstart->write(40);
    const auto regs = f.regfile();
    ASSERT_FALSE(f.run(enc_whole(false, 2, 8, 2)).has_value());
    EXPECT_EQ(f.regfile(), regs);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
  }
  {  // vl8re64 into v24..v31
    vm_fixture_t f;
    f.x(10) = VRAM + 0x100;
    // v24..v31 are loaded as one contiguous run of 8 × 16 bytes.
    ASSERT_FALSE(f.run(enc_whole(false, 8, 64, 24)).has_value());
    EXPECT_EQ(0, memcmp(f.vreg(24), f.ram(VRAM + 0x100), 8 * 16));
  }
  {  // vl8re8 / vs8r: VLEN bytes in all, as many as vstart can count to
    vm_fixture_t f;
    f.x(10) = VRAM + 0x300;
    ASSERT_FALSE(f.run(enc_whole(false, 8, 8, 8)).has_value());
    EXPECT_EQ(0, memcmp(f.vreg(8), f.ram(VRAM + 0x300), 8 * 16));
    EXPECT_EQ(f.vu().vstart->read(), 0u);
    f.x(10) = VRAM + 0x600;
    ASSERT_FALSE(f.run(enc_whole(true, 8, 8, 16)).has_value());
    EXPECT_EQ(0, memcmp(f.vreg(16), f.ram(VRAM + 0x600), 8 * 16));
    EXPECT_EQ(f.vu().vstart->read(), 0u);
  }
}

// ---- faults in the middle of a vector ---------------------------------------------------
TEST(vecmem, a_fault_leaves_vstart_at_the_faulting_element) {
  const reg_t end = VRAM + MEM_SIZE;
  {  // vle32, elements 0..2 in RAM, element 3 past its end
    vm_fixture_t f;
    f.config(vtype_of(2, L1), 4);
    // Elements 0..2 sit at end - 12, end - 8 and end - 4; element 3 is at end, so the access
    // fault's tval is end.
    f.x(10) = end - 12;
    auto regs = f.regfile();
    // Elements 0..2 are written before the fault, and the rest of v8 keeps its old bytes.
    memcpy(&regs[8 * 16], f.ram(end - 12), 12);
    const auto trap = f.run(enc_unit(false, 32, 0, true, 8));
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_LOAD_ACCESS);
    EXPECT_EQ(trap->tval, end);
    EXPECT_EQ(f.vu().vstart->read(), 3u);
    EXPECT_EQ(f.regfile(), regs);
    EXPECT_EQ(f.vs(), 3u);
    // back in RAM, the re-execution resumes at element 3 only
    f.x(10) = VRAM;
    regs = f.regfile();
    memcpy(&regs[8 * 16 + 12], f.ram(VRAM + 12), 4);
    ASSERT_FALSE(f.run(enc_unit(false, 32, 0, true, 8)).has_value());
    EXPECT_EQ(f.regfile(), regs);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
  }
  {  // segment load NF 2: field 0 of element 2 done, field 1 faults
    vm_fixture_t f;
    f.config(vtype_of(0, L1), 4);
    // With NF 2 and EEW 8, field f of element i is at end - 5 + 2i + f, and field 1 of each
    // element goes to v5.
    f.x(10) = end - 5;  // element 2: end - 1 (field 0), end (field 1)
    auto regs = f.regfile();
    for (unsigned i = 0; i < 2; ++i)
      for (unsigned fl = 0; fl < 2; ++fl) regs[(4 + fl) * 16 + i] = *f.ram(end - 5 + 2 * i + fl);
    // Field 0 of element 2 is written before field 1 faults, so the register keeps that part of
    // the element while vstart is 2.
    regs[4 * 16 + 2] = *f.ram(end - 1);
    const auto trap = f.run(enc_unit(false, 8, 1, true, 4));
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(f.vu().vstart->read(), 2u);
    EXPECT_EQ(f.regfile(), regs);
  }
  {  // masked vse16: inactive element past the end is skipped, the active one faults
    vm_fixture_t f;
    f.config(vtype_of(1, L1), 8);
    // Base end - 8 puts element i at end - 8 + 2i: element 3 at end - 2 is the last in RAM,
    // element 4 at end is inactive and skipped, and element 5 at end + 2 faults.
    f.vreg(0)[0] = 0x29;  // elements 0, 3, 5
    f.x(10) = end - 8;    // elements 0..3 in RAM
    auto mem = f.memory();
    // Only the active elements 0 and 3 reach memory, at end - 8 and end - 2.
    memcpy(&mem[MEM_SIZE - 8], f.vreg(6), 2);
    memcpy(&mem[MEM_SIZE - 2], f.vreg(6) + 6, 2);
    const auto trap = f.run(enc_unit(true, 16, 0, false, 6));
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_STORE_ACCESS);
    EXPECT_EQ(f.vu().vstart->read(), 5u);
    EXPECT_EQ(f.memory(), mem);
  }
  {  // vs2r at VLEN 128: bytes 0..19 stored, element 20 faults
    vm_fixture_t f;
    // vs2r at EEW 8 stores 32 one-byte elements; 20 fit in RAM, all 16 of v2 and the first 4 of
    // v3, and element 20 at end faults.
    f.x(10) = end - 20;
    auto mem = f.memory();
    memcpy(&mem[MEM_SIZE - 20], f.vreg(2), 16);
    memcpy(&mem[MEM_SIZE - 4], f.vreg(3), 4);
    const auto trap = f.run(enc_whole(true, 2, 8, 2));
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_STORE_ACCESS);
    EXPECT_EQ(f.vu().vstart->read(), 20u);
    EXPECT_EQ(f.memory(), mem);
  }
  {  // odd base for vle16: misaligned at the first active element
    vm_fixture_t f;
    f.config(vtype_of(1, L1), 4);
    // With vstart 1, the first element tried is element 1 at VRAM + 3, which is odd, so the
    // misaligned trap comes before any register is written.
    f.vu().vstart->write(1);
    f.x(10) = VRAM + 1;
    const auto regs = f.regfile();
    const auto trap = f.run(enc_unit(false, 16, 0, true, 8));
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_LOAD_MISALIGNED);
    EXPECT_EQ(f.vu().vstart->read(), 1u);
    EXPECT_EQ(f.regfile(), regs);
  }
  {  // strided vlse16 stride 3: element 1 at an odd address
    vm_fixture_t f;
    f.config(vtype_of(1, L1), 4);
    f.x(10) = VRAM;
    // With stride 3, element 0 at VRAM is aligned and element 1 at VRAM + 3 is not, so vstart
    // stops at 1.
    f.x(11) = 3;
    const auto trap = f.run(enc_strided(false, 16, 0, true, 8));
    ASSERT_TRUE(trap.has_value());
    EXPECT_EQ(trap->cause, CAUSE_LOAD_MISALIGNED);
    EXPECT_EQ(f.vu().vstart->read(), 1u);
  }
}

// ---- fault-only-first ------------------------------------------------------------------
uint32_t enc_ff(unsigned eew, unsigned nf, unsigned vd) { return enc_mem(false, nf, 0, true, 0x10, 10, eew, vd); }

TEST(vecmem, fault_only_first_cuts_vl_at_a_later_element_and_traps_on_element_0) {
  const reg_t end = VRAM + MEM_SIZE;
  {
    vm_fixture_t f;
    f.config(vtype_of(2, L1), 4);
    // Element 3 at end faults, but since it is not element 0 the load cuts vl to 3 and completes
    // with elements 0..2 loaded.
    f.x(10) = end - 12;
    auto regs = f.regfile();
    memcpy(&regs[8 * 16], f.ram(end - 12), 12);
    ASSERT_FALSE(f.run(enc_ff(32, 0, 8)).has_value());
    EXPECT_EQ(f.vu().vl->read(), 3u);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
    EXPECT_EQ(f.regfile(), regs);
  }
  {
    vm_fixture_t f;
    f.config(vtype_of(2, L1), 4);
    // A fault on element 0 traps as for an ordinary load, with vl still 4 and no register written.
    f.x(10) = end;
    const auto regs = f.regfile();
    const auto t = f.run(enc_ff(32, 0, 8));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, CAUSE_LOAD_ACCESS);
    EXPECT_EQ(f.vu().vl->read(), 4u);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
    EXPECT_EQ(f.regfile(), regs);
  }
  {  // all in RAM: an ordinary load, vl kept
    vm_fixture_t f;
    // A two-field 64-bit segment: element i field f is at base + 16i + 8f, with field 0 in v8 and
    // field 1 in v9.
    f.config(vtype_of(3, L1), 2);
    f.x(10) = VRAM + 0x10;
    ASSERT_FALSE(f.run(enc_ff(64, 1, 8)).has_value());
    EXPECT_EQ(f.vu().vl->read(), 2u);
    EXPECT_EQ(0, memcmp(f.vreg(8), f.ram(VRAM + 0x10), 8));
    EXPECT_EQ(0, memcmp(f.vreg(9), f.ram(VRAM + 0x18), 8));
    EXPECT_EQ(0, memcmp(f.vreg(8) + 8, f.ram(VRAM + 0x20), 8));
    EXPECT_EQ(0, memcmp(f.vreg(9) + 8, f.ram(VRAM + 0x28), 8));
  }
}

// ---- indexed -----------------------------------------------------------------------------
uint32_t enc_indexed(bool store, bool ordered, unsigned ieew, unsigned nf, bool vm, unsigned vd, unsigned vs2) {
  // mop 1 is unordered and mop 3 ordered indexed; the width field gives the index EEW, the data
  // width comes from SEW, and the rs2 field names the index register.
  return enc_mem(store, nf, ordered ? 3 : 1, vm, vs2, 10, ieew, vd);
}

struct idx_case_t {
  const char* what;
  unsigned ieew, sew_field, lmul_field, nf, vd, vs2;
  bool vm;
  reg_t vstart;
};
const idx_case_t kIndexed[] = {
    {"8-bit indices, SEW 32", 8, 2, L1, 1, 8, 2, true, 0},
    {"8-bit indices, SEW 8, index 0xff", 8, 0, L1, 1, 8, 2, true, 0},
    {"16-bit indices, SEW 16, segment NF 2, masked", 16, 1, L1, 2, 8, 3, false, 0},
    {"64-bit indices, SEW 8, from vstart 2", 64, 0, LF2, 1, 5, 16, true, 2},
    {"32-bit indices, SEW 64, LMUL 2", 32, 3, L2, 1, 8, 4, true, 0},
    {"SEW = EEW, vd = vs2 (indices read first)", 32, 2, L1, 1, 6, 6, true, 0},
};

TEST(vecmem, indexed_loads_and_stores_follow_the_model) {
  for (const bool store : {false, true}) {
    for (const bool ordered : {true, false}) {
      for (const auto& c : kIndexed) {
        SCOPED_TRACE(std::string(c.what) + (store ? " (store)" : " (load)") + (ordered ? " ordered" : ""));
        vm_fixture_t f;
        // The requested vl of 1000 is clipped to VLMAX and read back.
        f.config(vtype_of(c.sew_field, c.lmul_field), 1000);
        const reg_t vl = f.vu().vl->read();
        const unsigned sew = unsigned(f.vu().vsew), len = sew / 8, ilen = c.ieew / 8;
        // The data register group follows LMUL, and a fractional LMUL still takes one register per
        // field.
        const unsigned gd = f.vu().vflmul < 1 ? 1 : unsigned(f.vu().vflmul);
        // indices: offsets below 0x400, with two elements sharing one
        std::mt19937_64 rng(c.ieew * 31 + c.nf);
        for (reg_t i = 0; i < vl; ++i) {
          // Each offset is a multiple of the element size below 0x100, so every access is aligned
          // and stays in RAM.
          uint64_t idx = (rng() % (0x100 / len)) * len;
          // Element 3 reuses element 1's index, so both touch the same bytes; the expected state
          // applies elements in order, so for stores element 3's value must be the one left in
          // memory.
          if (i == 3) idx = f.get(c.vs2, 1, c.ieew);
          f.put(c.vs2, i, c.ieew, idx);
        }
        // With 8-bit indices at SEW 8, index 0xff must be zero-extended to offset 255, not read as
        // -1.
        if (c.ieew == 8 && len == 1) f.put(c.vs2, 0, 8, 0xff);  // unsigned: offset 255
        const reg_t base = VRAM + 0x100;
        f.x(10) = base;
        f.vu().vstart->write(c.vstart);
        auto regs = f.regfile();
        auto mem = f.memory();
        std::vector<uint64_t> idx(vl);
        // Indices come from the snapshot taken before any modelled load, so when vd = vs2 every
        // index is taken before the data overwrites it; each index is cut to ieew bits.
        for (reg_t i = 0; i < vl; ++i) memcpy(&idx[i], &regs[c.vs2 * 16 + i * ilen], ilen), idx[i] &= (c.ieew == 64 ? ~0ull : (1ull << c.ieew) - 1);
        for (reg_t i = c.vstart; i < vl; ++i) {
          if (!c.vm && !((regs[i / 8] >> (i % 8)) & 1)) continue;
          for (unsigned s = 0; s < c.nf; ++s) {
            // Field s of element i goes to register vd + s × gd at byte i × len, and in memory it
            // is at base + index + s × len.
            uint8_t* e = &regs[(c.vd + s * gd) * 16 + i * len];
            uint8_t* m = &mem[0x100 + idx[i] + s * len];
            if (store) memcpy(m, e, len); else memcpy(e, m, len);
          }
        }
        const auto trap = f.run(enc_indexed(store, ordered, c.ieew, c.nf - 1, c.vm, c.vd, c.vs2));
        ASSERT_FALSE(trap.has_value()) << trap->cause;
        EXPECT_EQ(f.regfile(), regs);
        EXPECT_EQ(f.memory(), mem);
        EXPECT_EQ(f.vu().vstart->read(), 0u);
      }
    }
  }
}

const shape_case_t kIndexedShapes[] = {
    {"SEW 8, 32-bit indices at v4, vd = v4", enc_indexed(false, true, 32, 0, true, 4, 4), 0, L1, true},
    {"SEW 8, 32-bit indices at v4, vd = v5", enc_indexed(false, true, 32, 0, true, 5, 4), 0, L1, false},
    {"SEW 8, 32-bit indices at v4, vd = v8", enc_indexed(false, true, 32, 0, true, 8, 4), 0, L1, true},
    {"SEW 32 LMUL 4, 8-bit indices at v11, vd = v8", enc_indexed(false, true, 8, 0, true, 8, 11), 2, L4, true},
    {"SEW 32 LMUL 4, 8-bit indices at v10, vd = v8", enc_indexed(false, true, 8, 0, true, 8, 10), 2, L4, false},
    {"SEW 32 LMUL 4, 8-bit indices at v8, vd = v8", enc_indexed(false, true, 8, 0, true, 8, 8), 2, L4, false},
    {"SEW 16, 8-bit indices (EMUL 1/2), vd = vs2", enc_indexed(false, false, 8, 0, true, 8, 8), 1, L1, false},
    {"SEW = EEW, vd = vs2, NF 1", enc_indexed(false, true, 16, 0, true, 8, 8), 1, L1, true},
    {"SEW = EEW, vd = vs2, NF 2", enc_indexed(false, true, 16, 1, true, 8, 8), 1, L1, false},
    {"store: SEW = EEW, vs3 = vs2, NF 2", enc_indexed(true, true, 16, 1, true, 8, 8), 1, L1, true},
    {"NF 3 with LMUL 4", enc_indexed(false, true, 8, 2, true, 8, 16), 0, L4, false},
    {"NF 2 LMUL 4 at v24", enc_indexed(false, true, 8, 1, true, 24, 16), 0, L4, true},
    {"64-bit indices at SEW 8 LMUL 2 (EMUL 16)", enc_indexed(false, true, 64, 0, true, 8, 16), 0, L2, false},
    {"masked load into v0", enc_indexed(false, true, 8, 0, false, 0, 2), 0, L1, false},
    {"masked store of v0", enc_indexed(true, true, 8, 0, false, 0, 2), 0, L1, true},
};

// Expected legality follows the overlap rules: with 32-bit indices at SEW 8, vd may only share the
// lowest register of the index group (v4 yes, v5 no); with 8-bit indices at LMUL 4, the indices
// may only sit in the highest register of the data group (v11 yes, v10 or v8 no); NF × LMUL above
// 8 and index EMUL 16 are illegal.
TEST(vecmem, indexed_shape_checks) {
  for (const auto& c : kIndexedShapes) {
    SCOPED_TRACE(c.what);
    vm_fixture_t f;
    f.config(vtype_of(c.sew_field, c.lmul_field), 2);
    ASSERT_FALSE(f.vu().vill);
    // Every index is 0, so each legal case touches only VRAM.
    for (unsigned r = 0; r < 32; ++r) memset(f.vreg(r), 0, 16);  // index 0 everywhere
    f.x(10) = VRAM;
    // vs starts at 1 so the run must visibly move it to Dirty, whether it succeeds or traps.
    f.vs(1);
    const auto trap = f.run(c.bits);
    EXPECT_EQ(!trap.has_value(), c.legal);
    EXPECT_EQ(f.vs(), 3u);
    if (!c.legal) {
      EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
    }
  }
}

TEST(vecmem, indexed_misaligned_element_and_fault_on_a_later_field_keep_vstart) {
  {  // SEW 32, index 2: misaligned
    vm_fixture_t f;
    f.config(vtype_of(2, L1), 4);
    // Element 1's index 2 puts a 32-bit store at VRAM + 2, which is not 4-aligned; cause 6 is a
    // misaligned store address, and vstart stops at 1.
    for (unsigned i = 0; i < 4; ++i) f.put(2, i, 8, i == 1 ? 2 : 0);
    f.x(10) = VRAM;
    const auto t = f.run(enc_indexed(true, true, 8, 0, true, 8, 2));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, 6u);  // store address misaligned
    EXPECT_EQ(f.vu().vstart->read(), 1u);
  }
  {  // two fields, element 3's second field past the end of RAM
    vm_fixture_t f;
    f.config(vtype_of(0, L1), 4);
    const reg_t base = VRAM + MEM_SIZE - 0x20;
    // Base end - 0x20 with element 3's index 0x1f puts its field 0 at end - 1 and its field 1 at
    // end, which faults; elements 0..2 use indices 0..2.
    for (unsigned i = 0; i < 4; ++i) f.put(2, i, 8, i == 3 ? 0x1f : i);
    f.x(10) = base;
    auto regs = f.regfile();
    for (unsigned i = 0; i < 3; ++i)
      for (unsigned s = 0; s < 2; ++s) regs[(8 + s) * 16 + i] = *f.ram(base + i + s);
    // Field 0 of element 3 is written before its field 1 faults.
    regs[8 * 16 + 3] = *f.ram(base + 0x1f);
    const auto t = f.run(enc_indexed(false, false, 8, 1, true, 8, 2));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, CAUSE_LOAD_ACCESS);
    EXPECT_EQ(f.vu().vstart->read(), 3u);
    EXPECT_EQ(f.regfile(), regs);
  }
}

// ---- shape checks worked by hand ---------------------------------------------------------
const shape_case_t kShapes[] = {
    {"NF 3 with EMUL 4", enc_unit(false, 32, 2, true, 8), 0, L1, false},
    {"NF 3 at vd 30", enc_unit(false, 8, 2, true, 30), 0, L1, false},
    {"NF 3 at vd 29", enc_unit(false, 8, 2, true, 29), 0, L1, true},
    {"EMUL 2 at odd vd", enc_unit(false, 16, 0, true, 3), 0, L1, false},
    {"EMUL 16", enc_unit(false, 64, 0, true, 8), 0, 3 /* LMUL 8 */, false},
    {"masked load into v0", enc_unit(false, 8, 0, false, 0), 0, L1, false},
    {"masked store of v0", enc_unit(true, 8, 0, false, 0), 0, L1, true},
    {"strided NF 2 EMUL 8", enc_strided(false, 64, 1, true, 8), 0, L1, false},
    {"vl2re8 at v3", enc_whole(false, 2, 8, 3), 0, L1, false},
    {"vl8re8 at v28", enc_whole(false, 8, 8, 28), 0, L1, false},
    {"vl8re8 at v24", enc_whole(false, 8, 8, 24), 0, L1, true},
    {"vs4r at v6", enc_whole(true, 4, 8, 6), 0, L1, false},
};

// How the cases are worked out: vle32 at SEW 8 is EMUL 4, so NF 3 needs 12 registers; NF 3 at v30
// runs past v31, while v29..v31 fit; vle16 at SEW 8 is EMUL 2, which needs an even vd; vle64 at
// SEW 8 with LMUL 8 is EMUL 16; a whole-register group must start at a multiple of its size, so
// v3, v28 and v6 are refused and v24 is accepted.
TEST(vecmem, shape_checks) {
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.what);
    vm_fixture_t f;
    f.config(vtype_of(c.sew_field, c.lmul_field), 2);
    ASSERT_FALSE(f.vu().vill);
    f.x(10) = VRAM;
    f.vs(1);
    f.st().reg_write_log.clear();
    const auto regs = f.regfile();
    const auto trap = f.run(c.bits);
    EXPECT_EQ(!trap.has_value(), c.legal);
    EXPECT_EQ(f.vs(), 3u);  // Dirty either way: the checks follow the configuration entry
    EXPECT_TRUE(f.marker_logged());
    if (!c.legal) {
      EXPECT_EQ(trap->cause, CAUSE_ILLEGAL);
      // The trap value of an illegal instruction is the instruction's own bits.
      EXPECT_EQ(trap->tval, c.bits);
      // A refused instruction must leave every vector register as it was.
      EXPECT_EQ(f.regfile(), regs);
    }
  }
}

TEST(vecmem, elen_32_refuses_64_bit_elements_but_not_whole_register_stores) {
  // ELEN is 32 here, so a 64-bit element load traps, and so does vl1re64, while vs1r and a 32-bit
  // load still execute.
  vm_fixture_t f("rv64imac_zve32x_zvl128b");
  f.config(vtype_of(2, L1), 2);
  f.x(10) = VRAM;
  auto t = f.run(enc_unit(false, 64, 0, true, 8));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->cause, CAUSE_ILLEGAL);
  t = f.run(enc_whole(false, 1, 64, 8));
  ASSERT_TRUE(t.has_value());
  EXPECT_FALSE(f.run(enc_whole(true, 1, 8, 8)).has_value());
  EXPECT_FALSE(f.run(enc_unit(false, 32, 0, true, 8)).has_value());
}

TEST(vecmem, e_builds_refuse_high_address_registers_even_at_vl_0) {
  vm_fixture_t f;
  // With vl 0 no element is accessed, so the register numbers alone must make these illegal.
  f.config(vtype_of(0, L1), 0);
  ASSERT_EQ(f.vu().vl->read(), 0u);
  // x17 and x20 lie beyond RV64E's 16 integer registers; ORing 17 into the rs1 field of x10 gives
  // x27.
  f.x(17) = VRAM;
  f.x(20) = 4;
  for (const uint32_t bits : {enc_unit(false, 8, 0, true, 8, 17), enc_strided(true, 8, 0, true, 8, 20, 10),
                              enc_whole(false, 1, 8, 8) | (17u << 15) /* rs1 x27 */}) {
    const auto t = f.run(bits, LOGGED_RV64E);
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, CAUSE_ILLEGAL);
  }
  f.x(10) = VRAM;
  // The same load with rs1 x10 executes under the FAST_RV64E build.
  EXPECT_FALSE(f.run(enc_unit(false, 8, 0, true, 8, 10), FAST_RV64E).has_value());
}


// ---- the REF store trace ---------------------------------------------------------------
// One store as the ISA orders it: address, value and width.
struct st_acc_t {
  reg_t addr;
  uint64_t value;
  unsigned len;
};
// The store trace record of an access that stays within its doubleword:
// the doubleword's address, the bytes in their lanes and one mask bit per
// lane written.
store_trace_t trace_record(const st_acc_t& a) {
  // lane is the byte offset within the doubleword, e.g. a 4-byte store at an address 4 past a
  // doubleword gives lane 4, data shifted left by 32 and mask 0xf0.
  const unsigned lane = a.addr % 8;
  // An 8-byte value is used whole because shifting 1 left by 64 is undefined.
  const uint64_t data = a.len == 8 ? a.value : a.value & ((uint64_t(1) << (8 * a.len)) - 1);
  return {a.addr - lane, data << (8 * lane), uint8_t(((1u << a.len) - 1) << lane)};
}

struct store_order_case_t {
  const char* what;
  uint32_t bits;
  unsigned sew_field, lmul_field;
  reg_t vl;
  sreg_t stride;
  // The stores element by element, from the register file before the run.
  std::vector<st_acc_t> (*model)(vm_fixture_t& f, reg_t base, sreg_t stride);
};

// vse32.v v8 from a base 4 bytes into a doubleword: the lanes alternate.
std::vector<st_acc_t> vse32_model(vm_fixture_t& f, reg_t base, sreg_t) {
  std::vector<st_acc_t> out;
  for (reg_t i = 0; i < 4; ++i) out.push_back({base + 4 * i, f.get(8, i, 32), 4});
  return out;
}
// vsse16.v v8 with a negative stride: the addresses fall as i grows.
std::vector<st_acc_t> vsse16_model(vm_fixture_t& f, reg_t base, sreg_t stride) {
  std::vector<st_acc_t> out;
  for (reg_t i = 0; i < 4; ++i) out.push_back({base + i * reg_t(stride), f.get(8, i, 16), 2});
  return out;
}
// vsuxei8.v of 64-bit elements (v8, v9) at the byte offsets in v2.
std::vector<st_acc_t> vsuxei8_model(vm_fixture_t& f, reg_t base, sreg_t) {
  std::vector<st_acc_t> out;
  for (reg_t i = 0; i < 4; ++i)
    out.push_back({base + f.get(2, i, 8), f.get(8 + i / 2, i % 2, 64), 8});
  return out;
}
// Masked two-field segment store vsseg2e8.v v8 (fields in v8 and v9) with
// v0 = 0b1011: element 2 is skipped, the fields of an element are adjacent.
std::vector<st_acc_t> vsseg2e8_model(vm_fixture_t& f, reg_t base, sreg_t) {
  std::vector<st_acc_t> out;
  // Element i field fl is at base + 2i + fl; the model skips element 2 to match v0.
  for (reg_t i : {0, 1, 3})
    for (unsigned fl = 0; fl < 2; ++fl) out.push_back({base + 2 * i + fl, f.get(8 + fl, i, 8), 1});
  return out;
}

const store_order_case_t kStoreOrder[] = {
    {"vse32.v", enc_unit(true, 32, 0, true, 8), 2, L1, 4, 0, vse32_model},
    {"vsse16.v stride -6", enc_strided(true, 16, 0, true, 8), 1, L1, 4, -6, vsse16_model},
    {"vsuxei8.v, offsets out of order", enc_indexed(true, false, 8, 0, true, 8, 2), 3, L2, 4, 0,
     vsuxei8_model},
    {"masked vsseg2e8.v", enc_unit(true, 8, 1, false, 8), 0, L1, 4, 0, vsseg2e8_model},
};

TEST(vecmem, stores_reach_the_store_trace_in_element_order) {
  for (const auto& c : kStoreOrder) {
    SCOPED_TRACE(c.what);
    vm_fixture_t f;
    f.config(vtype_of(c.sew_field, c.lmul_field), c.vl);
    ASSERT_EQ(f.vu().vl->read(), c.vl);
    const reg_t base = VRAM + 0x840;
    f.x(10) = base;
    f.x(11) = reg_t(c.stride);
    // v0 = 0b1011 is read only by the masked case, and the offsets in v2 only by the indexed one;
    // both are set before the model reads the registers.
    f.vreg(0)[0] = 0x0b;
    const uint8_t offsets[4] = {0x30, 0x08, 0x20, 0x00};
    for (unsigned i = 0; i < 4; ++i) f.put(2, i, 8, offsets[i]);
    const auto accs = c.model(f, base, c.stride);
    // The trace is cleared so only this instruction's stores are compared.
    f.sim.store_trace.clear();
    const auto trap = f.run(c.bits);
    ASSERT_FALSE(trap.has_value()) << trap->cause;
    // Records must follow element order, not address order; the indexed case's offsets 0x30, 0x08,
    // 0x20, 0x00 make the two differ.
    ASSERT_EQ(f.sim.store_trace.size(), accs.size());
    for (size_t k = 0; k < accs.size(); ++k) {
      SCOPED_TRACE(k);
      const store_trace_t want = trace_record(accs[k]);
      EXPECT_EQ(f.sim.store_trace[k].addr, want.addr);
      EXPECT_EQ(f.sim.store_trace[k].data, want.data);
      EXPECT_EQ(f.sim.store_trace[k].mask, want.mask);
    }
  }
}

// ---- fault-only-first: triggers, vstart and masked leading elements ------------------------
uint32_t enc_ff_masked(unsigned eew, bool vm, unsigned vd) {
  return enc_mem(false, 0, 0, vm, 0x10, 10, eew, vd);
}

// The vector hart with one trigger.
struct trigger_vm_t : vm_fixture_t {
  trigger_vm_t() {
    // The config gets one trigger, and a new hart is built from it and registered as hart 0 in
    // place of the fixture's, with pc back at VRAM and vs at 1.
    cfg.num_triggers = 1;
    sim.harts.clear();
    hart = std::make_unique<processor_t>("rv64gcv", "MSU", &cfg, &sim, 0, false, stderr, std::cout);
    sim.harts[0] = hart.get();
    st().pc = VRAM;
    vs(1);
  }
  // A load-address trigger (mcontrol6, equal match, M mode, breakpoint
  // action) at addr; breakpoints in M need mstatus.MIE.
  void watch_load(reg_t addr) {
    // TYPE6 in bits 63..60 selects mcontrol6; bit 6 enables M mode and bit 0 load addresses; CSRs
    // 0x7a0, 0x7a1 and 0x7a2 are tselect, tdata1 and tdata2, the last holding the address.
    constexpr reg_t TYPE6 = reg_t(6) << 60, M = 1 << 6, LOAD = 1;
    st().csr_map.at(0x7a0)->write(0);  // tselect
    st().csr_map.at(0x7a1)->write(TYPE6 | M | LOAD);
    st().csr_map.at(0x7a2)->write(addr);
    // 0x8 is mstatus.MIE.
    st().mstatus->write(st().mstatus->read() | 0x8);
  }
  // run, answering a trigger match as the cause 3 (breakpoint) with its address.
  std::optional<vtrap_t> run_ff(uint32_t bits) {
    try {
      // run catches only trap types, so a trigger match comes out of it as triggers::matched_t and
      // becomes cause 3 with the matched address.
      return run(bits);
    } catch (triggers::matched_t& m) {
      return vtrap_t{3, m.address};
    }
  }
};

TEST(vecmem, fault_only_first_stopped_by_a_trigger_trims_vl_and_fires_only_on_element_0) {
  {  // the trigger watches element 4 of a vle32ff.v with vl 8
    trigger_vm_t f;
    // At SEW 32, LMUL 2 and vl 8, elements 0..3 fill v8 and 4..7 fill v9, so the trigger at base +
    // 16 watches element 4.
    f.config(vtype_of(2, L2), 8);
    ASSERT_EQ(f.vu().vl->read(), 8u);
    const reg_t base = VRAM + 0x100;
    f.x(10) = base;
    f.watch_load(base + 16);
    auto regs = f.regfile();
    memcpy(&regs[8 * 16], f.ram(base), 16);  // elements 0..3
    const auto t = f.run_ff(enc_ff_masked(32, true, 8));
    EXPECT_FALSE(t.has_value()) << t->cause;
    // The match on element 4 cuts vl to 4 without a trap, with elements 0..3 already loaded.
    EXPECT_EQ(f.vu().vl->read(), 4u);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
    EXPECT_EQ(f.regfile(), regs);
  }
  {  // watching element 0: the match leaves the instruction
    trigger_vm_t f;
    f.config(vtype_of(2, L2), 8);
    f.x(10) = VRAM + 0x100;
    f.watch_load(VRAM + 0x100);
    const auto regs = f.regfile();
    const auto t = f.run_ff(enc_ff_masked(32, true, 8));
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->cause, 3u);
    EXPECT_EQ(t->tval, VRAM + 0x100);
    // A match on element 0 leaves the instruction with vl still 8 and no register written.
    EXPECT_EQ(f.vu().vl->read(), 8u);
    EXPECT_EQ(f.regfile(), regs);
  }
}

TEST(vecmem, fault_only_first_trims_at_the_first_element_it_reaches_after_vstart_or_a_mask) {
  const reg_t end = VRAM + MEM_SIZE;
  {  // entered with vstart 3, element 3 past the end of RAM: vl 3, no trap
    vm_fixture_t f;
    f.config(vtype_of(2, L1), 4);
    f.x(10) = end - 12;
    // The first element reached here is element 3, not element 0, so its fault cuts vl to 3
    // instead of trapping.
    f.vu().vstart->write(3);
    const auto regs = f.regfile();  // elements 0..2 lie below vstart: untouched
    const auto t = f.run(enc_ff_masked(32, true, 8));
    EXPECT_FALSE(t.has_value()) << t->cause;
    EXPECT_EQ(f.vu().vl->read(), 3u);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
    EXPECT_EQ(f.regfile(), regs);
  }
  {  // element 0 masked off, element 1 past the end of RAM: vl 1, no trap
    vm_fixture_t f;
    f.config(vtype_of(0, L1), 8);
    // 0xfe masks off element 0 only, so element 1 at end is the first access, and its fault cuts
    // vl to 1.
    f.vreg(0)[0] = 0xfe;
    f.x(10) = end - 1;  // element 0 would be the last byte of RAM
    const auto regs = f.regfile();
    const auto t = f.run(enc_ff_masked(8, false, 8));
    EXPECT_FALSE(t.has_value()) << t->cause;
    EXPECT_EQ(f.vu().vl->read(), 1u);
    EXPECT_EQ(f.vu().vstart->read(), 0u);
    EXPECT_EQ(f.regfile(), regs);
  }
}

}  // namespace
