// Which harts have which instruction.  For every row of the instruction
// table, the harts that must have it are worked out here from the row's
// extension column and from the extension dependencies of the RISC-V ISA
// manual (written out below, apart from the parser), and every hart of a
// list of single-extension ISA strings is held to that answer:
//  - decode: the row's bits decode to the row's handler when the hart has
//    the row, and otherwise to illegal instruction or to the wider row that
//    the table gives for them on that hart (a row whose frame tests its
//    column itself, or a row of the other XLEN, decodes and then refuses to
//    run; a row serving several extensions stands as its cases);
//  - execution: run on a prepared hart (FS and VS on, a valid vector type,
//    every x register pointing into RAM), the bits raise illegal
//    instruction exactly when the hart lacks the row;
//  - operands: whether a hart has a row does not depend on the row's
//    operand fields.
// The encoding run for a row is found by trying operand fields on the harts
// that have the row (one of each kind) until one runs on all of them (a
// random immediate may well be reserved); the same bits then go to every
// hart of that XLEN.  The harts are built when first needed and only a few
// are kept at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/insn_ext.h"
#include "riscv/isa_parser.h"
#include "riscv/processor.h"
#include "riscv/trap.h"
#include "riscv/vector_unit.h"
#include "test_sim.h"

// The two builds decode hands to a hart with 32 registers and no commit log.
#define DEFINE_INSN(name, match, mask, ext, form, ...) \
  reg_t fast_rv32i_##name(processor_t*, insn_t, reg_t); \
  reg_t fast_rv64i_##name(processor_t*, insn_t, reg_t);
#include "riscv/insn_list.h"
#undef DEFINE_INSN

