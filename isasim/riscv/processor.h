// One hart of the ISA simulator and its architectural state.
//
// processor_t owns the state (state_t), the memory unit, the opcode table
// and its decode cache, the vector unit, the disassembler and the flags that
// steer tracing, the pc histogram and commit logging.  It is also a
// four-byte device through which a platform interrupt controller reaches the
// machine software-interrupt bit.
#pragma once

#include <bitset>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "riscv/abstract_device.h"
#include "riscv/cfg.h"
#include "riscv/csrs.h"
#include "riscv/decode.h"
#include "riscv/insn_ext.h"
#include "riscv/instructions/insn_rows.h"
#include "riscv/isa_parser.h"
#include "riscv/trap.h"
#include "riscv/triggers.h"
#include "riscv/vector_unit.h"
#include "softfloat_types.h"

class processor_t;
class mmu_t;
class simif_t;
class disassembler_t;
class extension_t;

typedef std::shared_ptr<csr_t> csr_t_p;

// Privilege levels.
constexpr reg_t PRV_U = 0;
constexpr reg_t PRV_S = 1;
constexpr reg_t PRV_HS = PRV_S + 1;
constexpr reg_t PRV_M = 3;

// Register files.
constexpr int NXPR = 32;
constexpr int NFPR = 32;
constexpr int NVPR = 32;

// Commit-log staging.  Register writes are keyed (register << 4) | kind.
enum commit_log_kind_t : reg_t {
  COMMIT_LOG_XPR = 0,
  COMMIT_LOG_FPR = 1,
  COMMIT_LOG_VREG = 2,     // the line prints the register itself
  COMMIT_LOG_VMARKER = 3,  // vector instruction that writes no vector register
  COMMIT_LOG_CSR = 4,
};
typedef std::map<reg_t, float128_t> commit_log_reg_t;
// (address, value, size in bytes); loads log value 0.
typedef std::vector<std::tuple<reg_t, uint64_t, uint8_t>> commit_log_mem_t;

// Landing-pad expectation of the control-flow-integrity extension.
enum elp_t : reg_t {
  elp_no_lp_expected = 0,
  elp_lp_expected = 1,
};

// Implementation options of a hart (processor_t::impl_bits).
enum impl_extension_t {
  IMPL_MMU_SV32 = 0,
  IMPL_MMU_SV39 = 1,
  IMPL_MMU_SV48 = 2,
  IMPL_MMU_SV57 = 3,
  IMPL_MMU = 5,
  IMPL_MMU_VMID = 6,
  IMPL_MMU_ASID = 7,
};

constexpr unsigned N_HPMCOUNTERS = 29;  // mhpmevent3 .. mhpmevent31
constexpr unsigned N_STATEEN = 4;

// Architectural state of one hart.
struct state_t {
  // The state part of a hart reset; ends with csr_init.
  void reset(processor_t* hart, reg_t max_isa);
  // Makes the map entry for addr refer to csr (creating or overwriting it).
  void add_csr(reg_t addr, const csr_t_p& csr);
  // Creates every CSR object anew and refills csr_map and the typed members
  // (csr_init.cc).
  void csr_init(processor_t* hart, reg_t max_isa);

  reg_t pc = 0;
  reg_t xpr[NXPR] = {};  // x0 stays 0: handlers never write it
  float128_t fpr[NFPR] = {};
  std::unordered_map<reg_t, csr_t_p> csr_map;

  reg_t prv = 0;
  reg_t prior_prv = 0;
  bool prv_changed = false;
  bool v_changed = false;
  bool v = false;
  bool prior_v = false;

