// Randomised differential test of the vector integer, permutation and mask
// instructions: random SEW, LMUL, vl, vta, vma, vxrm, masks, register
// contents and scalar operands (fixed seeds), each instruction run on the
// interpreter and on a small model written here from the vector ISA rules
// (agnostic elements written as all ones; tails of a fractional group filled
// to the end of the register).
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "vector_harness.h"

using namespace vtest;

namespace {

// Runs a randomised differential test of vector instructions. For fixed seeds it draws a
// configuration (SEW, LMUL, vl, vta, vma, vxrm), disjoint register groups and scalars, and encodes
// one instruction. It then computes the expected register file and CSRs with a byte-level model
// and compares them with what the interpreter produces through run_insn. Element-wise instructions
// come from kOps and go through model_elementwise and model_op; permutation and mask instructions
// come from kPerm and are modelled inline by a switch in the second test. Each iteration calls
// load_state first, then copies cpu.vr into a Regs, runs the model and only then runs the
// instruction, because run_insn overwrites cpu.vr. Each seed stops after five failing iterations.
typedef unsigned __int128 u128;
typedef __int128 s128;

// The 64 case is split out because shifting 1ull by 64 is undefined; for example mask_of(8) is
// 0xff.
uint64_t mask_of(int bits) { return bits == 64 ? ~0ull : (1ull << bits) - 1; }
int64_t sx(uint64_t v, int bits) {
  v &= mask_of(bits);
  // Sign-extends from bit bits-1: sx(0x80, 8) has bit 7 set, so the bits above 8 are filled and
  // the result is -128. bits must be at least 1.
  if (bits < 64 && (v >> (bits - 1) & 1)) v |= ~mask_of(bits);
  return (int64_t)v;
}

// The model's vector register file: bytes, element k of EEW e in a group
// starting at `base` at byte k*e/8 from the start of the group.
struct Regs {
  // Holds 32 registers of 16 bytes each (VLEN 128). Register r starts at byte r*16, so a group's
  // later elements run on into the following registers.
  uint8_t b[32 * 16];
  // An element past the last register is a fault of the model itself.
  static bool inside(int base, int idx, int n) {
    // For example, base v30 with EEW 64: element 3 ends at byte 480+32=512 and fits, while element
    // 4 would end at 520 and fails.
    if (base * 16 + (idx + 1) * n <= (int)sizeof b) return true;
    ADD_FAILURE() << "model element " << idx << " of EEW " << 8 * n << " at v" << base
                  << " lies past v31";
    return false;
  }
  // Assembles the element little-endian from eew/8 bytes; an out-of-range element reads as 0 after
  // a failure is recorded.
  uint64_t get(int base, int idx, int eew) const {
    uint64_t v = 0;
    const int n = eew / 8;
    if (!inside(base, idx, n)) return 0;
    for (int i = 0; i < n; i++) v |= (uint64_t)b[base * 16 + idx * n + i] << (8 * i);
    return v;
  }
  void set(int base, int idx, int eew, uint64_t v) {
    const int n = eew / 8;
    if (!inside(base, idx, n)) return;
    // Stores only the low eew/8 bytes, so bits of v above the element width are dropped; model_op
    // relies on this instead of masking its results.
    for (int i = 0; i < n; i++) b[base * 16 + idx * n + i] = (uint8_t)(v >> (8 * i));
  }
  // Mask bit idx sits in byte idx/8 of reg; idx up to 127 stays inside one register.
  int bit(int reg, int idx) const { return (b[reg * 16 + idx / 8] >> (idx % 8)) & 1; }
  void set_bit(int reg, int idx, int v) {
    uint8_t &byte = b[reg * 16 + idx / 8];
    // Clears the bit and then ORs in v, so v must be 0 or 1.
    byte = (uint8_t)((byte & ~(1 << (idx % 8))) | (v << (idx % 8)));
  }
};

// Fixed-point rounding increment of v >> d.
int round_inc(u128 v, int d, int vxrm) {
  // The cases follow the vector fixed-point modes: 0 round-to-nearest-up, 1 round-to-nearest-even,
  // 2 round-down, 3 round-to-odd. For v=6 (0b110) and d=2, the increment is 1 under modes 0 and 1
  // (result 2), 0 under mode 2 (result 1), and 0 under mode 3 because 1 is already odd.
  if (d == 0) return 0;
  auto bit = [&](int i) { return (int)((v >> i) & 1); };
  // True when any bit below bit d-1 is set; with d == 1 there are no such bits.
  const bool low = d >= 2 && (v & (((u128)1 << (d - 1)) - 1)) != 0;
  switch (vxrm) {
    case 0: return bit(d - 1);
    case 1: return bit(d - 1) & ((low ? 1 : 0) | bit(d));
    case 2: return 0;
    default: return !bit(d) && (bit(d - 1) || low);
  }
}
uint64_t roundoff_u(u128 v, int d, int vxrm) { return (uint64_t)((v >> d) + round_inc(v, d, vxrm)); }
// Shifts the signed value arithmetically but tests its two's-complement bits through the unsigned
// view; the sum is truncated to 64 bits.
int64_t roundoff_s(s128 v, int d, int vxrm) { return (int64_t)((v >> d) + round_inc((u128)v, d, vxrm)); }

// PLAIN keeps SEW throughout; MASKD writes a mask; WIDE writes 2*SEW; WIDE_W also reads vs2 at
// 2*SEW; NARROW reads vs2 at 2*SEW and writes SEW; EXT reads vs2 at SEW divided by the factor;
// UNARY selects the operation through the vs1 field.
enum Kind { PLAIN, MASKD, WIDE, WIDE_W, NARROW, EXT, UNARY };

struct Op {
  const char *name;
  // Selects the OPIV* or the OPMV* funct3 when the test encodes the word.
  int group;          // 'I' or 'M'
  uint32_t funct6;
  // Each letter is an allowed operand form; the test picks one of them at random.
  const char *forms;  // of "VXI"
  Kind kind;
  int vs1field;       // unary sub-opcode, or the extension factor for EXT
  bool carry;         // m is an operand (every element processed)
  bool imm_unsigned;  // the .vi immediate is a zero-extended shift amount
};

// Entries that share funct6 0b010010 are told apart by vs1field. The vzext/vsext pairs share a
// factor, and the sign choice is taken from the second letter of the name.
const Op kOps[] = {
    {"vadd", 'I', 0b000000, "VXI", PLAIN, 0, false, false},
    {"vandn", 'I', 0b000001, "VX", PLAIN, 0, false, false},
    {"vsub", 'I', 0b000010, "VX", PLAIN, 0, false, false},
    {"vrsub", 'I', 0b000011, "XI", PLAIN, 0, false, false},
    {"vminu", 'I', 0b000100, "VX", PLAIN, 0, false, false},
    {"vmin", 'I', 0b000101, "VX", PLAIN, 0, false, false},
    {"vmaxu", 'I', 0b000110, "VX", PLAIN, 0, false, false},
    {"vmax", 'I', 0b000111, "VX", PLAIN, 0, false, false},
    {"vand", 'I', 0b001001, "VXI", PLAIN, 0, false, false},
    {"vor", 'I', 0b001010, "VXI", PLAIN, 0, false, false},
    {"vxor", 'I', 0b001011, "VXI", PLAIN, 0, false, false},
    {"vadc", 'I', 0b010000, "VXI", PLAIN, 0, true, false},
    {"vmadc", 'I', 0b010001, "VXI", MASKD, 0, true, false},
    {"vsbc", 'I', 0b010010, "VX", PLAIN, 0, true, false},
    {"vmsbc", 'I', 0b010011, "VX", MASKD, 0, true, false},
    {"vror", 'I', 0b010100, "VXI", PLAIN, 0, false, true},
    {"vrol", 'I', 0b010101, "VX", PLAIN, 0, false, false},
    {"vmerge", 'I', 0b010111, "VXI", PLAIN, 0, true, false},
    {"vmseq", 'I', 0b011000, "VXI", MASKD, 0, false, false},
    {"vmsne", 'I', 0b011001, "VXI", MASKD, 0, false, false},
    {"vmsltu", 'I', 0b011010, "VX", MASKD, 0, false, false},
    {"vmslt", 'I', 0b011011, "VX", MASKD, 0, false, false},
    {"vmsleu", 'I', 0b011100, "VXI", MASKD, 0, false, false},
    {"vmsle", 'I', 0b011101, "VXI", MASKD, 0, false, false},
    {"vmsgtu", 'I', 0b011110, "XI", MASKD, 0, false, false},
    {"vmsgt", 'I', 0b011111, "XI", MASKD, 0, false, false},
    {"vsaddu", 'I', 0b100000, "VXI", PLAIN, 0, false, false},
    {"vsadd", 'I', 0b100001, "VXI", PLAIN, 0, false, false},
    {"vssubu", 'I', 0b100010, "VX", PLAIN, 0, false, false},
    {"vssub", 'I', 0b100011, "VX", PLAIN, 0, false, false},
    {"vsll", 'I', 0b100101, "VXI", PLAIN, 0, false, true},
    {"vsmul", 'I', 0b100111, "VX", PLAIN, 0, false, false},
    {"vsrl", 'I', 0b101000, "VXI", PLAIN, 0, false, true},
    {"vsra", 'I', 0b101001, "VXI", PLAIN, 0, false, true},
    {"vssrl", 'I', 0b101010, "VXI", PLAIN, 0, false, true},
    {"vssra", 'I', 0b101011, "VXI", PLAIN, 0, false, true},
    {"vnsrl", 'I', 0b101100, "VXI", NARROW, 0, false, true},
    {"vnsra", 'I', 0b101101, "VXI", NARROW, 0, false, true},
    {"vnclipu", 'I', 0b101110, "VXI", NARROW, 0, false, true},
    {"vnclip", 'I', 0b101111, "VXI", NARROW, 0, false, true},
    {"vwsll", 'I', 0b110101, "VXI", WIDE, 0, false, true},
    {"vaaddu", 'M', 0b001000, "VX", PLAIN, 0, false, false},
    {"vaadd", 'M', 0b001001, "VX", PLAIN, 0, false, false},
    {"vasubu", 'M', 0b001010, "VX", PLAIN, 0, false, false},
    {"vasub", 'M', 0b001011, "VX", PLAIN, 0, false, false},
    {"vzext.vf2", 'M', 0b010010, "V", EXT, 2, false, false},
    {"vsext.vf2", 'M', 0b010010, "V", EXT, 2, false, false},
    {"vzext.vf4", 'M', 0b010010, "V", EXT, 4, false, false},
    {"vsext.vf4", 'M', 0b010010, "V", EXT, 4, false, false},
    {"vzext.vf8", 'M', 0b010010, "V", EXT, 8, false, false},
    {"vsext.vf8", 'M', 0b010010, "V", EXT, 8, false, false},
    {"vbrev8", 'M', 0b010010, "V", UNARY, 0b01000, false, false},
    {"vrev8", 'M', 0b010010, "V", UNARY, 0b01001, false, false},
    {"vbrev", 'M', 0b010010, "V", UNARY, 0b01010, false, false},
    {"vclz", 'M', 0b010010, "V", UNARY, 0b01100, false, false},
    {"vctz", 'M', 0b010010, "V", UNARY, 0b01101, false, false},
    {"vcpop.v", 'M', 0b010010, "V", UNARY, 0b01110, false, false},
    {"vdivu", 'M', 0b100000, "VX", PLAIN, 0, false, false},
    {"vdiv", 'M', 0b100001, "VX", PLAIN, 0, false, false},
    {"vremu", 'M', 0b100010, "VX", PLAIN, 0, false, false},
    {"vrem", 'M', 0b100011, "VX", PLAIN, 0, false, false},
    {"vmulhu", 'M', 0b100100, "VX", PLAIN, 0, false, false},
    {"vmul", 'M', 0b100101, "VX", PLAIN, 0, false, false},
    {"vmulhsu", 'M', 0b100110, "VX", PLAIN, 0, false, false},
    {"vmulh", 'M', 0b100111, "VX", PLAIN, 0, false, false},
    {"vmadd", 'M', 0b101001, "VX", PLAIN, 0, false, false},
    {"vnmsub", 'M', 0b101011, "VX", PLAIN, 0, false, false},
    {"vmacc", 'M', 0b101101, "VX", PLAIN, 0, false, false},
    {"vnmsac", 'M', 0b101111, "VX", PLAIN, 0, false, false},
    {"vwaddu", 'M', 0b110000, "VX", WIDE, 0, false, false},
    {"vwadd", 'M', 0b110001, "VX", WIDE, 0, false, false},
    {"vwsubu", 'M', 0b110010, "VX", WIDE, 0, false, false},
    {"vwsub", 'M', 0b110011, "VX", WIDE, 0, false, false},
    {"vwaddu.w", 'M', 0b110100, "VX", WIDE_W, 0, false, false},
    {"vwadd.w", 'M', 0b110101, "VX", WIDE_W, 0, false, false},
    {"vwsubu.w", 'M', 0b110110, "VX", WIDE_W, 0, false, false},
    {"vwsub.w", 'M', 0b110111, "VX", WIDE_W, 0, false, false},
    {"vwmulu", 'M', 0b111000, "VX", WIDE, 0, false, false},
    {"vwmulsu", 'M', 0b111010, "VX", WIDE, 0, false, false},
    {"vwmul", 'M', 0b111011, "VX", WIDE, 0, false, false},
    {"vwmaccu", 'M', 0b111100, "VX", WIDE, 0, false, false},
    {"vwmacc", 'M', 0b111101, "VX", WIDE, 0, false, false},
    {"vwmaccus", 'M', 0b111110, "X", WIDE, 0, false, false},
    {"vwmaccsu", 'M', 0b111111, "VX", WIDE, 0, false, false},
};

// The element result of one operation.  x: vs2 element (raw, at its own
// width); y: second operand as SEW raw bits; d: old destination element;
// m: mask bit.  Sets sat when the result saturated.
uint64_t model_op(const std::string &n, int s, uint64_t x, uint64_t y, uint64_t d,
                  int m, bool masked, int vxrm, bool &sat) {
  // x and y arrive already limited to SEW bits, except x for the 2*SEW forms; results are not
  // masked because Regs::set truncates them, but MASKD results must be exactly 0 or 1.
  const uint64_t M = mask_of(s);
  const int64_t sX = sx(x, s), sY = sx(y, s);
  // For s=8, M=0xff gives smax=127 and smin=-128.
  const int64_t smax = (int64_t)(M >> 1), smin = -smax - 1;
  auto clamp = [&](s128 v) -> uint64_t {
    if (v > smax) { sat = true; return (uint64_t)smax; }
    if (v < smin) { sat = true; return (uint64_t)smin; }
    return (uint64_t)v;
  };
  // Shift amounts use the low log2(SEW) bits, or log2(2*SEW) for widening and narrowing shifts:
  // with s=32 and y=37, sh=5 and sh2=37.
  const int sh = (int)(y & (s - 1)), sh2 = (int)(y & (2 * s - 1));
  if (n == "vadd") return x + y;
  if (n == "vsub") return x - y;
  if (n == "vrsub") return y - x;
  if (n == "vandn") return x & ~y;
  if (n == "vminu") return x < y ? x : y;
  if (n == "vmin") return sX < sY ? x : y;
  if (n == "vmaxu") return x > y ? x : y;
  if (n == "vmax") return sX > sY ? x : y;
  if (n == "vand") return x & y;
  if (n == "vor") return x | y;
  if (n == "vxor") return x ^ y;
  if (n == "vadc") return x + y + m;
  if (n == "vsbc") return x - y - m;
  // The carry-out is bit s of the full sum: with s=8, x=0xff and y=1 the sum is 0x100, giving 1.
  // The unmasked form has no carry-in.
  if (n == "vmadc") return (uint64_t)((((u128)x + y + (masked ? m : 0)) >> s) & 1);
  if (n == "vmsbc") return (u128)x < (u128)y + (masked ? m : 0);
  // The unmasked encoding is vmv.v, which always takes y; the masked form picks y where m is 1.
  if (n == "vmerge") return (masked ? m : 1) ? y : x;
  if (n == "vmseq") return x == y;
  if (n == "vmsne") return x != y;
  if (n == "vmsltu") return x < y;
  if (n == "vmslt") return sX < sY;
  if (n == "vmsleu") return x <= y;
  if (n == "vmsle") return sX <= sY;
  if (n == "vmsgtu") return x > y;
  if (n == "vmsgt") return sX > sY;
  if (n == "vsaddu") {
    u128 r = (u128)x + y;
    // With s=8, 0xf0+0x20=0x110 exceeds 0xff, so the result saturates to 0xff and vxsat is set.
    if (r > M) { sat = true; return M; }
    return (uint64_t)r;
  }
  if (n == "vsadd") return clamp((s128)sX + sY);
  if (n == "vssubu") {
    if (x < y) { sat = true; return 0; }
    return x - y;
  }
  if (n == "vssub") return clamp((s128)sX - sY);
  // The sum keeps its extra bit in 128 bits before the rounded shift by one: with vxrm 0, 1+2=3
  // gives 1 plus rounding bit 1, so 2.
  if (n == "vaaddu") return roundoff_u((u128)x + y, 1, vxrm);
  if (n == "vaadd") return (uint64_t)roundoff_s((s128)sX + sY, 1, vxrm);
  // The unsigned operands are subtracted as signed 128-bit values, so a negative difference keeps
  // its sign through the shift.
  if (n == "vasubu") return (uint64_t)roundoff_s((s128)x - (s128)y, 1, vxrm);
  if (n == "vasub") return (uint64_t)roundoff_s((s128)sX - sY, 1, vxrm);
  if (n == "vsmul") {
    // Only smin*smin overflows after the shift by s-1: with s=8, -128*-128=16384, and 16384>>7=128
    // exceeds 127.
    if (sX == smin && sY == smin) { sat = true; return (uint64_t)smax; }
    return clamp(roundoff_s((s128)sX * sY, s - 1, vxrm));
  }
  if (n == "vsll") return x << sh;
  if (n == "vsrl") return x >> sh;
  if (n == "vsra") return (uint64_t)(sX >> sh);
  if (n == "vssrl") return roundoff_u(x, sh, vxrm);
  if (n == "vssra") return (uint64_t)roundoff_s(sX, sh, vxrm);
  // k == 0 is split out so that x is never shifted by s, which is undefined when s is 64. For .vi,
  // y carries the 6-bit immediate.
  if (n == "vror") {
    const int k = (int)(y & (s - 1));
    return k ? ((x >> k) | (x << (s - k))) & M : x;
  }
  if (n == "vrol") return sh ? ((x << sh) | (x >> (s - sh))) & M : x;
  // Division by zero yields all ones and remainder by zero yields the dividend; the smin/-1
  // overflow returns the dividend as quotient and 0 as remainder.
  if (n == "vdivu") return y == 0 ? M : x / y;
  if (n == "vdiv") {
    if (y == 0) return M;
    if (sX == smin && sY == -1) return x;
    return (uint64_t)(sX / sY);
  }
  if (n == "vremu") return y == 0 ? x : x % y;
  if (n == "vrem") {
    if (y == 0) return x;
    if (sX == smin && sY == -1) return 0;
    return (uint64_t)(sX % sY);
  }
  if (n == "vmulhu") return (uint64_t)(((u128)x * y) >> s);
  if (n == "vmul") return x * y;
  // vs2 is taken as signed and the scalar or vs1 as unsigned; both fit in 128 bits even at SEW 64.
  if (n == "vmulhsu") return (uint64_t)(((s128)sX * (s128)(u128)y) >> s);
  if (n == "vmulh") return (uint64_t)(((s128)sX * sY) >> s);
  // y is vs1 or rs1, d is the old vd and x is vs2: vmadd gives vs1*vd+vs2, and vmacc gives
  // vs1*vs2+vd.
  if (n == "vmadd") return y * d + x;
  if (n == "vnmsub") return x - y * d;
  if (n == "vmacc") return y * x + d;
  if (n == "vnmsac") return d - y * x;
  if (n == "vbrev8" || n == "vbrev" || n == "vrev8") {
    uint64_t r = 0;
    for (int i = 0; i < s; i++) {
      // vbrev8 mirrors bits inside each byte (bit 1 goes to 6). vrev8 reverses byte order: with
      // s=32, bit 3 of byte 0 goes to 27 and bit 8 goes to 16.
      int j = n == "vbrev" ? s - 1 - i : n == "vbrev8" ? (i & ~7) + 7 - (i & 7) : (s - 8 - (i & ~7)) + (i & 7);
      r |= ((x >> i) & 1) << j;
    }
    return r;
  }
  // A zero element counts to s for both clz and ctz.
  if (n == "vclz") { int c = 0; while (c < s && !((x >> (s - 1 - c)) & 1)) c++; return (uint64_t)c; }
  if (n == "vctz") { int c = 0; while (c < s && !((x >> c) & 1)) c++; return (uint64_t)c; }
  if (n == "vcpop.v") { int c = 0; for (int i = 0; i < s; i++) c += (x >> i) & 1; return (uint64_t)c; }
  // Widening: x is SEW (2*SEW for the .w forms), result 2*SEW.
  if (n == "vwaddu") return x + y;
  // Widening runs in 64 bits, which the test's exclusion of SEW 64 for wide kinds allows:
  // 0xffffffff squared still fits.
  if (n == "vwadd") return (uint64_t)(sX + sY);
  if (n == "vwsubu") return x - y;
  if (n == "vwsub") return (uint64_t)(sX - sY);
  if (n == "vwaddu.w") return x + y;
  if (n == "vwadd.w") return (uint64_t)(sx(x, 2 * s) + sY);
  if (n == "vwsubu.w") return x - y;
  if (n == "vwsub.w") return (uint64_t)(sx(x, 2 * s) - sY);
  if (n == "vwmulu") return x * y;
  // vwmulsu signs vs2 only; vwmaccsu signs vs1 and not vs2; vwmaccus signs vs2 and takes rs1 as
  // unsigned.
  if (n == "vwmulsu") return (uint64_t)(sX * (int64_t)y);
  if (n == "vwmul") return (uint64_t)(sX * sY);
  if (n == "vwmaccu") return x * y + d;
  if (n == "vwmacc") return (uint64_t)(sX * sY) + d;
  if (n == "vwmaccsu") return (uint64_t)(sY * (int64_t)x) + d;
  if (n == "vwmaccus") return (uint64_t)((int64_t)y * sX) + d;
  if (n == "vwsll") return x << sh2;
  // Narrowing: x is 2*SEW.
  if (n == "vnsrl") return x >> sh2;
  if (n == "vnsra") return (uint64_t)(sx(x, 2 * s) >> sh2);
  if (n == "vnclipu") {
    // With s=8, x=0x1234, shift 4 and vxrm 0, the result 0x123 plus a zero increment exceeds 0xff,
    // so it clips to 0xff and sets sat.
    uint64_t r = roundoff_u(x, sh2, vxrm);
    if (r > M) { sat = true; return M; }
    return r;
  }
  if (n == "vnclip") return clamp(roundoff_s(sx(x, 2 * s), sh2, vxrm));
  // Any table name without a branch here is reported, and 0 is used as its result.
  ADD_FAILURE() << "no model for " << n;
  return 0;
}

struct Config {
  int vsew, vlmul, vta, vma, vxrm;
  uint64_t vl;
  int sew() const { return 8 << vsew; }
  // vlmul 0..3 give 1, 2, 4 and 8; 5, 6 and 7 give 1/8, 1/4 and 1/2.
  double lmul() const { return vlmul < 4 ? (double)(1 << vlmul) : 1.0 / (1 << (8 - vlmul)); }
  // VLEN 128 / SEW * LMUL: SEW 32 with LMUL 1/2 gives 2.
  int vlmax() const { return (int)(128 / sew() * lmul()); }
  // A fractional LMUL still occupies one whole register.
  int group() const { return lmul() < 1 ? 1 : (int)lmul(); }
};

class Rng {
 public:
  explicit Rng(uint64_t seed) : g_(seed) {}
  uint64_t u64() { return g_(); }
  int below(int n) { return (int)(g_() % (uint64_t)n); }
  bool chance(int pct) { return below(100) < pct; }
  // Scalars biased toward the boundary values of every width.
  uint64_t scalar() {
    static const uint64_t edges[] = {0, 1, 2, ~0ull, 0x7f, 0x80, 0x7fff, 0x8000, 0x7fffffff,
                                     0x80000000, 0x7fffffffffffffffull, 0x8000000000000000ull, 17, 33};
    return chance(40) ? edges[below((int)(sizeof edges / sizeof edges[0]))] : u64();
  }

