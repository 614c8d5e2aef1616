// The control and status registers of a hart: one object per CSR number,
// each checking access rights, legalising writes, applying side effects
// and recording accepted writes in the hart's commit log.
#ifndef ISASIM_RISCV_CSRS_H
#define ISASIM_RISCV_CSRS_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "riscv/decode.h"

// Declares the objects that model a hart's control and status registers, with the CSR numbers and
// the field masks and helpers used on their values. Every register derives from csr_t. Of read,
// write and verify_permissions, only the last may throw, so access traps come from that check and
// never from reading or storing. write is not virtual: subclasses shape a store through
// unlogged_write, whose result decides whether written_value() is logged. Many classes keep no
// value and forward through shared pointers to other registers: proxies, RV32 halves, V-selected
// pairs, fcsr and vcsr, and the mip and mie views sharing a generic_int_accessor_t.
class processor_t;
// Only pointers to state_t appear here, so the forward declaration is enough; code that
// dereferences state needs the full definition.
struct state_t;
// Landing-pad expectation (processor.h).
enum elp_t : reg_t;

// CSR numbers, generated from the one CSR list: csr_num::mstatus, ...
namespace csr_num {
// Each DEFINE_CSR(name, number) entry of csr_list.h expands to name = number followed by a comma,
// giving this unnamed enum one reg_t constant per listed CSR. The macro is undefined right after,
// so the list can be included elsewhere with another expansion. A name listed twice would fail to
// compile here.
enum : reg_t {
#define DEFINE_CSR(name, number) name = number,
#include "riscv/csr_list.h"
#undef DEFINE_CSR
};
}  // namespace csr_num