  // Typed members: the same objects as csr_map, filled by csr_init; null
  // before the first reset and where the configuration has no such CSR.
  std::shared_ptr<misa_csr_t> misa;
  std::shared_ptr<mstatus_csr_t> mstatus;
  std::shared_ptr<rv32_high_csr_t> mstatush;
  std::shared_ptr<epc_csr_t> mepc;
  std::shared_ptr<basic_csr_t> mtval;
  std::shared_ptr<basic_csr_t> mscratch;
  std::shared_ptr<tvec_csr_t> mtvec;
  std::shared_ptr<cause_csr_t> mcause;
  std::shared_ptr<wide_counter_csr_t> minstret;
  std::shared_ptr<wide_counter_csr_t> mcycle;
  std::shared_ptr<mie_csr_t> mie;
  std::shared_ptr<mip_csr_t> mip;
  std::shared_ptr<medeleg_csr_t> medeleg;
  std::shared_ptr<mideleg_csr_t> mideleg;
  std::shared_ptr<masked_csr_t> mcounteren;
  std::shared_ptr<masked_csr_t> mcountinhibit;
  std::shared_ptr<mevent_csr_t> mevent[N_HPMCOUNTERS];
  std::shared_ptr<mnstatus_csr_t> mnstatus;
  std::shared_ptr<epc_csr_t> mnepc;
  std::shared_ptr<cause_csr_t> mncause;
  std::shared_ptr<masked_csr_t> scounteren;
  std::shared_ptr<virtualized_csr_t> sepc;
  std::shared_ptr<virtualized_csr_t> stval;
  std::shared_ptr<virtualized_csr_t> sscratch;
  std::shared_ptr<virtualized_csr_t> stvec;
  std::shared_ptr<virtualized_satp_csr_t> satp;
  std::shared_ptr<virtualized_csr_t> scause;
  std::shared_ptr<tvec_csr_t> nonvirtual_stvec;
  std::shared_ptr<satp_csr_t> nonvirtual_satp;
  std::shared_ptr<cause_csr_t> nonvirtual_scause;
  std::shared_ptr<epc_csr_t> nonvirtual_sepc;
  std::shared_ptr<basic_csr_t> nonvirtual_stval;
  std::shared_ptr<basic_csr_t> nonvirtual_sscratch;
  std::shared_ptr<sstatus_proxy_csr_t> nonvirtual_sstatus;
  std::shared_ptr<mtval2_csr_t> mtval2;
  std::shared_ptr<hypervisor_csr_t> mtinst;
  std::shared_ptr<hstatus_csr_t> hstatus;
  std::shared_ptr<hideleg_csr_t> hideleg;
  std::shared_ptr<masked_csr_t> hedeleg;
  std::shared_ptr<masked_csr_t> hcounteren;
  std::shared_ptr<basic_csr_t> htval;
  std::shared_ptr<basic_csr_t> htinst;
  std::shared_ptr<hgatp_csr_t> hgatp;
  std::shared_ptr<hvip_csr_t> hvip;
  std::shared_ptr<sstatus_csr_t> sstatus;
  std::shared_ptr<vsstatus_csr_t> vsstatus;
  std::shared_ptr<tvec_csr_t> vstvec;
  std::shared_ptr<epc_csr_t> vsepc;
  std::shared_ptr<basic_csr_t> vsscratch;
  std::shared_ptr<cause_csr_t> vscause;
  std::shared_ptr<basic_csr_t> vstval;
  std::shared_ptr<base_atp_csr_t> vsatp;
  std::shared_ptr<dpc_csr_t> dpc;
  std::shared_ptr<dcsr_csr_t> dcsr;
  std::shared_ptr<tselect_csr_t> tselect;
  csr_t_p tdata2;    // tdata2_csr_t with triggers, else const_dtrig_csr_t
  csr_t_p tcontrol;  // masked_csr_t with triggers, else const_dtrig_csr_t
  std::shared_ptr<masked_dtrig_csr_t> scontext;
  std::shared_ptr<proxy_dtrig_csr_t> mcontext;
  std::shared_ptr<jvt_csr_t> jvt;

  bool debug_mode = false;

  std::shared_ptr<mseccfg_csr_t> mseccfg;
  std::shared_ptr<float_csr_t> fflags;
  std::shared_ptr<float_csr_t> frm;
  std::shared_ptr<envcfg_csr_t> menvcfg;
  std::shared_ptr<senvcfg_csr_t> senvcfg;
  std::shared_ptr<henvcfg_csr_t> henvcfg;
  std::shared_ptr<masked_csr_t> mstateen[N_STATEEN];
  std::shared_ptr<sstateen_csr_t> sstateen[N_STATEEN];
  std::shared_ptr<hstateen_csr_t> hstateen[N_STATEEN];
  std::shared_ptr<basic_csr_t> htimedelta;
  std::shared_ptr<time_counter_csr_t> time;
  std::shared_ptr<counter_proxy_csr_t> time_proxy;
  std::shared_ptr<stimecmp_csr_t> stimecmp;
  std::shared_ptr<stimecmp_csr_t> vstimecmp;
  std::shared_ptr<ssp_csr_t> ssp;