 private:
  std::mt19937_64 g_;
};

Config random_config(Rng &r) {
  for (;;) {
    Config c;
    c.vsew = r.below(4);
    // Encoding 4 is left out, so only valid LMUL settings are drawn.
    static const int lmuls[] = {5, 6, 7, 0, 1, 2, 3};
    c.vlmul = lmuls[r.below(7)];
    // Rejects SEW above 64*LMUL for fractional LMUL: LMUL 1/8 allows only SEW 8, and LMUL 1/4
    // allows up to 16.
    if (c.sew() > 64 * std::min(1.0, c.lmul())) continue;
    c.vta = r.below(2);
    c.vma = r.below(2);
    c.vxrm = r.below(4);
    const int vlmax = c.vlmax();
    // 30% of draws use vl = VLMAX, and the rest are uniform over 0..VLMAX.
    c.vl = r.chance(30) ? (uint64_t)vlmax : (uint64_t)r.below(vlmax + 1);
    return c;
  }
}

// Picks a register group base aligned to `size`, avoiding v0 and the
// registers already taken.
int pick_group(Rng &r, int size, uint32_t &taken) {
  for (;;) {
    // The base is a multiple of size, so groups are aligned; base 0 is redrawn so that v0 stays
    // free as the mask.
    int base = size * r.below(32 / size);
    if (base == 0) continue;
    // Marks size registers starting at base; a clash with an earlier group forces a redraw, so the
    // groups are disjoint.
    uint32_t bits = (size == 32 ? ~0u : ((1u << size) - 1)) << base;
    if (taken & bits) continue;
    taken |= bits;
    return base;
  }
}

struct Case {
  std::string text;
  uint32_t word;
};

// Model of one element-wise instruction on the model state.
void model_elementwise(const Op &op, char form, const Config &c, bool masked, int vd,
                       int vs2, int vs1, uint64_t rs1, uint32_t word, Regs &R,
                       bool &sat) {
  const int s = c.sew();
  // 1 stands for a mask destination, written bit by bit.
  const int deew = (op.kind == WIDE || op.kind == WIDE_W) ? 2 * s : op.kind == MASKD ? 1 : s;
  // For EXT the source is narrower: SEW 32 with vf4 reads 8-bit elements.
  const int xeew = (op.kind == WIDE_W || op.kind == NARROW) ? 2 * s
                   : op.kind == EXT ? s / op.vs1field : s;
  // When vl is 0 nothing changes, not even the mask-destination or agnostic tail.
  if (c.vl == 0) return;  // vstart >= vl: no element, no tail
  // The snapshot lets sources read pre-instruction values when vd overlaps vs2.
  const Regs in = R;  // sources as they were before the instruction
  std::string name = op.name;
  for (uint64_t i = 0; i < c.vl; i++) {
    const int m = in.bit(0, (int)i);
    // Carry ops take m as an operand, so they process every element even when masked.
    if (masked && !op.carry && !m) {
      // Masked-off elements become all ones when vma is set and stay undisturbed otherwise.
      if (c.vma) {
        if (deew == 1) R.set_bit(vd, (int)i, 1); else R.set(vd, (int)i, deew, ~0ull);
      }
      continue;
    }
    const uint64_t x = in.get(vs2, (int)i, xeew);
    uint64_t y = 0;
    if (form == 'V') y = in.get(vs1, (int)i, s);
    else if (form == 'X') y = rs1 & mask_of(s);
    else {
      // The immediate is bits 19:15 of the word.
      const uint32_t imm = (word >> 15) & 31;
      // vror has a 6-bit immediate whose top bit is word bit 26.
      if (name == "vror") y = imm | (((word >> 26) & 1) << 5);
      else if (op.imm_unsigned) y = imm;
      else y = (uint64_t)sx(imm, 5) & mask_of(s);
    }
    uint64_t r;
    if (op.kind == EXT) {
      // The second letter tells vsext from vzext.
      r = name[1] == 's' ? (uint64_t)sx(x, xeew) : x;
    } else {
      // The old destination element is read only for multiply-add use; mask destinations pass 0.
      const uint64_t d = deew == 1 ? 0 : in.get(vd, (int)i, deew);
      r = model_op(name, s, x, y, d, m, masked, c.vxrm, sat);
    }
    if (deew == 1) R.set_bit(vd, (int)i, r != 0); else R.set(vd, (int)i, deew, r);
  }
  if (deew == 1) {
    // A mask destination's tail is filled with ones through bit 127, whatever vta is.
    for (int i = (int)c.vl; i < 128; i++) R.set_bit(vd, i, 1);
  } else if (c.vta) {
    // With LMUL >= 1 the tail runs to VLMAX; with fractional LMUL it runs to the end of the
    // register: SEW 8, LMUL 1/2 and vl 3 fill elements 3..15.
    const int end = c.lmul() >= 1 ? c.vlmax() : 128 / deew;
    for (int i = (int)c.vl; i < end; i++) R.set(vd, i, deew, ~0ull);
  }
}

void load_state(const Config &c, Rng &r) {
  // Every register gets random contents, so unmodelled writes show up as differences.
  for (int i = 0; i < 32; i++) { cpu.vr[i]._64[0] = r.u64(); cpu.vr[i]._64[1] = r.u64(); }
  set_config(vtype_of(c.vsew, c.vlmul, c.vta, c.vma), c.vl);
  csr_array[CSR_VXRM] = (uint64_t)c.vxrm;
  csr_array[CSR_VXSAT] = 0;
  // vcsr holds vxrm in bits 2:1 and a cleared vxsat in bit 0.
  csr_array[CSR_VCSR] = (uint64_t)c.vxrm << 1;
}

class VectorDiff : public ::testing::Test {
 protected:
  // cosim_set_ramsize is called before cosim_init, so each test starts from a freshly initialised
  // interpreter.
  void SetUp() override {
    cosim_set_ramsize(kRamSize);
    cosim_init();
  }
};

void expect_state(const Regs &R, const std::string &what) {
  for (int reg = 0; reg < 32; reg++) {
    // Only the first differing register is reported, then the check stops.
    if (memcmp(cpu.vr[reg]._8, &R.b[reg * 16], 16) != 0) {
      ADD_FAILURE() << what << ": v" << reg << " differs";
      return;
    }
  }
}

std::string describe(const char *name, char form, const Config &c, bool masked, int vd,
                     int vs2, int vs1, uint64_t rs1) {
  char buf[200];
  snprintf(buf, sizeof buf, "%s.%c vd=v%d vs2=v%d vs1/rs1=%d x=0x%" PRIx64
           " sew=%d vlmul=%d vl=%" PRIu64 " vta=%d vma=%d vxrm=%d masked=%d",
           name, form, vd, vs2, vs1, rs1, c.sew(), c.vlmul, c.vl, c.vta, c.vma, c.vxrm, masked);
  return buf;
}

TEST_F(VectorDiff, ElementwiseAgainstModel) {
  // Each seed builds its own Rng, so every seed's sequence of cases can be reproduced on its own.
  for (uint64_t seed : {1u, 2u, 3u}) {
    Rng r(seed);
    int failures = 0;
    for (int iter = 0; iter < 6000 && failures < 5; iter++) {
      const Op &op = kOps[r.below((int)(sizeof kOps / sizeof kOps[0]))];
      const Config c = random_config(r);
      const bool wide = op.kind == WIDE || op.kind == WIDE_W || op.kind == NARROW;
      // Widening and narrowing need 2*SEW <= 64 and 2*LMUL <= 8.
      if (wide && (c.vsew == 3 || c.lmul() > 4)) continue;
      // Extension needs a source EEW of at least 8 and an EMUL of at least 1/8: SEW 16 with vf4
      // would need EEW 4 and is skipped.
      if (op.kind == EXT && (c.sew() / op.vs1field < 8 || c.lmul() / op.vs1field < 0.125)) continue;
      const char form = op.forms[r.below((int)strlen(op.forms))];
      bool masked = r.chance(50);
      // vadc and vsbc exist only in masked form.
      if (op.carry && std::string(op.name) != "vmerge") masked = true;
      if (op.carry && std::string(op.name) != "vmerge" && std::string(op.name).find("vm") == 0)
        masked = r.chance(50);  // vmadc/vmsbc have both forms
      const int L = c.group();
      // The widening destination spans 2*LMUL registers (at least one), a mask destination spans
      // one, and the narrowing destination spans LMUL.
      const int dsize = (wide && op.kind != NARROW) ? std::max(1, (int)(2 * c.lmul())) : op.kind == MASKD ? 1 : L;
      const int xsize = (op.kind == WIDE_W || op.kind == NARROW) ? std::max(1, (int)(2 * c.lmul()))
                        : op.kind == EXT ? std::max(1, (int)(c.lmul() / op.vs1field)) : L;
      uint32_t taken = 0;
      int vd = pick_group(r, dsize, taken);
      int vs2 = pick_group(r, xsize, taken);
      const int vs1g = pick_group(r, L, taken);
      // Same-width in-place forms are legal: exercise them now and then.
      if ((op.kind == PLAIN || op.kind == UNARY) && r.chance(20)) vd = vs2;
      uint64_t rs1 = r.scalar();
      int vs1 = vs1g;
      uint32_t f3 = op.group == 'I' ? (form == 'V' ? OPIVV : form == 'X' ? OPIVX : OPIVI)
                                    : (form == 'V' ? OPMVV : OPMVX);
      // GPR x0 is avoided so that the scalar really reaches the instruction.
      if (form == 'X') { vs1 = 1 + r.below(31); cpu.gpr[vs1]._64 = rs1; }
      if (form == 'I') vs1 = r.below(32);
      uint32_t funct6 = op.funct6;
      if (op.kind == UNARY) vs1 = op.vs1field;
      if (op.kind == EXT) {
        // The vs1 codes are 2/3 for vf8, 4/5 for vf4 and 6/7 for vf2, with the odd code meaning
        // signed: vsext.vf4 gives 5.
        const int code = op.vs1field == 8 ? 2 : op.vs1field == 4 ? 4 : 6;
        vs1 = code + (op.name[1] == 's' ? 1 : 0);
      }
      const bool vmerge = std::string(op.name) == "vmerge";
      // The model still reads v0 as x here, but unmasked vmerge uses only y.
      if (vmerge && !masked) vs2 = 0;  // vmv.v.*: vs2 field 0
      // vm = 0 encodes the masked form.
      uint32_t word = opv(funct6, masked ? 0 : 1, (uint32_t)vs2, (uint32_t)vs1, f3, (uint32_t)vd);
      // Setting bit 26 after encoding still reaches the model, because the model reads the
      // immediate from word.
      if (std::string(op.name) == "vror" && form == 'I' && r.chance(50)) word |= 1u << 26;

      load_state(c, r);
      // Writes rs1 again after load_state, just before the run.
      if (form == 'X') cpu.gpr[vs1]._64 = rs1;
      if (r.chance(5)) {
        // A non-zero vstart, below or beyond vl: refused, nothing written.
        csr_array[CSR_VSTART] = 1 + (uint64_t)r.below((int)c.vl + 2);
        const Snapshot before = Snapshot::take();
        // The expected return is 2, the illegal-instruction cause, and the whole state must stay
        // as it was.
        EXPECT_EQ(run_insn(word), 2) << op.name;
        EXPECT_TRUE(Snapshot::take() == before) << op.name << ": state changed";
        continue;
      }
      Regs R;
      // The model starts from the exact randomised registers, taken after load_state and before
      // run_insn.
      memcpy(R.b, cpu.vr, sizeof R.b);
      bool sat = false;
      model_elementwise(op, form, c, masked, vd, vs2, vs1, rs1, word, R, sat);

      const std::string what = describe(op.name, form, c, masked, vd, vs2, vs1, rs1);
      const int cause = run_insn(word);
      if (cause != 0) {
        ADD_FAILURE() << what << ": raised " << cause;
        failures++;
        continue;
      }
      // Records earlier failures, so an iteration counts toward the limit only if it adds one.
      const int before = ::testing::Test::HasFailure();
      expect_state(R, what);
      EXPECT_EQ(csr_array[CSR_VXSAT], sat ? 1u : 0u) << what;
      EXPECT_EQ(csr_array[CSR_VCSR], (uint64_t)c.vxrm << 1 | (sat ? 1 : 0)) << what;
      EXPECT_EQ(csr_array[CSR_VSTART], 0u) << what;
      // mstatus bits 10:9 are the vector-state field; 3 means Dirty.
      EXPECT_EQ((csr_array[CSR_MSTATUS] >> 9) & 3, 3u) << what;
      if (!before && ::testing::Test::HasFailure()) failures++;
    }
  }
}

// Permutation and mask instructions against the model.
enum PKind { GATHER, GATHER16, SLIDEUP, SLIDEDOWN, SLIDE1UP, SLIDE1DOWN, COMPRESS, IOTA, VID,
             MLOGIC, MSETFIRST, CPOP, FIRST };

struct POp {
  const char *name;
  PKind kind;
  uint32_t funct3, funct6;
  // MLOGIC indexes the truth-table array with this value; MSETFIRST uses 1 for sbf, 2 for sof and
  // 3 for sif.
  int sub;  // vs1 sub-opcode, or the logic / set-first variant
};

const POp kPerm[] = {
    {"vrgather.vv", GATHER, OPIVV, 0b001100, 0}, {"vrgather.vx", GATHER, OPIVX, 0b001100, 0},
    {"vrgather.vi", GATHER, OPIVI, 0b001100, 0}, {"vrgatherei16.vv", GATHER16, OPIVV, 0b001110, 0},
    {"vslideup.vx", SLIDEUP, OPIVX, 0b001110, 0}, {"vslideup.vi", SLIDEUP, OPIVI, 0b001110, 0},
    {"vslidedown.vx", SLIDEDOWN, OPIVX, 0b001111, 0}, {"vslidedown.vi", SLIDEDOWN, OPIVI, 0b001111, 0},
    {"vslide1up.vx", SLIDE1UP, OPMVX, 0b001110, 0}, {"vslide1down.vx", SLIDE1DOWN, OPMVX, 0b001111, 0},
    {"vcompress.vm", COMPRESS, OPMVV, 0b010111, 0}, {"viota.m", IOTA, OPMVV, 0b010100, 0b10000},
    {"vid.v", VID, OPMVV, 0b010100, 0b10001},
    {"vmandn.mm", MLOGIC, OPMVV, 0b011000, 0}, {"vmand.mm", MLOGIC, OPMVV, 0b011001, 1},
    {"vmor.mm", MLOGIC, OPMVV, 0b011010, 2}, {"vmxor.mm", MLOGIC, OPMVV, 0b011011, 3},
    {"vmorn.mm", MLOGIC, OPMVV, 0b011100, 4}, {"vmnand.mm", MLOGIC, OPMVV, 0b011101, 5},
    {"vmnor.mm", MLOGIC, OPMVV, 0b011110, 6}, {"vmxnor.mm", MLOGIC, OPMVV, 0b011111, 7},
    {"vmsbf.m", MSETFIRST, OPMVV, 0b010100, 0b00001}, {"vmsof.m", MSETFIRST, OPMVV, 0b010100, 0b00010},
    {"vmsif.m", MSETFIRST, OPMVV, 0b010100, 0b00011}, {"vcpop.m", CPOP, OPMVV, 0b010000, 0b10000},
    {"vfirst.m", FIRST, OPMVV, 0b010000, 0b10001},
};

TEST_F(VectorDiff, PermutationAndMaskAgainstModel) {
  for (uint64_t seed : {11u, 12u, 13u}) {
    Rng r(seed);
    int failures = 0;
    for (int iter = 0; iter < 4000 && failures < 5; iter++) {
      const POp &op = kPerm[r.below((int)(sizeof kPerm / sizeof kPerm[0]))];
      const Config c = random_config(r);
      const int s = c.sew(), L = c.group(), vlmax = c.vlmax();
      // EMUL of the 16-bit index operand: SEW 64 with LMUL 1/2 gives 1/8, while SEW 8 with LMUL 8
      // gives 16 and is skipped.
      double emul16 = 16.0 / s * c.lmul();
      if (op.kind == GATHER16 && (emul16 < 0.125 || emul16 > 8)) continue;
      // These ops read and write single mask registers.
      const bool mask_only = op.kind == MLOGIC || op.kind == MSETFIRST || op.kind == CPOP || op.kind == FIRST;
      bool masked = r.chance(50);
      // vcompress and the mask-logical ops are modelled only in unmasked form.
      if (op.kind == COMPRESS || op.kind == MLOGIC) masked = false;
      uint32_t taken = 0;
      const int vd = pick_group(r, mask_only ? 1 : L, taken);
      const int vs2 = pick_group(r, (op.kind == IOTA || mask_only) ? 1 : L, taken);
      const int vs1size = op.kind == GATHER16 ? std::max(1, (int)emul16) : op.kind == GATHER ? L : 1;
      int vs1 = pick_group(r, vs1size, taken);
      int rd = 1 + r.below(31);
      // Half the scalars are small, up to VLMAX+2, so slides and indices often land in range.
      uint64_t rs1 = r.chance(50) ? (uint64_t)r.below(vlmax + 3) : r.scalar();
      if (op.funct3 == OPIVI) vs1 = r.below(32);
      if (op.funct3 == OPIVX || op.funct3 == OPMVX) vs1 = 1 + r.below(31);
      // Unary mask and index ops carry their sub-opcode in the vs1 field.
      if (op.kind == IOTA || op.kind == VID || op.kind == MSETFIRST || op.kind == CPOP || op.kind == FIRST)
        vs1 = op.sub;
      const int vs2f = op.kind == VID ? 0 : vs2;
      // vcpop.m and vfirst.m write GPR rd; for every other op rd must keep old_rd.
      const int vdf = (op.kind == CPOP || op.kind == FIRST) ? rd : vd;
      const uint32_t word = opv(op.funct6, masked ? 0 : 1, (uint32_t)vs2f, (uint32_t)vs1, op.funct3, (uint32_t)vdf);

      load_state(c, r);
      if (op.funct3 == OPIVX || op.funct3 == OPMVX) cpu.gpr[vs1]._64 = rs1;
      // For .vi forms the offset or index is the unsigned 5-bit field.
      if (op.funct3 == OPIVI) rs1 = (uint64_t)vs1;
      const uint64_t old_rd = cpu.gpr[rd]._64;
      Regs R;
      memcpy(R.b, cpu.vr, sizeof R.b);
      const Regs in = R;
      uint64_t xres = old_rd;
      auto active = [&](uint64_t i) { return !masked || in.bit(0, (int)i); };
      // Inactive elements become all ones at SEW only when vma is set.
      auto off = [&](uint64_t i) { if (c.vma) R.set(vd, (int)i, s, ~0ull); };
      const int tail_end = c.lmul() >= 1 ? vlmax : 128 / s;
      // With vl 0 the tail is left alone.
      auto tail = [&](uint64_t from) { if (c.vta && c.vl) for (int i = (int)from; i < tail_end; i++) R.set(vd, i, s, ~0ull); };
      // Selects the expected vector-state field: 3 if the op is expected to write vector state, 1
      // otherwise.
      bool dirty = true;
      switch (op.kind) {
        case GATHER: case GATHER16:
          for (uint64_t i = 0; i < c.vl; i++) {
            if (!active(i)) { off(i); continue; }
            // vrgatherei16 reads 16-bit indices from its (smaller) vs1 group.
            const uint64_t idx = op.kind == GATHER16 ? in.get(vs1, (int)i, 16)
                                 : op.funct3 == OPIVV ? in.get(vs1, (int)i, s) : rs1;
            // Indices at or beyond VLMAX read 0: with VLMAX 4, index 7 gives 0.
            R.set(vd, (int)i, s, idx < (uint64_t)vlmax ? in.get(vs2, (int)idx, s) : 0);
          }
          tail(c.vl);
          break;
        case SLIDEUP:
          for (uint64_t i = 0; i < c.vl; i++) {
            // Elements below the offset stay undisturbed, whether active or not.
            if (i < rs1) continue;
            if (!active(i)) { off(i); continue; }
            R.set(vd, (int)i, s, in.get(vs2, (int)(i - rs1), s));
          }
          tail(c.vl);
          break;
        case SLIDEDOWN:
          for (uint64_t i = 0; i < c.vl; i++) {
            if (!active(i)) { off(i); continue; }
            // Computed in 128 bits so that a huge rs1 cannot wrap back into range.
            const u128 src = (u128)i + rs1;
            R.set(vd, (int)i, s, src < (u128)vlmax ? in.get(vs2, (int)src, s) : 0);
          }
          tail(c.vl);
          break;
        case SLIDE1UP: case SLIDE1DOWN:
          for (uint64_t i = 0; i < c.vl; i++) {
            if (!active(i)) { off(i); continue; }
            uint64_t v;
            // slide1up puts rs1 into element 0 and slide1down puts it into element vl-1; Regs::set
            // keeps the low SEW bits.
            if (op.kind == SLIDE1UP) v = i == 0 ? rs1 : in.get(vs2, (int)i - 1, s);
            else v = i + 1 == c.vl ? rs1 : in.get(vs2, (int)i + 1, s);
            R.set(vd, (int)i, s, v);
          }
          tail(c.vl);
          break;
        case COMPRESS: {
          int n = 0;
          for (uint64_t i = 0; i < c.vl; i++)
            if (in.bit(vs1, (int)i)) R.set(vd, n++, s, in.get(vs2, (int)i, s));
          if (c.vl) tail((uint64_t)n);
          break;
        }
        case IOTA: case VID: {
          uint64_t n = 0;
          for (uint64_t i = 0; i < c.vl; i++) {
            if (!active(i)) { off(i); continue; }
            R.set(vd, (int)i, s, op.kind == VID ? i : n);
            // An exclusive prefix count over active elements: vs2 bits 1,0,1 give 0,1,1.
            n += in.bit(vs2, (int)i);
          }
          if (c.vl) tail(c.vl); else dirty = false;
          break;
        }
        case MLOGIC:
          for (uint64_t i = 0; i < c.vl; i++) {
            const int a = in.bit(vs2, (int)i), b = in.bit(vs1, (int)i);
            // Ordered to match sub in kPerm: andn, and, or, xor, orn, nand, nor, xnor.
            static const std::function<int(int, int)> f[] = {
                [](int a, int b) { return a & !b; }, [](int a, int b) { return a & b; },
                [](int a, int b) { return a | b; }, [](int a, int b) { return a ^ b; },
                [](int a, int b) { return a | !b; }, [](int a, int b) { return !(a & b); },
                [](int a, int b) { return !(a | b); }, [](int a, int b) { return (int)(a == b); }};
            R.set_bit(vd, (int)i, f[op.sub](a, b));
          }
          // Bits from vl to 127 become ones; with vl 0 nothing is written.
          if (c.vl) for (int i = (int)c.vl; i < 128; i++) R.set_bit(vd, i, 1);
          else dirty = false;
          break;
        case MSETFIRST: {
          // Index of the first active set bit of vs2 (or vl when none).
          uint64_t first = c.vl;
          for (uint64_t i = 0; i < c.vl; i++) if (active(i) && in.bit(vs2, (int)i)) { first = i; break; }
          for (uint64_t i = 0; i < c.vl; i++) {
            if (!active(i)) { if (c.vma) R.set_bit(vd, (int)i, 1); continue; }
            // With first=2, sbf gives 1,1,0,0, sif gives 1,1,1,0 and sof gives 0,0,1,0. With no
            // set bit, first equals vl, so sbf and sif are all ones and sof is all zeros.
            int bit = op.sub == 1 ? i < first : op.sub == 3 ? i <= first : i == first;
            R.set_bit(vd, (int)i, bit);
          }
          if (c.vl) for (int i = (int)c.vl; i < 128; i++) R.set_bit(vd, i, 1);
          break;
        }
        case CPOP: case FIRST: {
          // When no bit is found, first stays all ones, which is vfirst's -1.
          uint64_t cnt = 0, first = ~0ull;
          for (uint64_t i = 0; i < c.vl; i++)
            if (active(i) && in.bit(vs2, (int)i)) { if (first == ~0ull) first = i; cnt++; }
          xres = op.kind == CPOP ? cnt : first;
          dirty = false;
          break;
        }
      }
      // With vl 0 these ops write nothing, so vector state is expected to stay clean.
      if (op.kind == COMPRESS && c.vl == 0) dirty = false;
      if ((op.kind == GATHER || op.kind == GATHER16 || op.kind == SLIDEUP || op.kind == SLIDEDOWN ||
           op.kind == SLIDE1UP || op.kind == SLIDE1DOWN) && c.vl == 0)
        dirty = false;

      // The form is a blank because the name already carries its suffix.
      const std::string what = describe(op.name, ' ', c, masked, vd, vs2, vs1, rs1);
      const int cause = run_insn(word);
      if (cause != 0) { ADD_FAILURE() << what << ": raised " << cause; failures++; continue; }
      const int before = ::testing::Test::HasFailure();
      expect_state(R, what);
      EXPECT_EQ(cpu.gpr[rd]._64, xres) << what;
      EXPECT_EQ(csr_array[CSR_VSTART], 0u) << what;
      EXPECT_EQ((csr_array[CSR_MSTATUS] >> 9) & 3, dirty ? 3u : 1u) << what;
      if (!before && ::testing::Test::HasFailure()) failures++;
    }
  }
}

}  // namespace