// Field masks of the status, interrupt and configuration registers.
namespace csr_bits {
// The value of a field of reg, and reg with the field set to val (the mask
// must be contiguous).
constexpr reg_t get_field(reg_t reg, reg_t mask) { return (reg & mask) / (mask & ~(mask << 1)); }
// For a contiguous mask, mask & ~(mask << 1) is its lowest set bit. Multiplying by it moves val
// into the field, and the final & mask drops bits of val wider than the field. With MSTATUS_MPP
// (0x1800) the factor is 0x800, so set_field(0, 0x1800, 3) is 0x1800 and set_field(0, 0x1800, 5)
// is 0x2800 & 0x1800 = 0x800. get_field(0x1000, 0x1800) divides by the same 0x800 and gives 2. For
// a split mask such as 0x5 the factor comes out as 0x5, not a single bit.
constexpr reg_t set_field(reg_t reg, reg_t mask, reg_t val) {
  return (reg & ~mask) | ((val * (mask & ~(mask << 1))) & mask);
}

// mstatus / sstatus / vsstatus
constexpr reg_t MSTATUS_SIE = 0x2;
constexpr reg_t MSTATUS_MIE = 0x8;
constexpr reg_t MSTATUS_SPIE = 0x20;
constexpr reg_t MSTATUS_UBE = 0x40;
constexpr reg_t MSTATUS_MPIE = 0x80;
constexpr reg_t MSTATUS_SPP = 0x100;
// MSTATUS_VS, MSTATUS_FS and MSTATUS_XS are two-bit fields at bits 9-10, 13-14 and 15-16. FS and
// VS are the masks that sstatus_csr_t::dirty and enabled take.
constexpr reg_t MSTATUS_VS = 0x600;
// Spans bits 11-12, so get_field(status, MSTATUS_MPP) yields a value from 0 to 3.
constexpr reg_t MSTATUS_MPP = 0x1800;
constexpr reg_t MSTATUS_FS = 0x6000;
constexpr reg_t MSTATUS_XS = 0x18000;
constexpr reg_t MSTATUS_MPRV = 0x20000;
constexpr reg_t MSTATUS_SUM = 0x40000;
constexpr reg_t MSTATUS_MXR = 0x80000;
constexpr reg_t MSTATUS_TVM = 0x100000;
constexpr reg_t MSTATUS_TW = 0x200000;
constexpr reg_t MSTATUS_TSR = 0x400000;
constexpr reg_t MSTATUS_SPELP = 0x800000;
constexpr reg_t MSTATUS_SDT = 0x1000000;
// These fields lie above bit 31: UXL at bits 32-33, SXL at 34-35, GVA at 38, MPV at 39, MPELP at
// 41 and MDT at 42. MSTATUS64_SD is bit 63, and shifting reg_t(1) by 63 in a constant expression
// compiles only if reg_t has at least 64 bits.
constexpr reg_t MSTATUS_UXL = 0x300000000;
constexpr reg_t MSTATUS_SXL = 0xc00000000;
constexpr reg_t MSTATUS_GVA = 0x4000000000;
constexpr reg_t MSTATUS_MPV = 0x8000000000;
constexpr reg_t MSTATUS_MPELP = 0x20000000000;
constexpr reg_t MSTATUS_MDT = 0x40000000000;
// SD is the top bit of whatever width the value has: bit 63 of a 64-bit status value and bit 31 of
// a 32-bit one, so the mask must be chosen by the hart's width.
constexpr reg_t MSTATUS64_SD = reg_t(1) << 63;
constexpr reg_t MSTATUS32_SD = reg_t(1) << 31;
// mnstatus
constexpr reg_t MNSTATUS_NMIE = 0x8;
constexpr reg_t MNSTATUS_MNPV = 0x80;
// MNSTATUS_MNPP uses the same bits 11-12 as MSTATUS_MPP, and MNSTATUS_NMIE the same bit 3 as
// MSTATUS_MIE, so the same get_field and set_field calls apply to both registers.
constexpr reg_t MNSTATUS_MNPP = 0x1800;
// mip / mie
constexpr reg_t MIP_SSIP = reg_t(1) << 1;
constexpr reg_t MIP_VSSIP = reg_t(1) << 2;
constexpr reg_t MIP_MSIP = reg_t(1) << 3;
constexpr reg_t MIP_STIP = reg_t(1) << 5;
constexpr reg_t MIP_VSTIP = reg_t(1) << 6;
constexpr reg_t MIP_MTIP = reg_t(1) << 7;
constexpr reg_t MIP_SEIP = reg_t(1) << 9;
constexpr reg_t MIP_VSEIP = reg_t(1) << 10;
constexpr reg_t MIP_MEIP = reg_t(1) << 11;
constexpr reg_t MIP_SGEIP = reg_t(1) << 12;
constexpr reg_t MIP_LCOFIP = reg_t(1) << 13;
// The S bits 1, 5 and 9 give 0x222. The VS bits 2, 6 and 10 give 0x444, which is the S mask
// shifted left by one. MIP_HS_MASK adds SGEIP (0x1000) for 0x1444.
constexpr reg_t MIP_S_MASK = MIP_SSIP | MIP_STIP | MIP_SEIP;
constexpr reg_t MIP_VS_MASK = MIP_VSSIP | MIP_VSTIP | MIP_VSEIP;
constexpr reg_t MIP_HS_MASK = MIP_VS_MASK | MIP_SGEIP;
// hstatus
constexpr reg_t HSTATUS_GVA = reg_t(1) << 6;
constexpr reg_t HSTATUS_SPV = reg_t(1) << 7;
constexpr reg_t HSTATUS_SPVP = reg_t(1) << 8;
constexpr reg_t HSTATUS_HU = reg_t(1) << 9;
constexpr reg_t HSTATUS_VTVM = reg_t(1) << 20;
constexpr reg_t HSTATUS_VTW = reg_t(1) << 21;
constexpr reg_t HSTATUS_VTSR = reg_t(1) << 22;
constexpr reg_t HSTATUS_VSXL = reg_t(3) << 32;
constexpr reg_t HSTATUS_HUPMM = reg_t(3) << 48;
// menvcfg / senvcfg / henvcfg
constexpr reg_t ENVCFG_LPE = reg_t(1) << 2;
constexpr reg_t ENVCFG_SSE = reg_t(1) << 3;
// ENVCFG_CBIE (bits 4-5) and ENVCFG_PMM (bits 32-33) are two-bit fields. Every other mask here is
// a single bit, and DTE, ADUE, PBMTE and STCE lie in the top byte.
constexpr reg_t ENVCFG_CBIE = reg_t(3) << 4;
constexpr reg_t ENVCFG_CBCFE = reg_t(1) << 6;
constexpr reg_t ENVCFG_CBZE = reg_t(1) << 7;
constexpr reg_t ENVCFG_PMM = reg_t(3) << 32;
constexpr reg_t ENVCFG_DTE = reg_t(1) << 59;
constexpr reg_t ENVCFG_ADUE = reg_t(1) << 61;
constexpr reg_t ENVCFG_PBMTE = reg_t(1) << 62;
constexpr reg_t ENVCFG_STCE = reg_t(1) << 63;
// mhpmevent, mcyclecfg, minstretcfg
constexpr reg_t MHPMEVENT_OF = reg_t(1) << 63;
constexpr reg_t MHPMEVENT_MINH = reg_t(1) << 62;
constexpr reg_t MHPMEVENT_SINH = reg_t(1) << 61;
constexpr reg_t MHPMEVENT_UINH = reg_t(1) << 60;
constexpr reg_t MHPMEVENT_VSINH = reg_t(1) << 59;
constexpr reg_t MHPMEVENT_VUINH = reg_t(1) << 58;
// state enables
constexpr reg_t STATEEN_C = reg_t(1) << 0;
constexpr reg_t STATEEN0_FCSR = reg_t(1) << 1;
constexpr reg_t STATEEN0_JVT = reg_t(1) << 2;
constexpr reg_t STATEEN0_SRMCFG = reg_t(1) << 55;
constexpr reg_t STATEEN0_ENVCFG = reg_t(1) << 62;
// STATEEN_C is bit 0 and STATEEN_SE bit 63; unlike the STATEEN0_ masks, their names carry no
// register index.
constexpr reg_t STATEEN_SE = reg_t(1) << 63;
// mseccfg
constexpr reg_t MSECCFG_MML = reg_t(1) << 0;
constexpr reg_t MSECCFG_MMWP = reg_t(1) << 1;
constexpr reg_t MSECCFG_RLB = reg_t(1) << 2;
constexpr reg_t MSECCFG_USEED = reg_t(1) << 8;
constexpr reg_t MSECCFG_SSEED = reg_t(1) << 9;
constexpr reg_t MSECCFG_MLPE = reg_t(1) << 10;
// MSECCFG_PMM is the one two-bit field here (bits 32-33); the other masks are single bits at 0-2
// and 8-10.
constexpr reg_t MSECCFG_PMM = reg_t(3) << 32;
// PMP configuration byte
constexpr uint8_t PMP_R = 0x01;
constexpr uint8_t PMP_W = 0x02;
constexpr uint8_t PMP_X = 0x04;
// PMP_A covers bits 3-4 and PMP_L is bit 7, the top bit of a configuration byte, so every one of
// these masks fits the eight-bit value cfg_byte() returns.
constexpr uint8_t PMP_A = 0x18;
constexpr uint8_t PMP_L = 0x80;
// PMP_OFF through PMP_NAPOT are values of the A field, not masks, so compare them with
// get_field(cfg, PMP_A) and not with cfg. A cfg of 0x18 gives 3, PMP_NAPOT, and 0x08 gives 1,
// PMP_TOR. 0x0f also gives 1, since R, W and X lie outside 0x18.
constexpr uint8_t PMP_OFF = 0;
constexpr uint8_t PMP_TOR = 1;
constexpr uint8_t PMP_NA4 = 2;
constexpr uint8_t PMP_NAPOT = 3;
// satp / hgatp
constexpr reg_t SATP32_MODE = 0x80000000;
constexpr reg_t SATP32_ASID = 0x7fc00000;
constexpr reg_t SATP32_PPN = 0x003fffff;
constexpr reg_t SATP64_MODE = 0xf000000000000000;
constexpr reg_t SATP64_ASID = 0x0ffff00000000000;
constexpr reg_t SATP64_PPN = 0x00000fffffffffff;
constexpr reg_t HGATP32_MODE = 0x80000000;
constexpr reg_t HGATP32_VMID = 0x1fc00000;
constexpr reg_t HGATP32_PPN = 0x003fffff;
// hgatp uses satp's MODE and PPN positions, but VMID is narrower than ASID. On 64 bits VMID spans
// bits 44-57 against ASID's 44-59; on 32 bits it spans 22-28 against 22-30. The bits between the
// two lie outside every hgatp mask.
constexpr reg_t HGATP64_MODE = 0xf000000000000000;
constexpr reg_t HGATP64_VMID = 0x03fff00000000000;
constexpr reg_t HGATP64_PPN = 0x00000fffffffffff;
// These are values of the MODE field. On 64 bits the field's lowest bit is bit 60, so set_field(0,
// SATP64_MODE, SATP_MODE_SV39) is 8 << 60 = 0x8000000000000000. SATP32_MODE holds a single bit, so
// only 0 and 1 fit there.
constexpr reg_t SATP_MODE_OFF = 0;
constexpr reg_t SATP_MODE_SV39 = 8;
constexpr reg_t SATP_MODE_SV48 = 9;
constexpr reg_t SATP_MODE_SV57 = 10;
constexpr reg_t SATP_MODE_SV64 = 11;
// mcountinhibit
constexpr reg_t MCOUNTINHIBIT_CY = 1 << 0;
constexpr reg_t MCOUNTINHIBIT_IR = 1 << 2;
// tcontrol
constexpr reg_t TCONTROL_MTE = 1 << 3;
constexpr reg_t TCONTROL_MPTE = 1 << 7;
// dcsr
constexpr reg_t DCSR_PRV = 0x3;
constexpr reg_t DCSR_STEP = 1 << 2;
constexpr reg_t DCSR_V = 1 << 5;
// DCSR_CAUSE spans bits 6-8, so its three bits hold at most 7, which is DCSR_CAUSE_OTHER.
constexpr reg_t DCSR_CAUSE = 0x1c0;
constexpr reg_t DCSR_EBREAKU = 1 << 12;
constexpr reg_t DCSR_EBREAKS = 1 << 13;
constexpr reg_t DCSR_EBREAKM = 1 << 15;
constexpr reg_t DCSR_EBREAKVU = 1 << 16;
constexpr reg_t DCSR_EBREAKVS = 1 << 17;
constexpr reg_t DCSR_PELP = 1 << 18;
constexpr reg_t DCSR_CETRIG = 1 << 19;
// DCSR_EXTCAUSE spans bits 24-26 and DCSR_DEBUGVER bits 28-31, the top four bits of a 32-bit dcsr
// word.
constexpr reg_t DCSR_EXTCAUSE = 0x7000000;
constexpr reg_t DCSR_DEBUGVER = 0xf0000000;
// dcsr.cause: why the hart entered debug mode
constexpr uint8_t DCSR_CAUSE_EBREAK = 1;
constexpr uint8_t DCSR_CAUSE_TRIGGER = 2;
constexpr uint8_t DCSR_CAUSE_HALTREQ = 3;
constexpr uint8_t DCSR_CAUSE_STEP = 4;
constexpr uint8_t DCSR_CAUSE_RESETHALTREQ = 5;
constexpr uint8_t DCSR_CAUSE_GROUP = 6;
constexpr uint8_t DCSR_CAUSE_OTHER = 7;
}  // namespace csr_bits

