// One hart: construction, reset, CSR access by number, the machine
// software-interrupt device, the opcode table and its decode cache.
#include "riscv/processor.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "disasm/disasm.h"
#include "riscv/check.h"
#include "riscv/csrs.h"
#include "riscv/extensions.h"
#include "riscv/insn_ext.h"
#include "riscv/instructions/insn_rows.h"
#include "riscv/mmu.h"
#include "riscv/simif.h"

// ---- catch-all row ---------------------------------------------------------

reg_t illegal_instruction(processor_t*, insn_t insn, reg_t) {
  // The trap carries the low 32 bits of the instruction; trap entry writes
  // 0 as the trap value, as for every instruction trap.
  throw trap_illegal_instruction(false, insn.bits() & 0xffffffff);
}

#define INSN_ILLEGAL_BUILD(build, logged, rve, rv64, ...) &::illegal_instruction,
const insn_desc_t insn_desc_t::illegal_instruction = {0, 0, INSN_BUILDS(INSN_ILLEGAL_BUILD)};
#undef INSN_ILLEGAL_BUILD

// ---- construction ----------------------------------------------------------

processor_t::processor_t(const char* isa, const char* priv, const cfg_t* cfg, simif_t* sim,
                         unsigned hart_id, bool halt_at_reset, FILE* log_file, std::ostream& out)
    : isa_parser(isa, priv), cfg(cfg), sim(sim), hart_id(hart_id), log_file(log_file),
      out_stream(out.rdbuf()), halt_at_reset(halt_at_reset), trigger_module(cfg->num_triggers) {
  extension_enabled_table = isa_parser.get_extension_table();
  build_opcode_map();

  trigger_module.proc = this;

  vector_unit.init(this, isa_parser.get_vlen(), isa_parser.get_elen());

  register_base_instructions();
  mmu = new mmu_t(sim, cfg->endianness, this);
  try {
    disassembler = new disassembler_t(&isa_parser);

    // Custom extensions named in the ISA string, in ascending name order.
    for (const auto& name : isa_parser.get_extensions()) {
      std::function<extension_t*()> factory = find_extension(name.c_str());
      register_extension(factory());  // an empty factory throws bad_function_call
    }

    set_pmp_granularity(cfg->pmpgranularity);
    set_pmp_num(cfg->pmpregions);

    if (isa_parser.get_max_xlen() == 32)
      set_mmu_capability(IMPL_MMU_SV32);
    else if (isa_parser.get_max_xlen() == 64)
      set_mmu_capability(IMPL_MMU_SV39);
    impl_bits[IMPL_MMU_VMID] = true;
    impl_bits[IMPL_MMU_ASID] = true;

    reset();
  } catch (...) {
    // The destructor does not run for a hart that was never built.
    for (auto& [name, ext] : extensions_by_name) delete ext;  // owned by the hart
    delete disassembler;
    delete mmu;
    throw;
  }
}