  // The instruction being replayed asked to be serialised.
  bool replay_serialized = false;

  enum {
    STEP_NONE,
    STEP_STEPPING,
    STEP_STEPPED,
  } step_mode = STEP_NONE;

  commit_log_reg_t reg_write_log;
  commit_log_mem_t mem_read_log;
  commit_log_mem_t mem_write_log;
  reg_t commit_priv = 0;
  int commit_xlen = 0;
  int commit_flen = 0;  // 128 with Q, 64 with D, 32 with F, else 0

  elp_t elp = elp_no_lp_expected;
  bool critical_error = false;  // a trap could not be taken
};

// One way per tag of a decode-cache set.
constexpr size_t OPCODE_CACHE_SETS = 4095;  // not 4096: the modulus spreads
constexpr size_t OPCODE_CACHE_WAYS = 4;

struct opcode_cache_set_t {
  insn_t tag[OPCODE_CACHE_WAYS];
  const insn_desc_t* desc[OPCODE_CACHE_WAYS];
};

class processor_t : public abstract_device_t {
 public:
  processor_t(const char* isa, const char* priv, const cfg_t* cfg, simif_t* sim, unsigned hart_id,
              bool halt_at_reset, FILE* log_file, std::ostream& out);
  ~processor_t() override;
  processor_t(const processor_t&) = delete;
  processor_t& operator=(const processor_t&) = delete;

  // ---- configuration and switches --------------------------------------
  void set_debug(bool on);
  void set_histogram(bool on) { histogram_on = on; }
  void enable_log_commits() { commit_logging = true; }
  bool get_log_commits_enabled() const { return commit_logging; }
  void set_pmp_num(reg_t n);
  void set_pmp_granularity(reg_t bytes);
  void set_mmu_capability(int mode);
  bool supports_impl(impl_extension_t impl) const { return impl_bits[impl]; }
  unsigned paddr_bits();

  // ---- extension tests --------------------------------------------------
  // A letter: its bit in the current misa value; any other extension: its
  // bit in the enabled table.
  bool extension_enabled(unsigned char ext) const;
  bool extension_enabled(isa_extension_t ext) const { return extension_enabled_table[ext]; }
  // The extension can never be switched at run time; records that it was
  // read as fixed.
  bool extension_enabled_const(unsigned char ext);
  bool extension_enabled_const(isa_extension_t ext);
  void set_extension_enable(unsigned char ext, bool enable);
  const isa_extension_table_t& get_extension_table() const { return extension_enabled_table; }
  // An instruction-table extension column holds with the extensions as
  // they are now, at the current XLEN (INSN_LATE and the XLEN of
  // INSN_RV32/INSN_RV64 are not consulted).
  bool column_holds(const insn_ext_t& column) const;
  // The extension state changed: decoded instructions are decided afresh
  // (the decode cache and the memory unit's instruction cache are emptied).
  void extensions_changed();

  // ---- accessors -------------------------------------------------------
  state_t* get_state() { return &state; }
  const state_t* get_state() const { return &state; }
  mmu_t* get_mmu() { return mmu; }
  simif_t* get_sim() { return sim; }
  const cfg_t& get_cfg() const { return *cfg; }
  const isa_parser_t& get_isa() const { return isa_parser; }
  disassembler_t* get_disassembler() { return disassembler; }
  unsigned get_id() const { return hart_id; }
  unsigned get_xlen() const { return xlen; }
  unsigned get_const_xlen() const { return isa_parser.get_max_xlen(); }
  unsigned get_max_xlen() const { return isa_parser.get_max_xlen(); }
  reg_t get_max_isa() const { return isa_parser.get_max_isa(); }
  reg_t n_pmp() const { return pmp_count; }
  reg_t lg_pmp_granularity() const { return pmp_granularity_log2; }
  vectorUnit_t& VU() { return vector_unit; }
  triggers::module_t& get_trigger_module() { return trigger_module; }
  bool any_custom_extensions() const { return !extensions_by_name.empty(); }
  bool halted() const { return state.debug_mode; }
  FILE* get_log_file() { return log_file; }