// ---------------------------------------------------------------- base

class csr_t {
 public:
  csr_t(processor_t* const proc, const reg_t addr);

  // Throws trap_illegal_instruction or trap_virtual_instruction when the
  // instruction may not access the register.
  virtual void verify_permissions(insn_t insn, bool write) const;
  // Because read is noexcept it cannot raise a trap: any access fault must come from
  // verify_permissions. An exception escaping read would end the process instead.
  virtual reg_t read() const noexcept = 0;
  // Virtual, so a register destroyed through a csr_t pointer also runs its subclass destructor.
  virtual ~csr_t();

  // The write of a CSR instruction or of the hart itself: legalises, stores
  // and, when accepted, records the written value in the commit log.
  void write(const reg_t val) noexcept;

  // Stores val by the register's rules. False: nothing is to be logged under
  // this number (refused, or logged elsewhere).
  virtual bool unlogged_write(const reg_t val) noexcept = 0;
  // What the commit log records after a write.
  virtual reg_t written_value() const noexcept;

  void log_write() const noexcept;
  // Takes the address and value explicitly instead of using number and written_value(), so a
  // register can record an entry under a number other than its own.
  void log_special_write(const reg_t address, const reg_t val) const noexcept;

  // hart, state and number are const members, so a register object stays bound to one hart and one
  // CSR number for its whole life.
  processor_t* const hart;
  state_t* const state;
  const reg_t number;
  // Const and set once at construction; the constructor takes no separate argument for either.
  const unsigned min_priv;
  const bool read_only;
};

// Registers are shared: proxies, wrappers and the select map of sscsrind_reg_csr_t hold them
// through this pointer, and an object lives as long as any holder keeps it.
typedef std::shared_ptr<csr_t> csr_t_p;