namespace {

using namespace csr_bits;

constexpr reg_t kRam = 0x80000000;
constexpr size_t kRamSize = 0x20000;
constexpr reg_t kCauseIllegal = 2;

// ---- the table ------------------------------------------------------------------------

// A row of the table, or one case of a row that serves instructions of
// several extensions (then the case's name, pattern and column, and the
// row's handlers).
struct row_t {
  const char* name;
  uint32_t match, mask;
  insn_ext_t ext;
  const char* form;
  insn_func_t rv32, rv64;
  const char* row = nullptr;  // a case: the row it belongs to
};

// The rows in table order, a row with cases standing as its cases.
const std::vector<row_t>& rows() {
  static const std::vector<row_t> r = [] {
    const std::vector<row_t> table = {
#define DEFINE_INSN(name, match, mask, ext, form, ...) \
  {#name, (match), (mask), insn_ext_t(ext), #form, &fast_rv32i_##name, &fast_rv64i_##name},
#include "riscv/insn_list.h"
#undef DEFINE_INSN
    };
    const std::vector<row_t> cases = {
#define DEFINE_INSN(name, match, mask, ext, form, ...)
#define DEFINE_INSN_CASE(row, name, match, mask, ext) \
  {#name, (match), (mask), insn_ext_t(ext), "", nullptr, nullptr, #row},
#include "riscv/insn_list.h"
#undef DEFINE_INSN_CASE
#undef DEFINE_INSN
    };
    std::vector<row_t> out;
    for (const auto& t : table) {
      bool has_cases = false;
      for (auto c : cases) {
        if (std::string(c.row) != t.name) continue;
        has_cases = true;
        c.form = t.form;
        c.rv32 = t.rv32;
        c.rv64 = t.rv64;
        out.push_back(c);
      }
      if (!has_cases) out.push_back(t);
    }
    return out;
  }();
  return r;
}

bool matches(const row_t& r, reg_t bits) { return (bits & r.mask) == r.match; }
bool compressed(const row_t& r) { return (r.match & 3) != 3; }

// ---- what a hart has, from the ISA manual -----------------------------------------------

// Extension ids: the hart's own (letters at their ASCII codes, multi-letter
// extensions at their isa_extension_t values) and, from 200 on, names that
// have no id of their own but take part in the dependencies.
enum : unsigned {
  ZVE64D = 200,  // the vector instruction set of V (V = Zve64d + Zvl128b)
  ZVKB,
  ZVKT,
  ZKT,
  ZK,
  ZKN,
  ZKS,
  ZVKN,
  ZVKNC,
  ZVKNG,
  ZVKS,
  ZVKSC,
  ZVKSG,
  ZCE,
  ZICSR,
  ZIFENCEI,
  kIds
};
using ext_set = std::bitset<kIds>;

struct implies_t {
  unsigned ext;
  std::vector<unsigned> implied;
};

// "X implies Y" as the ISA manual states it (an extension that depends on
// another brings it along; a shorthand stands for its members).
const implies_t kImplies[] = {
    {'A', {EXT_ZAAMO, EXT_ZALRSC}},
    {'B', {EXT_ZBA, EXT_ZBB, EXT_ZBS}},
    {'C', {EXT_ZCA}},
    {'D', {'F'}},
    {'Q', {'D'}},
    {'V', {ZVE64D}},
    {ZVE64D, {'D'}},
    {EXT_ZFH, {EXT_ZFHMIN}},
    // flh, fsh, fmv.x.h and fmv.h.x belong to Zfhmin and to Zfbfmin.
    {EXT_ZFHMIN, {'F', EXT_INTERNAL_ZFH_MOVE}},
    {EXT_ZFBFMIN, {'F', EXT_INTERNAL_ZFH_MOVE}},
    {EXT_ZFA, {'F'}},
    {EXT_ZVFH, {EXT_ZVFHMIN, EXT_ZFHMIN}},
    {EXT_ZDINX, {EXT_ZFINX}},
    {EXT_ZHINX, {EXT_ZHINXMIN}},
    {EXT_ZHINXMIN, {EXT_ZFINX}},
    {EXT_ZCF, {EXT_ZCA, 'F'}},
    {EXT_ZCD, {EXT_ZCA, 'D'}},
    {EXT_ZCB, {EXT_ZCA}},
    {EXT_ZCMP, {EXT_ZCA}},
    {EXT_ZCMT, {EXT_ZCA, ZICSR}},
    {EXT_ZCMOP, {EXT_ZCA}},
    {EXT_ZCLSD, {EXT_ZILSD, EXT_ZCA}},
    {ZCE, {EXT_ZCA, EXT_ZCB, EXT_ZCMP, EXT_ZCMT}},
    {ZK, {ZKN, EXT_ZKR, ZKT}},
    {ZKN, {EXT_ZBKB, EXT_ZBKC, EXT_ZBKX, EXT_ZKNE, EXT_ZKND, EXT_ZKNH}},
    {ZKS, {EXT_ZBKB, EXT_ZBKC, EXT_ZBKX, EXT_ZKSED, EXT_ZKSH}},
    {ZVKN, {EXT_ZVKNED, EXT_ZVKNHB, ZVKB, ZVKT}},
    {ZVKNC, {ZVKN, EXT_ZVBC}},
    {ZVKNG, {ZVKN, EXT_ZVKG}},
    {ZVKS, {EXT_ZVKSED, EXT_ZVKSH, ZVKB, ZVKT}},
    {ZVKSC, {ZVKS, EXT_ZVBC}},
    {ZVKSG, {ZVKS, EXT_ZVKG}},
    {EXT_ZVBB, {ZVKB}},
    {EXT_ZABHA, {EXT_ZAAMO}},
    {EXT_ZACAS, {EXT_ZAAMO}},
    {EXT_ZICFISS, {EXT_ZIMOP, ZICSR}},
    {EXT_ZICFILP, {ZICSR}},
    // Where this simulator's ISA strings deliberately say more or less than
    // the manual:
    // - there is no Zvkb of its own: the vector-crypto shorthands bring the
    //   whole of Zvbb, a superset of Zvkb;
    {ZVKB, {EXT_ZVBB}},
    // - Zvfbfmin brings the scalar half-precision moves as well;
    {EXT_ZVFBFMIN, {EXT_INTERNAL_ZFH_MOVE}},
    // - Zvfbfwma brings nothing: its Zvfbfmin and Zfbfmin are named on
    //   their own.
};

ext_set closure(ext_set has, unsigned xlen) {
  for (ext_set before; before != has;) {
    before = has;
    for (const auto& i : kImplies)
      if (has[i.ext])
        for (unsigned e : i.implied) has.set(e);
    // A hart with both halves has the whole.
    if (has[EXT_ZAAMO] && has[EXT_ZALRSC]) has.set('A');
    if (has[EXT_ZBA] && has[EXT_ZBB] && has[EXT_ZBS]) has.set('B');
    // C and Zce bring the compressed floating-point loads and stores of the
    // hart's floating point: single precision only on RV32.
    if ((has['C'] || has[ZCE]) && has['F'] && xlen == 32) has.set(EXT_ZCF);
    if (has['C'] && has['D']) has.set(EXT_ZCD);
  }
  return has;
}

// The extensions an ISA string names, and the privilege modes.
ext_set named(const std::string& isa, const std::string& priv) {
  ext_set has;
  size_t i = 4;  // after "rv32" / "rv64"
  for (; i < isa.size() && isa[i] != '_'; i++) has.set(unsigned(isa[i] - 'a' + 'A'));
  const struct {
    const char* name;
    unsigned id;
  } names[] = {
#define NAME_OF(suffix, id, name) {name, id},
      ISA_MULTI_LETTER_EXTENSIONS(NAME_OF)
#undef NAME_OF
          {"zk", ZK},
      {"zkn", ZKN},
      {"zks", ZKS},
      {"zkt", ZKT},
      {"zvkn", ZVKN},
      {"zvknc", ZVKNC},
      {"zvkng", ZVKNG},
      {"zvks", ZVKS},
      {"zvksc", ZVKSC},
      {"zvksg", ZVKSG},
      {"zvkt", ZVKT},
      {"zce", ZCE},
      {"zicsr", ZICSR},
      {"zifencei", ZIFENCEI},
      {"zve64d", ZVE64D},
  };
  std::stringstream rest(isa.substr(i));
  for (std::string name; std::getline(rest, name, '_');) {
    if (name.empty() || name.rfind("zvl", 0) == 0) continue;  // vector length only
    bool found = false;
    for (const auto& n : names)
      if (name == n.name && *n.name) {
        has.set(n.id);
        found = true;
      }
    EXPECT_TRUE(found) << "no such extension name in the test's list: " << name;
  }
  // Supervisor and user mode come from the privilege string (M is always there).
  for (char c : priv)
    if (toupper(c) == 'S' || toupper(c) == 'U') has.set(unsigned(toupper(c)));
  return has;
}

// The column admits the row on a hart with these extensions.  A column
// naming V means the vector instructions, which the ISA manual gives to
// Zve64d as well (so the hart named with zve64d and no V has them too).
// A column without a tested extension (the wait-on-reservation-set hints)
// admits the row on every hart.
bool column_holds(const row_t& r, const ext_set& has, unsigned xlen) {
  return r.ext.holds([&](unsigned id) { return has[id == 'V' ? unsigned(ZVE64D) : id]; }, xlen);
}

bool admits(const row_t& r, const ext_set& has, unsigned xlen) {
  if (r.ext.untested) return true;
  if (r.ext.xlen && r.ext.xlen != xlen) return false;
  return column_holds(r, has, xlen);
}

// Which rows the decode hands out.  A row whose frame tests its column at a
// later step (a vector frame, after the vector unit's own checks) decodes
// on every hart and raises illegal instruction when it runs; so does a row
// of one XLEN on a hart of the other, whose build there raises illegal
// instruction.  A case is the instruction only at its own XLEN.
bool decode_admits(const row_t& r, const ext_set& has, unsigned xlen) {
  if (r.ext.untested || r.ext.late) return true;
  if (r.row && r.ext.xlen && r.ext.xlen != xlen) return false;
  return column_holds(r, has, xlen);
}

// ---- the harts ------------------------------------------------------------------------------

// What follows "rv32i" / "rv64i": one extension with what the parser needs
// to accept it.  rv32 = false / rv64 = false leave out an XLEN the
// extension does not exist in.
struct hart_entry_t {
  const char* ext;
  const char* priv = "MSU";
  bool rv32 = true;
  bool rv64 = true;
};

const hart_entry_t kHarts[] = {
    {""},
    {"", "MU"},
    {"", "M"},
    {"m"},
    {"a"},
    {"f"},
    {"d"},
    {"q"},
    {"c"},
    {"fc"},
    {"dc"},
    {"b"},
    {"v"},
    {"h"},
    {"_zmmul"},
    {"_zaamo"},
    {"_zalrsc"},
    {"_zaamo_zalrsc"},
    {"_zaamo_zabha"},
    {"_zaamo_zacas"},
    {"_zaamo_zabha_zacas"},
    {"_zalrsc_zawrs"},
    {"_zalasr"},
    {"_zba"},
    {"_zbb"},
    {"_zbc"},
    {"_zbs"},
    {"_zba_zbb_zbs"},
    {"_zbkb"},
    {"_zbkc"},
    {"_zbkx"},
    {"_zknd"},
    {"_zkne"},
    {"_zknh"},
    {"_zksed"},
    {"_zksh"},
    {"_zkn"},
    {"_zks"},
    {"_zk"},
    {"_zicond"},
    {"_zicbom"},
    {"_zicboz"},
    {"_zicsr_zifencei"},
    {"_zimop"},
    {"_zimop_zicfiss"},
    {"a_zimop_zicfiss"},
    {"_zaamo_zimop_zicfiss"},
    {"_zicfilp"},
    {"_zca"},
    {"_zca_zcb"},
    {"_zca_zcb_zbb"},
    {"_zca_zcb_zba"},
    {"m_zca_zcb"},
    {"_zca_zcb_zmmul"},
    {"_zca_zcmp"},
    {"_zca_zcmt"},
    {"_zca_zcmop"},
    {"_zca_zcmop_zimop_zicfiss"},
    {"f_zca_zcf", "MSU", true, false},
    {"d_zca_zcd"},
    {"_zce"},
    {"f_zce"},
    {"_zilsd", "MSU", true, false},
    {"_zca_zilsd_zclsd", "MSU", true, false},
    {"f_zfh"},
    {"f_zfhmin"},
    {"d_zfhmin"},
    {"q_zfhmin"},
    {"d_zfh"},
    {"f_zfa"},
    {"d_zfa"},
    {"q_zfa"},
    {"f_zfa_zfh"},
    {"f_zfbfmin"},
    {"_zfinx"},
    {"_zdinx"},
    {"_zhinxmin"},
    {"_zhinx"},
    {"_zdinx_zhinx"},
    {"_smrnmi"},
    {"_svinval"},
    {"h_svinval"},
    {"v_zvbb"},
    {"v_zvbc"},
    {"v_zvkg"},
    {"v_zvkned"},
    {"v_zvknha"},
    {"v_zvknhb"},
    {"v_zvksed"},
    {"v_zvksh"},
    {"v_zvkn"},
    {"v_zvknc"},
    {"v_zvkng"},
    {"v_zvks"},
    {"v_zvksc"},
    {"v_zvksg"},
    {"v_zvkt"},
    {"v_zvfhmin"},
    {"v_zvfh"},
    {"v_zvfbfmin"},
    {"v_zvfbfwma"},
    {"fd_zve64d_zvl128b"},
};

// A hart of the list as the model sees it: its ISA string, what it has,
// and the rows it has, by bucket.
struct hart_model_t {
  hart_model_t(std::string isa_, const char* priv_, unsigned xlen)
      : isa(std::move(isa_)), priv(priv_), xlen(xlen), has(closure(named(isa, priv), xlen)) {
    for (const auto& r : rows()) {
      if (!decode_admits(r, has, xlen)) continue;
      const reg_t key_bits = compressed(r) ? 0xe003 : 0x7f;
      for (unsigned b = 0; b < kBuckets; b++)
        if ((r.mask & key_bits) == key_bits ? bucket(r.match) == b : (b < 128) != compressed(r))
          admitted[b].push_back(&r);
    }
  }

  std::string label() const { return priv == "MSU" ? isa : isa + "/" + priv; }

  // The rows the hart has, in table order, by major opcode (32-bit) or by
  // quadrant and funct3 (16-bit), so that a lookup scans only its bucket.
  static constexpr unsigned kBuckets = 128 + 32;
  static unsigned bucket(reg_t bits) {
    return (bits & 3) == 3 ? unsigned(bits & 0x7f)
                           : 128 + unsigned(((bits >> 11) & 0x1c) | (bits & 3));
  }

  const std::string isa, priv;
  const unsigned xlen;
  const ext_set has;
  std::vector<const row_t*> admitted[kBuckets];
};

// Every hart of the test, RV64 ones first.
const std::vector<hart_model_t>& models() {
  static const std::vector<hart_model_t> list = [] {
    std::vector<hart_model_t> l;
    for (unsigned xlen : {64u, 32u})
      for (const auto& entry : kHarts)
        if (xlen == 32 ? entry.rv32 : entry.rv64)
          l.emplace_back((xlen == 32 ? "rv32i" : "rv64i") + std::string(entry.ext), entry.priv,
                         xlen);
    return l;
  }();
  return list;
}

// The first row the table gives for bits on this hart: a row ahead of the
// one it narrows counts only where the hart has it, and a row the hart does
// not have decodes as illegal.  nullptr: illegal.
const row_t* expected_row(const hart_model_t& h, reg_t bits) {
  for (const row_t* r : h.admitted[hart_model_t::bucket(bits)])
    if (matches(*r, bits)) return r;
  return nullptr;
}

reg_t held(unsigned xlen, reg_t v) { return xlen == 32 ? reg_t(int64_t(int32_t(uint32_t(v)))) : v; }

// A hart of the list, built.
struct hart_t {
  explicit hart_t(const hart_model_t& m) : m(m) {
    cfg.isa = m.isa.c_str();
    cfg.priv = m.priv.c_str();
    cfg.pmpregions = 0;
    cfg.num_triggers = 0;
    cfg.always_update_vtype = true;
    sim = std::make_unique<test_sim_t>(cfg, kRam, kRamSize);
    p = std::make_unique<processor_t>(m.isa.c_str(), m.priv.c_str(), &cfg, sim.get(), 0, false,
                                      stderr, std::cout);
    sim->harts[0] = p.get();
  }

  // Reset, then floating point and vectors on, the vector type set
  // (vl = VLMAX) and every x register holding a RAM address that leaves
  // room for any 12-bit offset.  The reset is repeated only once a run has
  // left the privilege mode, the status registers, debug mode or the
  // landing-pad expectation changed (a reset rebuilds every CSR and costs
  // far more than the run).
  void prepare(reg_t vtype) {
    state_t& s = *p->get_state();
    if (!after_reset || *after_reset != snapshot(s)) {
      p->reset();
      s.mstatus->write(s.mstatus->read() | MSTATUS_FS | MSTATUS_VS);
      after_reset = snapshot(s);
    }
    s.replay_serialized = false;
    if (p->VU().VLEN) p->VU().set_vl(1, 1, reg_t(1) << 20, vtype);
    for (unsigned r = 1; r < 32; r++) s.xpr[r] = held(m.xlen, kRam + 0x1000);
    s.pc = held(m.xlen, kRam);
  }

  // Runs bits once as the step loop would; true when it raised illegal
  // instruction.
  bool illegal(reg_t bits, reg_t vtype) {
    prepare(vtype);
    state_t& s = *p->get_state();
    const insn_t insn(bits);
    try {
      const insn_func_t f = p->decode_insn(insn);
      if (f(p.get(), insn, s.pc) == NPC_SERIALIZE_FIRST) {
        s.replay_serialized = true;
        f(p.get(), insn, s.pc);
      }
    } catch (trap_t& t) {
      return t.cause == kCauseIllegal;
    } catch (trap_debug_mode&) {
    } catch (wait_for_interrupt_t&) {
    }
    return false;
  }

  struct snapshot_t {
    reg_t prv, mstatus, mnstatus;
    bool v, debug_mode;
    elp_t elp;
    bool operator==(const snapshot_t&) const = default;
  };
  static snapshot_t snapshot(const state_t& s) {
    return {s.prv, s.mstatus->read(), s.mnstatus ? s.mnstatus->read() : 0,
            s.v,   s.debug_mode,      s.elp};
  }
  std::optional<snapshot_t> after_reset;

  const hart_model_t& m;
  cfg_t cfg;
  std::unique_ptr<test_sim_t> sim;
  std::unique_ptr<processor_t> p;
};

// A hart holds several megabytes; the few in use are kept, the least
// recently used one is dropped (and built again when needed).
class hart_pool_t {
 public:
  hart_t& get(size_t index) {
    for (auto it = live.begin(); it != live.end(); ++it)
      if (it->first == index) {
        live.splice(live.begin(), live, it);
        return *live.front().second;
      }
    if (live.size() == kLive) live.pop_back();
    live.emplace_front(index, std::make_unique<hart_t>(models()[index]));
    return *live.front().second;
  }

 private:
  static constexpr size_t kLive = 12;
  std::list<std::pair<size_t, std::unique_ptr<hart_t>>> live;
};

hart_pool_t& pool() {
  static hart_pool_t p;
  return p;
}

std::string hex(reg_t v) {
  std::stringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

// Rows that no prepared hart can run, whatever it has.
const struct {
  const char* row;
  const char* why;
} kNotRun[] = {
    {"dret", "legal only in debug mode; the harts run in M-mode"},
};

bool not_run(const row_t& r) {
  for (const auto& n : kNotRun)
    if (std::string(n.row) == r.name) return true;
  return false;
}

// Vector types tried in turn: SEW 32, 64, 16 and 8 at LMUL 1, then SEW 32
// at LMUL 2 (element groups of 256 bits).
constexpr reg_t kVtypes[] = {0x10, 0x18, 0x08, 0x00, 0x11};
constexpr int kTriesPerVtype = 256;
constexpr int kOperandTries = 16;

struct encoding_t {
  bool found = false;  // runs on every hart tried
  bool any = false;    // runs on at least one of them
  reg_t bits = 0;
  reg_t vtype = kVtypes[0];
};

// Operand fields of a row: match | random bits outside the mask (CSR forms
// name mscratch, so that no run rewrites the machine's setup).
reg_t operands(const row_t& r, std::mt19937_64& rng) {
  const reg_t width = compressed(r) ? 0xffff : 0xffffffff;
  reg_t bits = r.match | (rng() & ~reg_t(r.mask) & width);
  if (std::string(r.form) == "csr" || std::string(r.form) == "csri")
    bits = (bits & 0xfffff) | (reg_t(0x340) << 20);
  return bits;
}

bool vector_opcode(const row_t& r) {
  const uint32_t op = r.match & 0x7f;
  return !compressed(r) && (op == 0x57 || op == 0x77 || op == 0x07 || op == 0x27);
}

// The harts of one XLEN whose extensions admit a row, and of those one per
// distinct answer to the extensions the row's column names (harts that
// agree there must agree on the row; the per-hart checks test the rest).
std::vector<size_t> having(const row_t& r, unsigned xlen, bool one_per_kind) {
  std::vector<size_t> h;
  std::vector<std::vector<bool>> kinds;
  for (size_t i = 0; i < models().size(); i++) {
    const hart_model_t& m = models()[i];
    if (m.xlen != xlen || !admits(r, m.has, xlen)) continue;
    std::vector<bool> kind;
    for (const auto& c : r.ext.clause)
      for (unsigned id : c.id)
        if (id) kind.push_back(m.has[id == 'V' ? unsigned(ZVE64D) : id]);
    if (one_per_kind && std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) continue;
    kinds.push_back(kind);
    h.push_back(i);
  }
  return h;
}

// Operand fields tried on the given harts until one encoding runs on all of
// them; else the one that runs on most.
encoding_t find_encoding(size_t index, const std::vector<size_t>& harts) {
  const row_t& r = rows()[index];
  encoding_t best;
  if (not_run(r) || harts.empty()) return best;
  int best_count = 0;
  std::mt19937_64 rng(0x1e6a1 + index * 2 + (models()[harts[0]].xlen == 64));
  for (reg_t vtype : kVtypes) {
    for (int k = 0; k < kTriesPerVtype; k++) {
      const reg_t bits = operands(r, rng);
      int have = 0, ran = 0;
      for (size_t h : harts) {
        if (expected_row(models()[h], bits) != &r) continue;
        have++;
        if (!pool().get(h).illegal(bits, vtype))
          ran++;
        else if (best_count > 0)
          break;  // not on every hart, and one that runs somewhere is known
      }
      if (ran > best_count) {
        best_count = ran;
        best = {ran == have, true, bits, vtype};
        if (best.found) return best;
      }
    }
    if (!vector_opcode(r) || best.any) break;
  }
  return best;
}

// Per row, the encoding for the RV32 and for the RV64 harts.
const std::vector<std::array<encoding_t, 2>>& encodings() {
  static const std::vector<std::array<encoding_t, 2>> enc = [] {
    std::vector<std::array<encoding_t, 2>> e(rows().size());
    for (size_t i = 0; i < rows().size(); i++) {
      for (unsigned x = 0; x < 2; x++) {
        const unsigned xlen = x ? 64 : 32;
        e[i][x] = find_encoding(i, having(rows()[i], xlen, true));
        // Where no hart of a kind runs it, every hart that has it has a say.
        if (!e[i][x].any) e[i][x] = find_encoding(i, having(rows()[i], xlen, false));
      }
      // An XLEN without the row runs the other XLEN's bits (and must refuse them).
      for (unsigned x = 0; x < 2; x++)
        if (!e[i][x].any && e[i][1 - x].any) e[i][x] = e[i][1 - x];
    }
    return e;
  }();
  return enc;
}

struct mismatch_list {
  std::vector<std::string> items;
  void add(const row_t& r, const std::string& what) {
    items.push_back(std::string(r.name) + " (" + what + ")");
  }
  // The first 60, then how many more.
  std::string str() const {
    std::string s;
    for (size_t i = 0; i < items.size() && i < 60; i++) s += "\n  " + items[i];
    if (items.size() > 60) s += "\n  ... and " + std::to_string(items.size() - 60) + " more";
    return s;
  }
};

const row_t* row_of_handler(insn_func_t f, unsigned xlen) {
  for (const auto& o : rows())
    if (f == (xlen == 64 ? o.rv64 : o.rv32)) return &o;
  return nullptr;
}

// Each row's bits (a few operand fields each) reach the row's handler on a
// hart that has the row, and illegal instruction, or the wider row the
// table gives, on one that lacks it.  One failure per hart, naming the rows.
TEST(Legality, DecodeFollowsTheExtensionColumn) {
  for (size_t i = 0; i < models().size(); i++) {
    const hart_model_t& m = models()[i];
    hart_t& h = pool().get(i);
    mismatch_list wrong;
    std::mt19937_64 rng(0xdec0de);
    for (const auto& r : rows()) {
      for (int k = 0; k < 4; k++) {
        const reg_t bits = k ? operands(r, rng) : reg_t(r.match);
        if (bits == 0) continue;  // the all-zero parcel is illegal by definition
        const row_t* want = expected_row(m, bits);
        const insn_func_t want_f =
            want ? (m.xlen == 64 ? want->rv64 : want->rv32) : &illegal_instruction;
        const insn_func_t got = h.p->decode_insn(insn_t(bits));
        if (got == want_f) continue;
        const row_t* got_row = row_of_handler(got, m.xlen);
        wrong.add(r, hex(bits) + " decodes to " +
                         (got == &illegal_instruction ? "illegal"
                          : got_row                   ? got_row->name
                                                      : "another handler") +
                         ", want " + (want ? want->name : "illegal"));
        break;
      }
    }
    if (!wrong.items.empty())
      ADD_FAILURE() << m.label() << ": " << wrong.items.size() << " rows" << wrong.str();
  }
}

// Run on a prepared hart, each row's bits raise illegal instruction exactly
// when the hart lacks the row.  One failure per hart, naming the rows; and
// one for the rows that no hart having them runs.
TEST(Legality, ExecutionFollowsTheExtensionColumn) {
  const auto& enc = encodings();
  mismatch_list unrun;
  for (size_t i = 0; i < rows().size(); i++)
    if (!not_run(rows()[i]) && !enc[i][0].any && !enc[i][1].any)
      unrun.add(rows()[i], "no hart that has it runs any encoding of it");
  EXPECT_TRUE(unrun.items.empty()) << unrun.items.size() << " rows" << unrun.str();

  for (size_t hi = 0; hi < models().size(); hi++) {
    const hart_model_t& m = models()[hi];
    hart_t& h = pool().get(hi);
    mismatch_list wrong;
    for (size_t i = 0; i < rows().size(); i++) {
      const row_t& r = rows()[i];
      const encoding_t& e = enc[i][m.xlen == 64];
      if (!e.any) continue;  // reported above, or in kNotRun
      const row_t* want = expected_row(m, e.bits);
      // Bits that belong to another row on this hart were not chosen to be
      // valid operands of that row; that row's own bits test it.
      if (want && want != &r) continue;
      const bool has_row = want && admits(r, m.has, m.xlen);
      const bool illegal = h.illegal(e.bits, e.vtype);
      if (illegal != !has_row)
        wrong.add(r,
                  hex(e.bits) + (illegal ? " raises illegal instruction, but the hart has the row"
                                         : " runs, but the hart lacks the row"));
    }
    if (!wrong.items.empty())
      ADD_FAILURE() << m.label() << ": " << wrong.items.size() << " rows" << wrong.str();
  }
}

// Whether a hart has a row does not depend on the row's operand fields:
// where one encoding means different things under different extensions,
// each meaning is a row of its own.  Further operand fields of each row run
// on one hart of each kind that has the row; where some run them and
// others refuse them, the row is named.
TEST(Legality, OperandFieldsDoNotChangeWhoHasTheRow) {
  std::vector<std::string> found;
  for (size_t i = 0; i < rows().size(); i++) {
    const row_t& r = rows()[i];
    for (unsigned x = 0; x < 2; x++) {
      const unsigned xlen = x ? 64 : 32;
      const encoding_t& e = encodings()[i][x];
      if (!e.found) continue;  // ExecutionFollowsTheExtensionColumn names the harts
      // A Zdinx hart of XLEN 32 holds a double in an even/odd register
      // pair: odd register numbers are reserved there and nowhere else.
      bool pairs = false;
      for (const auto& c : r.ext.clause)
        for (unsigned id : c.id) pairs |= xlen == 32 && id == EXT_ZDINX;
      if (pairs) continue;
      const std::vector<size_t> harts = having(r, xlen, true);
      std::mt19937_64 rng(0x0be7a + i * 2 + x);
      for (int k = 0; k < kOperandTries; k++) {
        const reg_t bits = operands(r, rng);
        std::vector<size_t> ran, refused;
        for (size_t h : harts)
          if (expected_row(models()[h], bits) == &r)
            (pool().get(h).illegal(bits, e.vtype) ? refused : ran).push_back(h);
        if (!ran.empty() && !refused.empty()) {
          std::string names;
          for (size_t h : refused) names += " " + models()[h].label();
          found.push_back(std::string(r.name) + ": " + hex(bits) + " refused by" + names +
                          " (one hart of each kind)");
          break;
        }
      }
    }
  }
  std::string list;
  for (const auto& f : found) list += "\n  " + f;
  EXPECT_TRUE(found.empty()) << found.size() << " rows" << list;
}

// Encodings to which an extension gives another meaning on RV32 than the
// row of the table has: the register-pair loads and stores of Zilsd and
// Zclsd.  Their register fields are narrowed here to even registers from
// x8 on, which every such form accepts.  A hart with the extension runs
// them and decodes them to a handler; the harts without it are held to the
// table's rows by the tests above.
const struct {
  const char* what;
  uint32_t match, mask;
  unsigned ext;
} kPairForms[] = {
    {"ld rd=x8..x14 even", 0x00003403, 0x00007cff, EXT_ZILSD},
    {"sd rs2=x8..x14 even", 0x00803023, 0x0190707f, EXT_ZILSD},
    {"c.ld rd'=x8..x14 even", 0x6000, 0xe007, EXT_ZCLSD},
    {"c.sd rs2'=x8..x14 even", 0xe000, 0xe007, EXT_ZCLSD},
    {"c.ldsp rd=x8..x14 even", 0x6402, 0xec83, EXT_ZCLSD},
    {"c.sdsp rs2=x8..x14 even", 0xe022, 0xe067, EXT_ZCLSD},
};

TEST(Legality, Rv32RegisterPairFormsRunWhereTheirExtensionIs) {
  size_t harts = 0;
  for (size_t i = 0; i < models().size(); i++) {
    const hart_model_t& m = models()[i];
    for (const auto& f : kPairForms) {
      if (m.xlen != 32 || !m.has[f.ext]) continue;
      harts++;
      hart_t& h = pool().get(i);
      std::mt19937_64 rng(f.match);
      const reg_t width = (f.match & 3) == 3 ? 0xffffffff : 0xffff;
      for (int k = 0; k < 8; k++) {
        const reg_t bits = f.match | (rng() & ~reg_t(f.mask) & width);
        EXPECT_NE(h.p->decode_insn(insn_t(bits)), &illegal_instruction)
            << m.label() << ": " << f.what << " " << hex(bits);
        EXPECT_FALSE(h.illegal(bits, kVtypes[0]))
            << m.label() << ": " << f.what << " " << hex(bits);
      }
    }
  }
  EXPECT_GT(harts, 0u);
}

// The dependencies above, worked by hand for a few strings.
TEST(LegalityModel, ImpliedExtensions) {
  auto has = [](const char* isa, unsigned xlen) { return closure(named(isa, "MSU"), xlen); };
  EXPECT_TRUE(has("rv64i_zaamo_zalrsc", 64)['A']);
  EXPECT_FALSE(has("rv64i_zaamo_zabha", 64)['A']);
  EXPECT_TRUE(has("rv32ifc", 32)[EXT_ZCF]);
  EXPECT_FALSE(has("rv64ifc", 64)[EXT_ZCF]);
  EXPECT_TRUE(has("rv64idc", 64)[EXT_ZCD]);
  EXPECT_TRUE(has("rv32if_zce", 32)[EXT_ZCF]);
  EXPECT_TRUE(has("rv64i_zk", 64)[EXT_ZKNH]);
  EXPECT_FALSE(has("rv64i_zk", 64)[EXT_ZKSED]);
  EXPECT_TRUE(has("rv64iq", 64)['F']);
  EXPECT_TRUE(has("rv64iv_zvkng", 64)[EXT_ZVKG]);
  EXPECT_TRUE(has("rv64i_zhinx", 64)[EXT_ZFINX]);
  EXPECT_TRUE(has("rv64if_zfh", 64)[EXT_INTERNAL_ZFH_MOVE]);
  EXPECT_FALSE(has("rv64i_zfinx", 64)['F']);
  EXPECT_TRUE(has("rv64iv", 64)[ZVE64D]);
  EXPECT_TRUE(has("rv64iv_zvks", 64)[EXT_ZVBB]);
  EXPECT_FALSE(has("rv64iv_zvks", 64)[EXT_ZVBC]);
  EXPECT_TRUE(has("rv32i_zca_zilsd_zclsd", 32)[EXT_ZILSD]);
}

}  // namespace