processor_t::~processor_t() {
  if (histogram_on) {
    std::vector<std::pair<reg_t, uint64_t>> counts(pc_histogram.begin(), pc_histogram.end());
    std::sort(counts.begin(), counts.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    fprintf(stderr, "PC Histogram size:%zu\n", counts.size());
    for (const auto& [pc, count] : counts) fprintf(stderr, "%0" PRIx64 " %" PRIu64 "\n", pc, count);
  }
  // The hart owns the extension objects its factories made.
  for (auto& [name, ext] : extensions_by_name) delete ext;
  delete mmu;
  delete disassembler;
}

// ---- configuration -----------------------------------------------------------

void processor_t::set_debug(bool on) {
  debug_trace = on;
  for (auto& [name, ext] : extensions_by_name) ext->set_debug(on);
}

void processor_t::set_pmp_num(reg_t n) {
  constexpr int max_pmp = 0;  // the PMP table has room for no entry
  if (n > max_pmp) {
    fprintf(stderr, "error: number of PMP regions requested (%" PRIu64 ") exceeds maximum (%d)\n",
            n, max_pmp);
    abort();
  }
  pmp_count = n;
}

void processor_t::set_pmp_granularity(reg_t bytes) {
  constexpr unsigned min_granularity = 4;
  if (bytes < min_granularity || !std::has_single_bit(bytes)) {
    fprintf(stderr, "error: PMP granularity (%" PRIu64 ") must be a power of two and at least %u\n",
            bytes, min_granularity);
    abort();
  }
  pmp_granularity_log2 = std::countr_zero(bytes);
}

void processor_t::set_mmu_capability(int mode) {
  switch (mode) {
    case IMPL_MMU_SV32:
      impl_bits[IMPL_MMU_SV32] = true;
      impl_bits[IMPL_MMU] = true;
      break;
    case IMPL_MMU_SV57: impl_bits[IMPL_MMU_SV57] = true; [[fallthrough]];
    case IMPL_MMU_SV48: impl_bits[IMPL_MMU_SV48] = true; [[fallthrough]];
    case IMPL_MMU_SV39:
      impl_bits[IMPL_MMU_SV39] = true;
      impl_bits[IMPL_MMU] = true;
      break;
    default:
      impl_bits[IMPL_MMU_SV32] = false;
      impl_bits[IMPL_MMU_SV39] = false;
      impl_bits[IMPL_MMU_SV48] = false;
      impl_bits[IMPL_MMU_SV57] = false;
      impl_bits[IMPL_MMU] = false;
      break;
  }
}

unsigned processor_t::paddr_bits() {
  unsigned max_xlen = isa_parser.get_max_xlen();
  ISASIM_CHECK(xlen == max_xlen);
  return max_xlen == 64 ? 50 : 34;
}

// ---- extension tests ---------------------------------------------------------

static bool is_letter(unsigned ext) { return ext >= 'A' && ext <= 'Z'; }

// Before the first reset builds misa (extensions register while the hart is
// built), a letter counts as the parsed ISA has it.
bool processor_t::extension_enabled(unsigned char ext) const {
  if (is_letter(ext))
    return state.misa ? state.misa->extension_enabled(ext) : isa_parser.extension_enabled(ext);
  return extension_enabled_table[ext];
}

bool processor_t::extension_enabled_const(unsigned char ext) {
  if (is_letter(ext))
    return state.misa ? state.misa->extension_enabled_const(ext)
                      : isa_parser.extension_enabled(ext);
  return extension_enabled_const(isa_extension_t(ext));
}

bool processor_t::extension_enabled_const(isa_extension_t ext) {
  ISASIM_CHECK(!extension_dynamic[ext]);
  extension_assumed_const[ext] = true;
  return extension_enabled_table[ext];
}

void processor_t::set_extension_enable(unsigned char ext, bool enable) {
  ISASIM_CHECK(!extension_assumed_const[ext]);
  extension_dynamic[ext] = true;
  const bool was = extension_enabled_table[ext];
  extension_enabled_table[ext] = enable && isa_parser.get_extension_table()[ext];
  if (extension_enabled_table[ext] != was) extensions_changed();
}

bool processor_t::column_holds(const insn_ext_t& column) const {
  return column.holds([this](unsigned id) { return extension_enabled((unsigned char)id); }, xlen);
}

void processor_t::extensions_changed() {
  build_opcode_map();
  if (mmu) mmu->flush_icache();
}

// ---- reset -----------------------------------------------------------------

void state_t::reset(processor_t* hart, reg_t max_isa) {
  pc = 0x1000;
  std::fill(std::begin(xpr), std::end(xpr), 0);
  std::fill(std::begin(fpr), std::end(fpr), float128_t{{0, 0}});

  prv = prior_prv = PRV_M;
  replay_serialized = false;
  debug_mode = false;
  step_mode = STEP_NONE;
  prv_changed = v_changed = false;
  v = prior_v = false;

  reg_write_log.clear();
  mem_read_log.clear();
  mem_write_log.clear();

  commit_priv = 0;
  commit_xlen = 0;
  commit_flen = 0;
  elp = elp_no_lp_expected;
  critical_error = false;

  csr_init(hart, max_isa);
}

void state_t::add_csr(reg_t addr, const csr_t_p& csr) { csr_map[addr] = csr; }

void processor_t::reset() {
  xlen = isa_parser.get_max_xlen();
  state.reset(this, isa_parser.get_max_isa());
  if (vector_unit.VLEN != 0) vector_unit.reset();
  waiting_for_interrupt = false;
  for (auto& [name, ext] : extensions_by_name) ext->reset();
  if (sim) sim->proc_reset(hart_id);
}

// ---- CSR access by number --------------------------------------------------------

reg_t processor_t::get_csr(int which, insn_t insn, bool write, bool peek) {
  auto search = state.csr_map.find(which);
  if (search == state.csr_map.end()) throw trap_illegal_instruction(false, insn.bits());
  if (!peek) search->second->verify_permissions(insn, write);
  return search->second->read();
}

void processor_t::put_csr(int which, reg_t val) {
  val = xlen == 64 ? val : val & ((reg_t(1) << xlen) - 1);
  auto search = state.csr_map.find(which);
  if (search != state.csr_map.end()) search->second->write(val);
}

// ---- machine software-interrupt device ------------------------------------------

bool processor_t::load(reg_t addr, size_t len, uint8_t* bytes) {
  if (addr != 0 || len > 4) return false;
  memset(bytes, 0, len);
  if (len > 0) bytes[0] = (state.mip->read() & csr_bits::MIP_MSIP) ? 1 : 0;
  return true;
}

bool processor_t::store(reg_t addr, size_t len, const uint8_t* bytes) {
  if (addr != 0 || len > 4) return false;
  if (len > 0)
    state.mip->write_with_mask(csr_bits::MIP_MSIP, (bytes[0] & 1) ? csr_bits::MIP_MSIP : 0);
  return true;
}

// ---- tracing -----------------------------------------------------------------

const char* processor_t::get_symbol(reg_t addr) { return sim ? sim->get_symbol(addr) : nullptr; }

void processor_t::debug_output_log(std::stringstream* text) {
  if (log_file == stderr) {
    out_stream << text->str();
    out_stream.flush();
  } else {
    fputs(text->str().c_str(), log_file);
  }
}

// ---- opcode table and decode cache -----------------------------------------

// Every row of the instruction table in table order, with its extension
// column; the decode takes the first row that matches and whose column
// holds, so no row is left out for the ISA the hart was built with.
void processor_t::register_base_instructions() {
  for (const auto& row : implemented_insn_rows()) {
    register_insn(row.desc, false);
    instruction_rows.back() = &row;
  }
  register_insn(insn_desc_t::illegal_instruction, false);
  build_opcode_map();
}

// A row with cases is the instruction for the bits one of its admitted cases
// matches (a case's XLEN is decided here too); any other row when its
// column holds, or always when its frame tests the column itself (INSN_LATE)
// or nothing tests it (INSN_UNTESTED).
bool processor_t::admits(const insn_row_t* row, insn_t insn) const {
  if (!row) return true;
  if (row->cases.empty()) return row->ext.admitted_unseen() || column_holds(row->ext);
  for (const auto& c : row->cases)
    if ((insn.bits() & c.mask) == c.match && (!c.ext.xlen || c.ext.xlen == xlen) &&
        column_holds(c.ext))
      return true;
  return false;
}

void processor_t::register_insn(insn_desc_t desc, bool is_custom) {
  ISASIM_CHECK(desc.fast_rv32i && desc.fast_rv64i && desc.fast_rv32e && desc.fast_rv64e &&
               desc.logged_rv32i && desc.logged_rv64i && desc.logged_rv32e && desc.logged_rv64e);
  (is_custom ? extension_instructions : instructions).push_back(desc);
  if (!is_custom) instruction_rows.push_back(nullptr);  // no table row: whatever the extensions
}

void processor_t::build_opcode_map() {
  for (auto& set : decode_cache) {
    for (size_t way = 0; way < OPCODE_CACHE_WAYS; way++) {
      set.tag[way] = insn_t(0);
      set.desc[way] = &insn_desc_t::illegal_instruction;
    }
  }
}

insn_func_t processor_t::decode_insn(insn_t insn) {
  opcode_cache_set_t& set = decode_cache[insn.bits() % OPCODE_CACHE_SETS];
  const insn_desc_t* desc = nullptr;
  for (size_t way = 0; way < OPCODE_CACHE_WAYS; way++) {
    if (set.tag[way].bits() == insn.bits()) {
      desc = set.desc[way];
      break;
    }
  }

  if (!desc) {
    auto matches = [insn](const insn_desc_t& d) { return d.matches(insn); };
    auto p = std::find_if(extension_instructions.begin(), extension_instructions.end(), matches);
    if (p != extension_instructions.end()) {
      desc = &*p;
    } else {
      // The first row that matches and that the extensions admit now; the
      // catch-all row at the end admits everything.
      for (size_t i = 0; i < instructions.size() && !desc; i++)
        if (instructions[i].matches(insn) && admits(instruction_rows[i], insn))
          desc = &instructions[i];
      ISASIM_CHECK(desc != nullptr);
    }
    // First in, first out: hits do not reorder the ways.
    for (size_t way = OPCODE_CACHE_WAYS - 1; way > 0; way--) {
      set.tag[way] = set.tag[way - 1];
      set.desc[way] = set.desc[way - 1];
    }
    set.tag[0] = insn;
    set.desc[0] = desc;
  }

  return desc->func(commit_logging, state.misa->extension_enabled('E'), xlen == 64);
}