// read returns the stored word directly. Subclasses that override only verify_permissions, such as
// hypervisor_csr_t, dtrig_csr_t, debug_mode_csr_t and jvt_csr_t, keep this plain storage and
// differ only in who may reach it.
class basic_csr_t : public csr_t {
 public:
  basic_csr_t(processor_t* const proc, const reg_t addr, const reg_t init);
  reg_t read() const noexcept override { return value; }
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  // Private, so a subclass that overrides unlogged_write can change the stored word only by
  // calling basic_csr_t::unlogged_write.
  reg_t value;
};

class masked_csr_t : public basic_csr_t {
 public:
  masked_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init);
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  // Const, so it stays as the register was built.
  const reg_t mask;
};
typedef std::shared_ptr<masked_csr_t> masked_csr_t_p;
typedef std::shared_ptr<basic_csr_t> basic_csr_t_p;

// Holds no value of its own: reads and writes reach one of the two held registers, which V selects
// as the field comments say.
class virtualized_csr_t : public csr_t {
 public:
  virtualized_csr_t(processor_t* const proc, csr_t_p orig, csr_t_p virt);
  reg_t read() const noexcept override;
  // Reads the register that virt selects rather than V.
  reg_t readvirt(bool virt) const noexcept;
  bool unlogged_write(const reg_t val) noexcept override;

 protected:
  csr_t_p nonvirtual_csr;  // used while V is clear
  csr_t_p virtual_csr;     // used while V is set
};
typedef std::shared_ptr<virtualized_csr_t> virtualized_csr_t_p;

// ---------------------------------------------------------- trap registers

class epc_csr_t : public csr_t {
 public:
  // Keeps its own value instead of deriving from basic_csr_t, so both read and unlogged_write are
  // its own. dpc_csr_t inherits both.
  epc_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  reg_t value;
};
typedef std::shared_ptr<epc_csr_t> epc_csr_t_p;

// Like epc_csr_t, holds its own value with its own read and unlogged_write.
class tvec_csr_t : public csr_t {
 public:
  tvec_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  reg_t value;
};
typedef std::shared_ptr<tvec_csr_t> tvec_csr_t_p;

class cause_csr_t : public basic_csr_t {
 public:
  // Overrides only read, so writes store through basic_csr_t unchanged, while what read shows need
  // not be the stored word.
  cause_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
};
typedef std::shared_ptr<cause_csr_t> cause_csr_t_p;

// ------------------------------------------------------------ status family

class base_status_csr_t : public csr_t {
 public:
  // Common base of mstatus, its sstatus view and vsstatus. It holds no register value, only
  // helpers and const masks that all three inherit.
  base_status_csr_t(processor_t* const proc, const reg_t addr);

 protected:
  reg_t adjust_sd(const reg_t val) const noexcept;
  void maybe_flush_tlb(const reg_t newval) noexcept;
  reg_t compute_sstatus_write_mask() const noexcept;
  reg_t tlb_flush_mask() const noexcept;

  // Const members, so supervisor_paging and both sstatus masks keep their construction-time values
  // for the register's whole life.
  const bool supervisor_paging;
  const reg_t sstatus_write_mask;
  const reg_t sstatus_read_mask;
};
typedef std::shared_ptr<base_status_csr_t> base_status_csr_t_p;

// Holds the mstatus word. The sstatus proxy and vsstatus are friends and may reach this private
// value directly.
class mstatus_csr_t final : public base_status_csr_t {
 public:
  mstatus_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override { return value; }
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  reg_t compute_mstatus_initial_value() const noexcept;
  reg_t value;
  friend class sstatus_proxy_csr_t;
  friend class vsstatus_csr_t;
};
typedef std::shared_ptr<mstatus_csr_t> mstatus_csr_t_p;

// Keeps no value field of its own. It holds the mstatus_csr_t whose private value it may reach as
// a friend.
class sstatus_proxy_csr_t final : public base_status_csr_t {
 public:
  sstatus_proxy_csr_t(processor_t* const proc, const reg_t addr, mstatus_csr_t_p mstatus);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  mstatus_csr_t_p mstatus;
};
typedef std::shared_ptr<sstatus_proxy_csr_t> sstatus_proxy_csr_t_p;

class vsstatus_csr_t final : public base_status_csr_t {
 public:
  vsstatus_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  // Has its own value, unlike sstatus_proxy_csr_t, while still being a friend of mstatus_csr_t.
  reg_t value;
};
typedef std::shared_ptr<vsstatus_csr_t> vsstatus_csr_t_p;

// The virtualized pair behind sstatus. It is built from the HS-level proxy as orig and vsstatus as
// virt.
class sstatus_csr_t : public virtualized_csr_t {
 public:
  sstatus_csr_t(processor_t* const proc, sstatus_proxy_csr_t_p orig, vsstatus_csr_t_p virt);

  // Marks the FS and/or VS fields in `dirties` dirty in every status
  // register the current mode sees.
  void dirty(const reg_t dirties);
  // Whether `field` (FS or VS) is on in every status register the current
  // mode sees.
  bool enabled(const reg_t which);

 private:
  // Typed pointers to the proxy and to vsstatus, kept beside the base class's csr_t_p fields.
  sstatus_proxy_csr_t_p nonvirtual_sstatus;
  vsstatus_csr_t_p virtual_sstatus;
};
typedef std::shared_ptr<sstatus_csr_t> sstatus_csr_t_p;

