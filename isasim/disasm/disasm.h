// The instruction disassembler and the register and CSR name tables.
//
// A disassembler is a table of instruction descriptions: a name, the fixed
// bits of the encoding (match and mask) and the operand printers that make
// the text. The descriptions live in 256 chains: chain (bits & 0x7f) for the
// descriptions whose mask fixes the opcode, chain ((bits & 0xe003) % 255) for
// compressed descriptions fixed by funct3 and quadrant, and chain 255 for the
// rest. A lookup probes those three chains in that order and takes the first
// fitting description; within a chain the description added first wins,
// except that descriptions added after construction (by an extension) come
// before all the built-in ones, the latest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "riscv/decode.h"

class isa_parser_t;

// Register and CSR names. The register tables hold the ABI names.
extern const char* const xpr_name[32];
extern const char* const fpr_name[32];
extern const char* const vr_name[32];
// The name of a CSR number, or "unknown-csr" for a number without one.
const char* csr_name(int which);

// Operand printer: the text of one operand field of an instruction. Every
// printer is one stateless static object; descriptions only point to them.
class arg_t {
 public:
  virtual std::string to_string(insn_t insn) const = 0;
  virtual ~arg_t() = default;
};

// Operand layouts of the instruction table's form column: a layout names
// the operand printers of an instruction's usual description.
enum class disasm_form {
  noarg,
  xload,
  xstore,
  xamo,
  xlr,
  btype,
  itype,
  itype_shift,
  rtype,
  sfence,
  r1type,
  fload,
  fstore,
  frtype,
  fr1type,
  fr3type,
  xftype,
  fxtype,
  fx2type,
  r3type,
  flitype,
  xf2type,
  xst,
  vector_vv,
  vector_vx,
  vector_vi,
  vector_viu,
  vector_vvm,
  vector_vxm,
  vector_vim,
  vector_v,
  vector_multiplyadd_vv,
  vector_multiplyadd_vx,
  vector_vf,
  vector_multiplyadd_vf,
  vector_viu_z6,
  xrd_bigimm,
  bigimm,
  jal,
  fence,
  csr,
  csri,
  cbo,
  prefetch,
  rcon,
  bs,
  xrd,
  sspush,
  sspopchk,
  c_addi4spn,
  c_fld,
  c_lw,
  c_ld,
  c_flw,
  c_rd_imm,
  c_j,
  c_addi16sp,
  c_lui,
  c_shift_s,
  c_andi,
  c_rs1s_rs2s,
  c_branch,
  c_slli,
  c_fldsp,
  c_lwsp,
  c_ldsp,
  c_flwsp,
  c_rs1,
  c_mv,
  c_fsdsp,
  c_swsp,
  c_sdsp,
  c_fswsp,
  c_lbu,
  c_lh,
  c_rs1s,
  cm_push,
  cm_pop,
  cm_mv,
  cm_jt,
  c_sspush,
  c_sspopchk,
  vsetvli,
  vsetivli,
  vle,
  vse,
  vlx,
  vsx,
  vls,
  vss,
  vs_whole,
  vmv_v_v,
  vmv_v_x,
  vmv_v_i,
  vmv_nr,
  vmv_x_s,
  vcpop,
  vmv_s_x,
  vid,
  vcompress,
  vfmv_f_s,
  vfmv_s_f,
  vfmerge,
  vfmv_v_f,
};

// One instruction description.
class disasm_insn_t {
 public:
  // Copies the name with every '_' replaced by '.'; a null entry in args
  // makes the entry after it optional (left out when it prints nothing).
  disasm_insn_t(const char* name, uint32_t match, uint32_t mask,
                const std::vector<const arg_t*>& args);

  bool operator==(insn_t insn) const { return (insn.bits() & mask) == match; }
  std::string to_string(insn_t insn) const;

  const char* get_name() const { return name.c_str(); }
  uint32_t get_match() const { return match; }
  uint32_t get_mask() const { return mask; }
  const std::vector<const arg_t*>& get_args() const { return args; }

 private:
  uint32_t match;
  uint32_t mask;
  std::vector<const arg_t*> args;
  std::string name;
};

class disassembler_t {
 public:
  // Describes the instructions of the parsed ISA, then those of a wide
  // fallback ISA, then every other published opcode by its name alone.
  explicit disassembler_t(const isa_parser_t* isa);
  ~disassembler_t();
  disassembler_t(const disassembler_t&) = delete;
  disassembler_t& operator=(const disassembler_t&) = delete;

  // The text of the instruction, or "unknown" when nothing describes it.
  std::string disassemble(insn_t insn) const;
  // The description that fits the instruction, or null.
  const disasm_insn_t* lookup(insn_t insn) const;
  // Scans one chain (0 to 255) for a fitting description.
  const disasm_insn_t* probe_once(insn_t insn, uint64_t chain) const;

  // Takes ownership of the description and appends it to its chain.
  void add_insn(disasm_insn_t* insn);
  // Adds the descriptions of every extension the parser enables.
  void add_instructions(const isa_parser_t* isa);

 private:
  static constexpr int HASH_SIZE = 255;
  std::vector<const disasm_insn_t*> chain[HASH_SIZE + 1];
};

// The widest ISA the instruction table describes, after "rv32" or "rv64":
// every extension of the table that can be enabled together (Zcmp and Zcmt
// take the encodings of the double-precision compressed stores, and the
// floating point in integer registers excludes F). kestin-dasm disassembles
// for it by default; every disassembler adds a pass for it, less the
// extensions whose encodings print by name alone on a hart without them.
extern const char disasm_widest_isa[];

// Adds one name-only description (" (args unknown)") for every published
// opcode; the last step of building a disassembler.
void add_unknown_insns(disassembler_t* d);
void add_unknown_insn(disassembler_t* d, const char* name, uint32_t match, uint32_t mask);