  // ---- CSR access -------------------------------------------------------
  // The CSR instructions' read: illegal instruction for a number the hart
  // does not have (whatever peek says); unless peek, the CSR's permission
  // check.
  reg_t get_csr(int which, insn_t insn, bool write, bool peek = false);
  reg_t get_csr(int which) { return get_csr(which, insn_t(0), false, true); }
  // Logged write of the low xlen bits; a number the hart does not have is
  // ignored.  No permission check.
  void put_csr(int which, reg_t val);

  // ---- device (machine software-interrupt bit at offset 0) -------------
  bool load(reg_t addr, size_t len, uint8_t* bytes) override;
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;

  // ---- reset -------------------------------------------------------------
  void reset();

  // ---- opcode table and decode -----------------------------------------
  void register_insn(insn_desc_t desc, bool is_custom);
  void register_base_instructions();
  void build_opcode_map();
  insn_func_t decode_insn(insn_t insn);

  // ---- extensions ---------------------------------------------------------
  void register_extension(extension_t* ext);
  extension_t* get_extension();
  extension_t* get_extension(const char* name);

  // ---- step loop, traps, privilege (step loop and trap entry) ----------
  void step(size_t n);
  bool slow_path() const;
  void take_interrupt(reg_t pending_interrupts);
  void take_trap(trap_t& t, reg_t epc);
  reg_t legalize_privilege(reg_t prv);
  void set_privilege(reg_t prv, bool virt);
  const char* get_privilege_string() const;
  void enter_debug_mode(uint8_t cause, uint8_t extcause);
  void check_if_lpad_required();
  void take_trigger_action(triggers::action_t action, reg_t breakpoint_tval, reg_t epc, bool virt);
  // After any trigger change: flushes the memory unit and recomputes which
  // kinds of access (and whether instruction counts) need trigger checks.
  void trigger_updated(const std::vector<triggers::trigger_t*>& triggers);
  // The debug-trace lines of one instruction.
  void disasm(insn_t insn);

  // ---- tracing ------------------------------------------------------------
  const char* get_symbol(reg_t addr);
  void debug_output_log(std::stringstream* text);

  // ---- members, in declared order ----------------------------------------
  bool debug_trace = false;
  enum {
    HR_NONE,
    HR_REGULAR,  // debug interrupt
    HR_GROUP,    // halt group
  } pending_halt = HR_NONE;

 private:
  isa_parser_t isa_parser;
  const cfg_t* cfg;
  simif_t* sim;
  mmu_t* mmu = nullptr;
  std::unordered_map<std::string, extension_t*> extensions_by_name;
  disassembler_t* disassembler = nullptr;
  state_t state;
  uint32_t hart_id;
  uint32_t xlen = 0;
  bool histogram_on = false;
  bool commit_logging = false;
  FILE* log_file;
  std::ostream out_stream;
  bool halt_at_reset;

 public:
  bool waiting_for_interrupt = false;
  bool icount_check = false;

 private:
  std::bitset<256> impl_bits;
  isa_extension_table_t extension_enabled_table;
  isa_extension_table_t extension_dynamic;
  isa_extension_table_t extension_assumed_const;
  std::vector<insn_desc_t> instructions;
  // The instruction-table row behind each row of `instructions`, by
  // position (its extension column and cases decide whether the extensions
  // admit it); null for a row the table does not hold, which always admits.
  std::vector<const insn_row_t*> instruction_rows;
  bool admits(const insn_row_t* row, insn_t insn) const;
  std::vector<insn_desc_t> extension_instructions;
  std::unordered_map<reg_t, uint64_t> pc_histogram;
  opcode_cache_set_t decode_cache[OPCODE_CACHE_SETS];

 public:
  reg_t last_disasm_pc = 1;
  reg_t last_disasm_bits = 0;
  reg_t repeat_count = 1;
  entropy_source entropy;  // the seed CSR's random bits

 private:
  reg_t pmp_count = 0;
  reg_t pmp_granularity_log2 = 0;
  vectorUnit_t vector_unit;
  triggers::module_t trigger_module;

 public:
  bool interrupt_window = false;
};