class mnstatus_csr_t final : public basic_csr_t {
 public:
  mnstatus_csr_t(processor_t* const proc, const reg_t addr);
  // Stores val as is, unlogged: trap entry of a resumable NMI.
  bool bare_write(const reg_t val) noexcept;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<mnstatus_csr_t> mnstatus_csr_t_p;

// The two halves of a 64-bit register on an RV32 hart.
class rv32_low_csr_t : public csr_t {
 public:
  rv32_low_csr_t(processor_t* const proc, const reg_t addr, csr_t_p full_csr);
  reg_t read() const noexcept override;
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t written_value() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  // Neither half keeps a value of its own. The state lives in the full register this pointer
  // shares, and both halves may hold the same one.
  csr_t_p full_csr;
};

class rv32_high_csr_t : public csr_t {
 public:
  rv32_high_csr_t(processor_t* const proc, const reg_t addr, csr_t_p full_csr);
  reg_t read() const noexcept override;
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t written_value() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  csr_t_p full_csr;
};
typedef std::shared_ptr<rv32_high_csr_t> rv32_high_csr_t_p;

class misa_csr_t final : public basic_csr_t {
 public:
  misa_csr_t(processor_t* const proc, const reg_t addr, const reg_t max_isa);

  bool extension_enabled(unsigned char ext) const noexcept;
  // As extension_enabled, for code that reads the letter as a fixed fact.
  bool extension_enabled_const(unsigned char ext) const noexcept;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  reg_t dependency(const reg_t val, const char feature, const char depends_on) const noexcept;
  // initial_isa and write_mask are const, so both stay as built; writes change only basic_csr_t's
  // stored word.
  const reg_t initial_isa;
  const reg_t write_mask;
};
typedef std::shared_ptr<misa_csr_t> misa_csr_t_p;

// ---------------------------------------------- interrupts and delegation

class mip_or_mie_csr_t : public csr_t {
 public:
  mip_or_mie_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override { return value; }

  // Changes the bits of mask to those of val and logs; no permission or
  // write-mask test.
  void write_with_mask(const reg_t mask, const reg_t val) noexcept;

 protected:
  // Overridden privately in mip_csr_t and mie_csr_t, so outside code cannot call it through those
  // types.
  virtual reg_t write_mask() const noexcept = 0;
  bool unlogged_write(const reg_t val) noexcept override;
  // Protected, unlike basic_csr_t's value, so both subclasses reach it directly.
  reg_t value;
};

class mip_csr_t : public mip_or_mie_csr_t {
 public:
  mip_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;

  // Changes pending bits from devices and the REF adapter: no check, no log.
  void backdoor_write_with_mask(const reg_t mask, const reg_t val) noexcept;

 private:
  reg_t write_mask() const noexcept override;
};

// Supplies only write_mask; reads return the stored value as mip_or_mie_csr_t does.
class mie_csr_t : public mip_or_mie_csr_t {
 public:
  mie_csr_t(processor_t* const proc, const reg_t addr);

 private:
  reg_t write_mask() const noexcept override;
};

typedef std::shared_ptr<mip_or_mie_csr_t> mip_or_mie_csr_t_p;
typedef std::shared_ptr<mip_csr_t> mip_csr_t_p;
typedef std::shared_ptr<mie_csr_t> mie_csr_t_p;

// One view of mip and mie (the S, HS and VS levels), shared by the view's
// two proxies.
// Whether a view also masks by mideleg or by hideleg.
enum class mask_mode_t { none = 0, by_mideleg = 1, by_hideleg = 2 };

// Stores no interrupt bits of its own; its only mutable target is the hart state it points to.
// Because the masks are const and one accessor is shared, its two proxies always filter alike.
class generic_int_accessor_t {
 public:
  generic_int_accessor_t(state_t* const state, const reg_t read_mask, const reg_t ip_write_mask,
                         const reg_t ie_write_mask, const mask_mode_t mask_mode, const int shift);
  reg_t ip_read() const noexcept;
  void ip_write(const reg_t val) noexcept;
  reg_t ie_read() const noexcept;
  void ie_write(const reg_t val) noexcept;

 private:
  state_t* const state;
  const reg_t read_mask;
  const reg_t ip_write_mask;
  const reg_t ie_write_mask;
  // mask_mode is not kept as given; the constructor turns it into these two flags.
  const bool mask_mideleg;
  const bool mask_hideleg;
  const int shift;
  reg_t deleg_mask() const;
};
typedef std::shared_ptr<generic_int_accessor_t> generic_int_accessor_t_p;

// Keeps no value; its only state beyond csr_t is the shared accessor.
class mip_proxy_csr_t : public csr_t {
 public:
  mip_proxy_csr_t(processor_t* const proc, const reg_t addr, generic_int_accessor_t_p accr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  generic_int_accessor_t_p accr;
};

class mie_proxy_csr_t : public csr_t {
 public:
  mie_proxy_csr_t(processor_t* const proc, const reg_t addr, generic_int_accessor_t_p accr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  generic_int_accessor_t_p accr;
};

// Overrides read, verify_permissions and unlogged_write, keeping basic_csr_t's storage.
class mideleg_csr_t : public basic_csr_t {
 public:
  mideleg_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  void verify_permissions(insn_t insn, bool write) const override;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<mideleg_csr_t> mideleg_csr_t_p;

class medeleg_csr_t : public basic_csr_t {
 public:
  medeleg_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  // Const, so it is fixed for the register's life.
  const reg_t hypervisor_causes;
};
typedef std::shared_ptr<medeleg_csr_t> medeleg_csr_t_p;

// ------------------------------------------------- PMP and machine security

class pmpaddr_csr_t : public csr_t {
 public:
  pmpaddr_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t read() const noexcept override;

