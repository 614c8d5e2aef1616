// The disassembler: descriptions in hashed chains, the lookup and the text
// layout of one instruction.
#include "disasm/disasm.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "riscv/isa_parser.h"

disasm_insn_t::disasm_insn_t(const char* name, uint32_t match, uint32_t mask,
                             const std::vector<const arg_t*>& args)
    : match(match), mask(mask), args(args), name(name) {
  std::replace(this->name.begin(), this->name.end(), '_', '.');
}

std::string disasm_insn_t::to_string(insn_t insn) const {
  std::string s = name;
  if (args.empty()) return s;
  s.append(std::max<int>(1, 8 - static_cast<int>(name.size())), ' ');
  bool optional = false;
  for (size_t i = 0; i < args.size(); i++) {
    if (!args[i]) {
      optional = true;
      continue;
    }
    std::string text = args[i]->to_string(insn);
    bool skip = optional && text.empty();
    optional = false;
    if (skip) continue;
    if (i != 0) s += ", ";
    s += text;
  }
  return s;
}

namespace {

// The chain a description belongs to, from its fixed bits.
uint64_t chain_of(uint32_t match, uint32_t mask) {
  if ((mask & 0x7f) == 0x7f) return match & 0x7f;
  if ((mask & 0xe003) == 0xe003) return (match & 0xe003) % 255;
  return 255;
}

}  // namespace

void disassembler_t::add_insn(disasm_insn_t* insn) {
  chain[chain_of(insn->get_match(), insn->get_mask())].push_back(insn);
}

const disasm_insn_t* disassembler_t::probe_once(insn_t insn, uint64_t idx) const {
  const auto& c = chain[idx];
  for (auto it = c.rbegin(); it != c.rend(); ++it)
    if (**it == insn) return *it;
  return nullptr;
}

const disasm_insn_t* disassembler_t::lookup(insn_t insn) const {
  uint32_t bits = static_cast<uint32_t>(insn.bits());
  if (auto p = probe_once(insn, bits & 0x7f)) return p;
  if (auto p = probe_once(insn, (bits & 0xe003) % 255)) return p;
  return probe_once(insn, HASH_SIZE);
}

std::string disassembler_t::disassemble(insn_t insn) const {
  const disasm_insn_t* d = lookup(insn);
  return d ? d->to_string(insn) : "unknown";
}

const char disasm_widest_isa[] =
    "gqcvh_zfh_zfa_zfbfmin_zba_zbb_zbc_zbs_zk_zks_zcb_zcmop_zimop_zicbom_zicboz_zicond_zawrs_"
    "zacas_zabha_zalasr_zicfiss_zicfilp_svinval_zvfh_zvfbfmin_zvfbfwma_zvknc_zvkg_zvks";

namespace {

// The widest ISA without the extensions whose instructions print by name
// alone (through the fallback opcode table) on a hart that lacks them.
std::string fallback_extensions() {
  static const std::string left_out[] = {"zacas", "zabha", "zalasr", "zvks"};
  const std::string widest = disasm_widest_isa;
  std::string out;
  size_t p = 0;
  while (p <= widest.size()) {
    size_t e = std::min(widest.find('_', p), widest.size());
    std::string token = widest.substr(p, e - p);
    if (std::find(std::begin(left_out), std::end(left_out), token) == std::end(left_out))
      out += (out.empty() ? "" : "_") + token;
    p = e + 1;
  }
  return out;
}

}  // namespace

disassembler_t::disassembler_t(const isa_parser_t* isa) {
  add_instructions(isa);

  // Then a wide ISA of the same XLEN, so that the instructions of most
  // standard extensions print with their operands whatever the hart has.
  std::string fallback = "rv" + std::to_string(isa->get_max_xlen()) + fallback_extensions();
  {
    isa_parser_t wide(fallback.c_str(), "MSU");
    add_instructions(&wide);
  }

  // Every other published opcode by name, behind everything else.
  add_unknown_insns(this);

  // Chains are scanned from their end: put the first addition last.
  for (auto& c : chain) std::reverse(c.begin(), c.end());
}

disassembler_t::~disassembler_t() {
  for (auto& c : chain)
    for (auto* d : c) delete d;
}
