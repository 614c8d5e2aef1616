/*
 * Decodes a fetched RISC-V instruction into the facts a commit record reports: its length, which
 * register file and register it writes, and whether it loads, stores or is a store-conditional.
 * decode_instr checks the low two bits. Any value other than 3 marks a 16-bit compressed encoding,
 * which goes to decode_compressed, and that decoder ignores the upper halfword. Both decoders
 * start from a default InstrInfo and only ever set fields, so an encoding they do not list comes
 * back with no write and no memory access.
 */
#include "instr_info.h"

namespace boardsim {

namespace {

InstrInfo decode_compressed(uint32_t b) {
  InstrInfo in;
  // Only the low halfword is kept, so the next halfword in the fetch word never shows in bits:
  // 0xdead0505 gives 0x0505.
  in.bits = b & 0xffff;
  in.rvc = true;
  const uint32_t funct3 = (b >> 13) & 7;
  const uint8_t rd_full = (b >> 7) & 31;
  const uint8_t rd_low = 8 + ((b >> 2) & 7);   // rd' of quadrant 0
  const uint8_t rs1_low = 8 + ((b >> 7) & 7);  // rd'/rs1' of quadrant 1
  // Both setters store the register number in the same rd field; int_write or fp_write tells which
  // file it names.
  auto set_int = [&](uint8_t rd) { in.int_write = true; in.rd = rd; };
  auto set_fp = [&](uint8_t rd) { in.fp_write = true; in.rd = rd; };
  switch (b & 3) {
    case 0:
      switch (funct3) {
        case 0: set_int(rd_low); break;                 // c.addi4spn
        case 1: set_fp(rd_low); in.is_load = true; break;  // c.fld
        case 2: case 3: set_int(rd_low); in.is_load = true; break;  // c.lw, c.ld
        // Quadrant 0 funct3 5 to 7 are the register-based stores, which write no register; funct3
        // 4 falls to the default with no effect.
        case 5: case 6: case 7: in.is_store = true; break;
        default: break;
      }
      break;
    case 1:
      switch (funct3) {
        case 0: case 1: case 2: case 3: set_int(rd_full); break;  // addi addiw li lui/addi16sp
        case 4: set_int(rs1_low); break;                          // shifts, andi, alu
        default: break;                                           // c.j, branches
      }
      break;
    case 2:
      switch (funct3) {
        case 0: set_int(rd_full); break;                   // c.slli
        case 1: set_fp(rd_full); in.is_load = true; break;  // c.fldsp
        case 2: case 3: set_int(rd_full); in.is_load = true; break;
        case 4: {
          // Bit 12 and rs2 choose among the funct3-4 forms. A non-zero rs2 writes rd. A zero rs2
          // with bit 12 set and rd non-zero links into x1, so 0x9502 gives rd 1. Every other
          // combination writes nothing.
          const bool bit12 = (b >> 12) & 1;
          const uint32_t rs2 = (b >> 2) & 31;
          if (rs2 != 0) set_int(rd_full);       // c.mv, c.add
          else if (bit12 && rd_full != 0) set_int(1);  // c.jalr
          break;                                // c.jr, c.ebreak
        }
        // Funct3 5 to 7 of quadrant 2 are the stack-pointer-relative stores.
        default: in.is_store = true; break;
      }
      break;
  }
  return in;
}

}  // namespace

InstrInfo decode_instr(uint32_t fetched) {
  // Low bits 11 mark a 32-bit encoding; 0x0505 ends in 01 and goes to decode_compressed.
  if ((fetched & 3) != 3) return decode_compressed(fetched);
  InstrInfo in;
  const uint32_t b = fetched;
  in.bits = b;
  const uint32_t opcode = b & 0x7f;
  const uint32_t funct3 = (b >> 12) & 7;
  const uint32_t funct7 = b >> 25;
  const uint8_t rd = (b >> 7) & 31;
  auto set_int = [&]() { in.int_write = true; in.rd = rd; };
  auto set_fp = [&]() { in.fp_write = true; in.rd = rd; };
  switch (opcode) {
    case 0x37: case 0x17: case 0x6f: case 0x67:  // lui auipc jal jalr
    case 0x13: case 0x1b: case 0x33: case 0x3b:  // integer computation
      set_int();
      break;
    case 0x03:
      set_int();
      in.is_load = true;
      break;
    case 0x23:
      in.is_store = true;
      break;
    case 0x73:
      // Funct3 0 holds ecall and the other system instructions, which record no write.
      if (funct3 != 0) set_int();  // CSR access, hypervisor loads
      break;
    // Every AMO form writes rd. Funct5 2 only loads. Funct5 3 is a store marked is_sc, with its
    // status in rd. All the rest both load and store.
    case 0x2f: {
      set_int();
      const uint32_t funct5 = b >> 27;
      if (funct5 == 0x02) {
        in.is_load = true;
      } else if (funct5 == 0x03) {
        in.is_store = true;
        in.is_sc = true;
      } else {
        in.is_load = in.is_store = true;
      }
      break;
    }
    case 0x07:
      if (funct3 >= 1 && funct3 <= 4) {  // scalar floating-point loads
        set_fp();
        in.is_load = true;
      }
      break;
    case 0x27:
      in.is_store = true;
      break;
    case 0x43: case 0x47: case 0x4b: case 0x4f:  // fused multiply-add
      set_fp();
      break;
    // Funct7 is bits 31:25. 0xa2b52553 has funct7 0x51 and writes x10. 0xf20605d3 has 0x79 and
    // writes f11.
    case 0x53:
      // compares, class and moves to x, conversions to integers
      if ((funct7 >= 0x50 && funct7 <= 0x53) || (funct7 >= 0x60 && funct7 <= 0x63) ||
          (funct7 >= 0x70 && funct7 <= 0x73))
        set_int();
      else
        set_fp();
      break;
    // Other vector encodings under this opcode record no register write here.
    case 0x57:
      if (funct3 == 7) set_int();  // vsetvl family
      break;
    default:
      break;
  }
  return in;
}

}  // namespace boardsim