  // Whether the 4-byte word at addr lies in the entry's region.
  bool match4(reg_t addr) const noexcept;
  // Whether the entry covers part, but not all, of the naturally aligned
  // block of len bytes at addr.
  bool subset_match(reg_t addr, reg_t len) const noexcept;
  // Whether the entry's permissions allow the access (type 0 load,
  // 1 store, 2 fetch).
  bool access_ok(int type, reg_t mode, bool hlvx) const noexcept;
  // Read access for everyone else; only this class and pmpcfg_csr_t can change cfg.
  uint8_t cfg_byte() const noexcept { return cfg; }
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  reg_t tor_paddr() const noexcept;
  reg_t tor_base_paddr() const noexcept;
  reg_t napot_mask() const noexcept;
  bool next_locked_and_tor() const noexcept;
  unsigned granularity_shift() const noexcept;
  reg_t value;
  uint8_t cfg;
  // Const, so an entry keeps its position for life.
  const reg_t index;
  friend class pmpcfg_csr_t;
};
typedef std::shared_ptr<pmpaddr_csr_t> pmpaddr_csr_t_p;

// Keeps no value. The configuration bytes it deals with are the cfg fields of pmpaddr_csr_t
// entries, which it may set as a friend.
class pmpcfg_csr_t : public csr_t {
 public:
  pmpcfg_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;
};

// Overrides verify_permissions and unlogged_write but not read, so read returns the word
// basic_csr_t stores.
class mseccfg_csr_t : public basic_csr_t {
 public:
  mseccfg_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  bool get_mml() const noexcept;
  bool get_mmwp() const noexcept;
  bool get_rlb() const noexcept;
  bool get_useed() const noexcept;
  bool get_sseed() const noexcept;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<mseccfg_csr_t> mseccfg_csr_t_p;

// ---------------------------------- translation, environment and counters

class envcfg_csr_t : public masked_csr_t {
 public:
  envcfg_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init);
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<envcfg_csr_t> envcfg_csr_t_p;

class senvcfg_csr_t final : public envcfg_csr_t {
 public:
  senvcfg_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init);
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  bool sse_allowed() const noexcept;
};
typedef std::shared_ptr<senvcfg_csr_t> senvcfg_csr_t_p;

class henvcfg_csr_t final : public envcfg_csr_t {
 public:
  henvcfg_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init,
                csr_t_p menvcfg);
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  // A shared pointer rather than a copy, so henvcfg sees menvcfg's current state.
  csr_t_p menvcfg;
};
typedef std::shared_ptr<henvcfg_csr_t> henvcfg_csr_t_p;

class base_atp_csr_t : public basic_csr_t {
 public:
  base_atp_csr_t(processor_t* const proc, const reg_t addr);
  // Public, so a caller can test a value against this register's rules without writing it.
  bool satp_valid(reg_t val) const noexcept;
  bool unlogged_write(const reg_t val) noexcept override;

 protected:
  // Virtual, and satp_csr_t overrides it.
  virtual reg_t compute_rv64_ppn_mask() const noexcept;

 private:
  reg_t compute_new_satp(reg_t val) const noexcept;
};
typedef std::shared_ptr<base_atp_csr_t> base_atp_csr_t_p;

class satp_csr_t : public base_atp_csr_t {
 public:
  satp_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;

 protected:
  reg_t compute_rv64_ppn_mask() const noexcept override;
};
typedef std::shared_ptr<satp_csr_t> satp_csr_t_p;

// Adds a permission check and a write path over the satp and vsatp pair. satp keeps the
// non-virtual register with its exact type.
class virtualized_satp_csr_t : public virtualized_csr_t {
 public:
  virtualized_satp_csr_t(processor_t* const proc, satp_csr_t_p orig, csr_t_p virt);
  void verify_permissions(insn_t insn, bool write) const override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  satp_csr_t_p satp;
};
typedef std::shared_ptr<virtualized_satp_csr_t> virtualized_satp_csr_t_p;

class hgatp_csr_t : public basic_csr_t {
 public:
  hgatp_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<hgatp_csr_t> hgatp_csr_t_p;

// mcyclecfg and minstretcfg: the per-mode filters of the wide counters.
class smcntrpmf_csr_t : public masked_csr_t {
 public:
  smcntrpmf_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init);
  // The filter in force before the current instruction.
  reg_t read_prev() const noexcept;
  void reset_prev() noexcept;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  // Optional, so holding no earlier filter is distinct from every register value, including 0.
  std::optional<reg_t> prev_value;
};
typedef std::shared_ptr<smcntrpmf_csr_t> smcntrpmf_csr_t_p;

// value is the count itself, and config is the filter register that applies to it. written_value
// is overridden, so the log need not show what read returns.
class wide_counter_csr_t : public csr_t {
 public:
  wide_counter_csr_t(processor_t* const proc, const reg_t addr, smcntrpmf_csr_t_p config);
  reg_t read() const noexcept override;
  void bump(const reg_t howmuch) noexcept;
  bool is_counting_enabled() const noexcept;
  reg_t written_value() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  reg_t value;
  smcntrpmf_csr_t_p config;
};
typedef std::shared_ptr<wide_counter_csr_t> wide_counter_csr_t_p;

// Time comes from outside the hart through sync; shadow_value is this register's only storage.
class time_counter_csr_t : public csr_t {
 public:
  time_counter_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  // Sets the time from the platform timer and, with Sstc, the timer
  // pending bits.
  void sync(const reg_t val) noexcept;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  reg_t shadow_value;
};
typedef std::shared_ptr<time_counter_csr_t> time_counter_csr_t_p;

// Its only state beyond csr_t is the delegate register it holds.
class proxy_csr_t : public csr_t {
 public:
  proxy_csr_t(processor_t* const proc, const reg_t addr, csr_t_p delegate);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  csr_t_p delegate;
};

class counter_proxy_csr_t : public proxy_csr_t {
 public:
  counter_proxy_csr_t(processor_t* const proc, const reg_t addr, csr_t_p delegate);
  void verify_permissions(insn_t insn, bool write) const override;

 private:
  // Takes the counter-enable register as an argument rather than holding one.
  bool myenable(csr_t_p counteren) const noexcept;
};
typedef std::shared_ptr<counter_proxy_csr_t> counter_proxy_csr_t_p;

class const_csr_t : public csr_t {
 public:
  const_csr_t(processor_t* const proc, const reg_t addr, reg_t val);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  // Const, so no write can change it.
  const reg_t value;
};

class mevent_csr_t : public basic_csr_t {
 public:
  mevent_csr_t(processor_t* const proc, const reg_t addr);
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<mevent_csr_t> mevent_csr_t_p;

// Keeps no value of its own.
class scountovf_csr_t : public csr_t {
 public:
  scountovf_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;
};

class stimecmp_csr_t : public basic_csr_t {
 public:
  stimecmp_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<stimecmp_csr_t> stimecmp_csr_t_p;

// Adds only verify_permissions; reads and writes follow virtualized_csr_t.
class virtualized_stimecmp_csr_t : public virtualized_csr_t {
 public:
  virtualized_stimecmp_csr_t(processor_t* const proc, csr_t_p orig, csr_t_p virt);
  void verify_permissions(insn_t insn, bool write) const override;
};

// ------------------------------------------ hypervisor, debug and triggers

class hypervisor_csr_t : public basic_csr_t {
 public:
  hypervisor_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
};
typedef std::shared_ptr<hypervisor_csr_t> hypervisor_csr_t_p;

class mtval2_csr_t : public hypervisor_csr_t {
 public:
  mtval2_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
};
typedef std::shared_ptr<mtval2_csr_t> mtval2_csr_t_p;

// Keeps mideleg so its read can depend on that register's current value; writes use masked_csr_t
// unchanged.
class hideleg_csr_t : public masked_csr_t {
 public:
  hideleg_csr_t(processor_t* const proc, const reg_t addr, csr_t_p mideleg);
  reg_t read() const noexcept override;

 private:
  csr_t_p mideleg;
};
typedef std::shared_ptr<hideleg_csr_t> hideleg_csr_t_p;

class hstatus_csr_t final : public basic_csr_t {
 public:
  hstatus_csr_t(processor_t* const proc, const reg_t addr);
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<hstatus_csr_t> hstatus_csr_t_p;

class hvip_csr_t : public basic_csr_t {
 public:
  hvip_csr_t(processor_t* const proc, const reg_t addr, const reg_t init);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<hvip_csr_t> hvip_csr_t_p;

// Base of the trigger registers: plain storage and a permission check, with init defaulting to 0.
class dtrig_csr_t : public basic_csr_t {
 public:
  dtrig_csr_t(processor_t* const proc, const reg_t addr, const reg_t init = 0);
  void verify_permissions(insn_t insn, bool write) const override;
};

class const_dtrig_csr_t : public const_csr_t {
 public:
  const_dtrig_csr_t(processor_t* const proc, const reg_t addr, reg_t val);
  void verify_permissions(insn_t insn, bool write) const override;

 private:
  // Holds a whole dtrig_csr_t by value besides deriving from const_csr_t. masked_dtrig_csr_t and
  // proxy_dtrig_csr_t do the same over their own bases.
  dtrig_csr_t dtrig;
};

class masked_dtrig_csr_t : public masked_csr_t {
 public:
  masked_dtrig_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init);
  void verify_permissions(insn_t insn, bool write) const override;

 private:
  dtrig_csr_t dtrig;
};

class proxy_dtrig_csr_t : public proxy_csr_t {
 public:
  proxy_dtrig_csr_t(processor_t* const proc, const reg_t addr, csr_t_p delegate);
  void verify_permissions(insn_t insn, bool write) const override;

 private:
  dtrig_csr_t dtrig;
};

class tselect_csr_t : public dtrig_csr_t {
 public:
  tselect_csr_t(processor_t* const proc, const reg_t addr);
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<tselect_csr_t> tselect_csr_t_p;

// tdata1, tdata2, tdata3 and tinfo override both read and unlogged_write, so what they show need
// not be the word dtrig_csr_t stores.
class tdata1_csr_t : public dtrig_csr_t {
 public:
  tdata1_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;
};

class tdata2_csr_t : public dtrig_csr_t {
 public:
  tdata2_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;
};

class tdata3_csr_t : public dtrig_csr_t {
 public:
  tdata3_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;
};

class tinfo_csr_t : public dtrig_csr_t {
 public:
  tinfo_csr_t(processor_t* const proc, const reg_t addr);
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;
};

// dscratch0 and dscratch1: reachable only in debug mode.
class debug_mode_csr_t : public basic_csr_t {
 public:
  debug_mode_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
};

// Stores and reads as epc_csr_t; only the permission check differs.
class dpc_csr_t : public epc_csr_t {
 public:
  dpc_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
};
typedef std::shared_ptr<dpc_csr_t> dpc_csr_t_p;

// Has no whole-word field: the public fields below are its storage, so code can set or test one
// part without touching the rest.
class dcsr_csr_t : public csr_t {
 public:
  dcsr_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t read() const noexcept override;
  // Records the cause of a debug-mode entry and what to return to.
  void update_fields(const uint8_t cause, const uint8_t extcause, const reg_t prv, const bool v,
                     const elp_t pelp) noexcept;
  bool unlogged_write(const reg_t val) noexcept override;
  // The DCSR_PRV bits, held in a uint8_t.
  uint8_t prv;
  bool step;
  bool ebreakm;
  bool ebreaks;
  bool ebreaku;
  bool ebreakvs;
  bool ebreakvu;
  bool v;
  // Holds one of the DCSR_CAUSE_ values, at most 7, which fits the three-bit field.
  uint8_t cause;
  // The DCSR_EXTCAUSE bits, three of them.
  uint8_t extcause;
  bool cetrig;
  // elp_t is declared near the top with reg_t as its underlying type, so this member needs no full
  // definition of the enum here.
  elp_t pelp;
};
typedef std::shared_ptr<dcsr_csr_t> dcsr_csr_t_p;

// ---------------------- floating point, vector, state enable, indirect, entropy

class float_csr_t final : public masked_csr_t {
 public:
  // Final and masked, with its own permission check.
  float_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init);
  void verify_permissions(insn_t insn, bool write) const override;
  // Stores val with no check, no mask and no dirtying, and logs it.
  void write_raw(const reg_t val) noexcept;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<float_csr_t> float_csr_t_p;

// fcsr and vcsr: two registers shown as one.
class composite_csr_t : public csr_t {
 public:
  composite_csr_t(processor_t* const proc, const reg_t addr, csr_t_p upper, csr_t_p lower,
                  const unsigned upper_lsb);
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  csr_t_p upper;
  csr_t_p lower;
  // Const, so the split between the upper and lower parts is fixed at construction. The object
  // keeps no value: upper and lower hold the state.
  const unsigned upper_lsb;
};

// Keeps its own non-const mask beside basic_csr_t's value instead of deriving from masked_csr_t.
class vector_csr_t : public basic_csr_t {
 public:
  vector_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init = 0);
  void verify_permissions(insn_t insn, bool write) const override;
  // Stores val with no check, no mask and no dirtying, and logs it.
  void write_raw(const reg_t val) noexcept;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  reg_t mask;
};
typedef std::shared_ptr<vector_csr_t> vector_csr_t_p;

class vxsat_csr_t : public masked_csr_t {
 public:
  // Unlike masked_csr_t's constructor, this one takes no mask or initial value, so both are chosen
  // inside it.
  vxsat_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  // Stores val with no check, no mask and no dirtying, and logs it.
  void write_raw(const reg_t val) noexcept;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<vxsat_csr_t> vxsat_csr_t_p;

class hstateen_csr_t : public basic_csr_t {
 public:
  hstateen_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init,
                 uint8_t index);
  reg_t read() const noexcept override;
  void verify_permissions(insn_t insn, bool write) const override;
  bool unlogged_write(const reg_t val) noexcept override;
  // Public, unlike the other members.
  uint8_t index;

 private:
  const reg_t write_mask;
  // Derived classes cannot reach private members, so this friend declaration is what lets
  // sstateen_csr_t read write_mask.
  friend class sstateen_csr_t;
};
typedef std::shared_ptr<hstateen_csr_t> hstateen_csr_t_p;

class sstateen_csr_t : public hstateen_csr_t {
 public:
  sstateen_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init,
                 uint8_t index);
  reg_t read() const noexcept override;
  void verify_permissions(insn_t insn, bool write) const override;
  bool unlogged_write(const reg_t val) noexcept override;
};
typedef std::shared_ptr<sstateen_csr_t> sstateen_csr_t_p;

// jvt_csr_t, ssp_csr_t and srmcfg_csr_t each add only a permission check to plain or masked
// storage.
class jvt_csr_t : public basic_csr_t {
 public:
  jvt_csr_t(processor_t* const proc, const reg_t addr, const reg_t init);
  void verify_permissions(insn_t insn, bool write) const override;
};
typedef std::shared_ptr<jvt_csr_t> jvt_csr_t_p;

class ssp_csr_t final : public masked_csr_t {
 public:
  ssp_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init);
  void verify_permissions(insn_t insn, bool write) const override;
};
typedef std::shared_ptr<ssp_csr_t> ssp_csr_t_p;

class srmcfg_csr_t : public masked_csr_t {
 public:
  srmcfg_csr_t(processor_t* const proc, const reg_t addr, const reg_t mask, const reg_t init);
  void verify_permissions(insn_t insn, bool write) const override;
};

// mireg, sireg, vsireg and their numbered companions: the register that
// the select register currently names, if any.
class sscsrind_reg_csr_t : public csr_t {
 public:
  typedef std::shared_ptr<sscsrind_reg_csr_t> sscsrind_reg_csr_t_p;
  sscsrind_reg_csr_t(processor_t* const proc, const reg_t addr, csr_t_p iselect);
  reg_t read() const noexcept override;
  void verify_permissions(insn_t insn, bool write) const override;
  void add_ireg_proxy(const reg_t iselect_val, csr_t_p proxy_csr);
  csr_t_p get_reg() const noexcept;
  bool unlogged_write(const reg_t val) noexcept override;

 private:
  csr_t_p iselect;
  // Keyed by select value. A value with no entry has no register behind it, which is the "if any"
  // case.
  std::unordered_map<reg_t, csr_t_p> proxies;
};
typedef std::shared_ptr<sscsrind_reg_csr_t> sscsrind_reg_csr_t_p;

class virtualized_indirect_csr_t : public virtualized_csr_t {
 public:
  virtualized_indirect_csr_t(processor_t* const proc, csr_t_p orig, csr_t_p virt);
  // Adds only a permission check to the pair.
  void verify_permissions(insn_t insn, bool write) const override;
};

class seed_csr_t : public csr_t {
 public:
  // Keeps no value; what read returns must come from outside the object.
  seed_csr_t(processor_t* const proc, const reg_t addr);
  void verify_permissions(insn_t insn, bool write) const override;
  reg_t read() const noexcept override;
  bool unlogged_write(const reg_t val) noexcept override;
};

// The source of the seed register's random bits.
class entropy_source {
 public:
  entropy_source();
  // Two fresh bytes from `path`. A source that cannot be opened or that
  // yields fewer than two bytes ends the process with a message.
  uint16_t get_two_random_bytes();

  // Public and not const, so the source can be changed after construction; each call uses whatever
  // path holds at that moment.
  std::string path;
};

#endif
