// The CSR map of a hart: every CSR object created anew at each reset, the
// numbers the configuration makes visible, and the typed members of the
// state that the hart core uses directly.
#include <memory>

#include "riscv/csrs.h"
#include "riscv/processor.h"

using namespace csr_bits;

namespace {

// Shorthands for the step tables below.
template <typename T, typename... Args>
std::shared_ptr<T> make(Args&&... args) {
  // Every CSR is shared, so a view, proxy or wrapper built on another object reads and writes that
  // same object.
  return std::make_shared<T>(std::forward<Args>(args)...);
}

}  // namespace

// Objects are built in dependency order. misa comes first because has_s, has_u and has_h decide
// what is entered, and each backing object exists before the views made from it. Typed members are
// assigned inside the argument expressions, so they are set even when add_csr_if skips the entry,
// and hart code may use them without testing the configuration.
void state_t::csr_init(processor_t* const proc, reg_t max_isa) {
  using namespace csr_num;
  const bool rv32 = proc->get_const_xlen() == 32;
  const bool rv64 = !rv32;

  // Enters csr at addr when cond holds.
  auto add_csr_if = [this](bool cond, reg_t addr, csr_t_p csr) {
    if (cond) add_csr(addr, csr);
  };
  // A 64-bit register: itself on RV64; its low half at addr and its high
  // half at high_addr on RV32. Returns the high view (null on RV64).
  auto add_wide_csr = [&](bool cond, reg_t addr, reg_t high_addr,
                          csr_t_p csr) -> std::shared_ptr<rv32_high_csr_t> {
    // On RV64 the 64-bit object itself takes the number, and there is no high view.
    if (rv64) {
      add_csr_if(cond, addr, csr);
      return nullptr;
    }
    // On RV32 both halves wrap the one object. A write to the high number changes bits 63 to 32 of
    // the same value the low number shows.
    auto high = make<rv32_high_csr_t>(proc, high_addr, csr);
    add_csr_if(cond, addr, make<rv32_low_csr_t>(proc, addr, csr));
    add_csr_if(cond, high_addr, high);
    return high;
  };

  // Step 1: machine trap registers.
  add_csr(csr_num::misa, misa = make<misa_csr_t>(proc, csr_num::misa, max_isa));
  const bool has_s = misa->extension_enabled_const('S');
  const bool has_u = misa->extension_enabled_const('U');
  const bool has_h = misa->extension_enabled('H');
  mstatus = make<mstatus_csr_t>(proc, csr_num::mstatus);
  // mstatush is set only on RV32, where a high view exists.
  if (auto high = add_wide_csr(true, csr_num::mstatus, csr_num::mstatush, mstatus)) mstatush = high;
  add_csr(csr_num::mepc, mepc = make<epc_csr_t>(proc, csr_num::mepc));
  add_csr(csr_num::mtval, mtval = make<basic_csr_t>(proc, csr_num::mtval, 0));
  add_csr(csr_num::mscratch, mscratch = make<basic_csr_t>(proc, csr_num::mscratch, 0));
  add_csr(csr_num::mtvec, mtvec = make<tvec_csr_t>(proc, csr_num::mtvec));
  add_csr(csr_num::mcause, mcause = make<cause_csr_t>(proc, csr_num::mcause));

  // Step 2: base counters.
  const bool smcntrpmf = proc->extension_enabled_const(EXT_SMCNTRPMF);
  // Without Smcntrpmf the mask is 0, so the cycle and instret configuration registers hold no
  // writable bits.
  const reg_t cntrcfg_mask = smcntrpmf ? 0x7c00000000000000 : 0;
  auto minstretcfg = make<smcntrpmf_csr_t>(proc, csr_num::minstretcfg, cntrcfg_mask, 0);
  auto mcyclecfg = make<smcntrpmf_csr_t>(proc, csr_num::mcyclecfg, cntrcfg_mask, 0);
  // These objects are created before anything is entered, because the user proxies and RV32 views
  // below wrap them. On RV64 they are entered by number further down.
  minstret = make<wide_counter_csr_t>(proc, csr_num::minstret, minstretcfg);
  mcycle = make<wide_counter_csr_t>(proc, csr_num::mcycle, mcyclecfg);
  // time never has a number of its own. The CLINT's tick syncs it through this member, and the
  // target reads it only through the proxies that Zicntr adds.
  time = make<time_counter_csr_t>(proc, csr_num::time);
  const bool zicntr = proc->extension_enabled_const(EXT_ZICNTR);
  if (zicntr) {
    add_csr(instret, make<counter_proxy_csr_t>(proc, instret, minstret));
    add_csr(cycle, make<counter_proxy_csr_t>(proc, cycle, mcycle));
    add_csr(csr_num::time, time_proxy = make<counter_proxy_csr_t>(proc, csr_num::time, time));
  }
  if (rv32) {
    // The returned high views back the user instreth and cycleh proxies, so those show the upper
    // halves of the same counters.
    auto minstreth_view = add_wide_csr(true, csr_num::minstret, minstreth, minstret);
    auto mcycleh_view = add_wide_csr(true, csr_num::mcycle, mcycleh, mcycle);
    if (zicntr) {
      // timeh_view is reached only through its user proxy, since there is no machine-level time
      // register.
      auto timeh_view = make<rv32_high_csr_t>(proc, timeh, time);
      add_csr(instreth, make<counter_proxy_csr_t>(proc, instreth, minstreth_view));
      add_csr(cycleh, make<counter_proxy_csr_t>(proc, cycleh, mcycleh_view));
      add_csr(timeh, make<counter_proxy_csr_t>(proc, timeh, timeh_view));
    }
  } else {
    add_csr(csr_num::minstret, minstret);
    add_csr(csr_num::mcycle, mcycle);
  }

  // Step 3: programmable counters (they count nothing).
  const bool zihpm = proc->extension_enabled_const(EXT_ZIHPM);
  const bool sscofpmf = proc->extension_enabled_const(EXT_SSCOFPMF);
  // Index i serves counter i + 3: i = 0 gives mhpmevent3, mhpmcounter3 and hpmcounter3. Counters
  // are constant 0 and only the event registers hold values.
  for (reg_t i = 0; i < N_HPMCOUNTERS; i++) {
    const reg_t event_addr = mhpmevent3 + i;
    const reg_t counter_addr = mhpmcounter3 + i;
    const reg_t user_addr = hpmcounter3 + i;
    mevent[i] = make<mevent_csr_t>(proc, event_addr);
    auto counter = make<const_csr_t>(proc, counter_addr, 0);
    add_csr(counter_addr, counter);
    add_csr_if(zihpm, user_addr, make<counter_proxy_csr_t>(proc, user_addr, counter));
    if (rv32) {
      // On RV32 the event's low half is always entered. Its high half (mhpmevent3h and on) appears
      // only with Sscofpmf.
      add_csr(event_addr, make<rv32_low_csr_t>(proc, event_addr, mevent[i]));
      const reg_t counterh_addr = mhpmcounter3h + i;
      const reg_t userh_addr = hpmcounter3h + i;
      const reg_t eventh_addr = mhpmevent3h + i;
      auto counterh = make<const_csr_t>(proc, counterh_addr, 0);
      add_csr(counterh_addr, counterh);
      add_csr_if(zihpm, userh_addr, make<counter_proxy_csr_t>(proc, userh_addr, counterh));
      add_csr_if(sscofpmf, eventh_addr, make<rv32_high_csr_t>(proc, eventh_addr, mevent[i]));
    } else {
      add_csr(event_addr, mevent[i]);
    }
  }
  add_csr_if(sscofpmf, csr_num::scountovf, make<scountovf_csr_t>(proc, csr_num::scountovf));

  // Step 4: interrupt registers and their views.
  add_csr(csr_num::mie, mie = make<mie_csr_t>(proc, csr_num::mie));
  add_csr(csr_num::mip, mip = make<mip_csr_t>(proc, csr_num::mip));
  // sip and sie reach every bit outside the HS mask, hip and hie only the HS bits, and vsip and
  // vsie only the VS bits. The S and HS accessors mask by mideleg, the VS accessor by hideleg.
  const reg_t sip_sie_accr_mask = ~MIP_HS_MASK;
  const reg_t hip_hie_accr_mask = MIP_HS_MASK;
  const reg_t vsip_vsie_accr_mask = MIP_VS_MASK;
  auto s_accr = make<generic_int_accessor_t>(this, sip_sie_accr_mask, MIP_SSIP | MIP_LCOFIP,
                                             sip_sie_accr_mask, mask_mode_t::by_mideleg, 0);
  auto hs_accr = make<generic_int_accessor_t>(this, hip_hie_accr_mask, MIP_VSSIP, hip_hie_accr_mask,
                                              mask_mode_t::by_mideleg, 0);
  auto vs_accr = make<generic_int_accessor_t>(this, vsip_vsie_accr_mask, MIP_VSSIP,
                                              vsip_vsie_accr_mask, mask_mode_t::by_hideleg, 1);

  // vsip is built even without H, because sip's wrapper needs it as its second side.
  auto vsip_csr = make<mip_proxy_csr_t>(proc, vsip, vs_accr);
  add_csr_if(has_h, vsip, vsip_csr);
  auto nonvirtual_sip = make<mip_proxy_csr_t>(proc, sip, s_accr);
  // The wrapper puts the non-virtual and VS objects under the one sip number.
  add_csr_if(has_s, sip, make<virtualized_csr_t>(proc, nonvirtual_sip, vsip_csr));
  add_csr_if(has_h, hip, make<mip_proxy_csr_t>(proc, hip, hs_accr));
  hvip = make<hvip_csr_t>(proc, csr_num::hvip, 0);
  add_csr_if(has_h, csr_num::hvip, hvip);

  auto vsie_csr = make<mie_proxy_csr_t>(proc, vsie, vs_accr);
  add_csr_if(has_h, vsie, vsie_csr);
  auto nonvirtual_sie = make<mie_proxy_csr_t>(proc, sie, s_accr);
  add_csr_if(has_s, sie, make<virtualized_csr_t>(proc, nonvirtual_sie, vsie_csr));
  add_csr_if(has_h, hie, make<mie_proxy_csr_t>(proc, hie, hs_accr));

  // mideleg exists whether or not S is present, because hideleg is built on it.
  medeleg = make<medeleg_csr_t>(proc, csr_num::medeleg);
  add_csr_if(has_s, csr_num::medeleg, medeleg);
  mideleg = make<mideleg_csr_t>(proc, csr_num::mideleg);
  add_csr_if(has_s, csr_num::mideleg, mideleg);

  // Step 5: counter enables (Zicntr is tested before Zihpm).
  const reg_t counteren_mask = (proc->extension_enabled_const(EXT_ZICNTR) ? 0x7ULL : 0) |
                               (proc->extension_enabled_const(EXT_ZIHPM) ? 0xfffffff8ULL : 0);
  mcounteren = make<masked_csr_t>(proc, csr_num::mcounteren, counteren_mask, 0);
  // mcounteren appears only with U, scounteren only with S.
  add_csr_if(has_u, csr_num::mcounteren, mcounteren);
  // time cannot be inhibited
  mcountinhibit = make<masked_csr_t>(proc, csr_num::mcountinhibit, counteren_mask & ~reg_t(2), 0);
  // mcountinhibit is entered regardless of extensions. With both extensions its mask is
  // 0xfffffffd.
  add_csr(csr_num::mcountinhibit, mcountinhibit);
  scounteren = make<masked_csr_t>(proc, csr_num::scounteren, counteren_mask, 0);
  add_csr_if(has_s, csr_num::scounteren, scounteren);

  // Step 6: supervisor trap registers and their VS twins.
  nonvirtual_sepc = make<epc_csr_t>(proc, csr_num::sepc);
  // Each supervisor trap register follows one pattern: a non-virtual object, a VS twin entered
  // only with H, and a wrapper of the two at the S number entered only with S.
  add_csr_if(has_h, csr_num::vsepc, vsepc = make<epc_csr_t>(proc, csr_num::vsepc));
  add_csr_if(has_s, csr_num::sepc, sepc = make<virtualized_csr_t>(proc, nonvirtual_sepc, vsepc));

  nonvirtual_stval = make<basic_csr_t>(proc, csr_num::stval, 0);
  add_csr_if(has_h, csr_num::vstval, vstval = make<basic_csr_t>(proc, csr_num::vstval, 0));
  add_csr_if(has_s, csr_num::stval,
             stval = make<virtualized_csr_t>(proc, nonvirtual_stval, vstval));

  nonvirtual_sscratch = make<basic_csr_t>(proc, csr_num::sscratch, 0);
  add_csr_if(has_h, csr_num::vsscratch, vsscratch = make<basic_csr_t>(proc, csr_num::vsscratch, 0));
  add_csr_if(has_s, csr_num::sscratch,
             sscratch = make<virtualized_csr_t>(proc, nonvirtual_sscratch, vsscratch));

  nonvirtual_stvec = make<tvec_csr_t>(proc, csr_num::stvec);
  add_csr_if(has_h, csr_num::vstvec, vstvec = make<tvec_csr_t>(proc, csr_num::vstvec));
  add_csr_if(has_s, csr_num::stvec,
             stvec = make<virtualized_csr_t>(proc, nonvirtual_stvec, vstvec));

  nonvirtual_satp = make<satp_csr_t>(proc, csr_num::satp);
  // The VS side is a base_atp_csr_t, while the non-virtual side is the satp_csr_t type.
  add_csr_if(has_h, csr_num::vsatp, vsatp = make<base_atp_csr_t>(proc, csr_num::vsatp));
  add_csr_if(has_s, csr_num::satp,
             satp = make<virtualized_satp_csr_t>(proc, nonvirtual_satp, vsatp));

  nonvirtual_scause = make<cause_csr_t>(proc, csr_num::scause);
  add_csr_if(has_h, csr_num::vscause, vscause = make<cause_csr_t>(proc, csr_num::vscause));
  add_csr_if(has_s, csr_num::scause,
             scause = make<virtualized_csr_t>(proc, nonvirtual_scause, vscause));

  // Step 7: hypervisor registers.
  mtval2 = make<mtval2_csr_t>(proc, csr_num::mtval2);
  // mtval2 also appears with Ssdbltrp, without H.
  add_csr_if(has_h || proc->extension_enabled(EXT_SSDBLTRP), csr_num::mtval2, mtval2);
  add_csr_if(has_h, csr_num::mtinst, mtinst = make<hypervisor_csr_t>(proc, csr_num::mtinst));
  add_csr_if(has_h, csr_num::hstatus, hstatus = make<hstatus_csr_t>(proc, csr_num::hstatus));
  // hgeie and hgeip read as constant 0.
  add_csr_if(has_h, hgeie, make<const_csr_t>(proc, hgeie, 0));
  add_csr_if(has_h, hgeip, make<const_csr_t>(proc, hgeip, 0));
  add_csr_if(has_h, csr_num::hideleg,
             hideleg = make<hideleg_csr_t>(proc, csr_num::hideleg, mideleg));
  // causes 0 to 8, 12, 13, 15, 18 and 19
  const reg_t hedeleg_mask = 0xcb1ff;
  add_csr_if(has_h, csr_num::hedeleg,
             hedeleg = make<masked_csr_t>(proc, csr_num::hedeleg, hedeleg_mask, 0));
  add_csr_if(has_h, csr_num::hcounteren,
             hcounteren = make<masked_csr_t>(proc, csr_num::hcounteren, counteren_mask, 0));
  htimedelta = make<basic_csr_t>(proc, csr_num::htimedelta, 0);
  // On RV32, htimedeltah shows the upper half.
  add_wide_csr(has_h, csr_num::htimedelta, htimedeltah, htimedelta);
  add_csr_if(has_h, csr_num::htval, htval = make<basic_csr_t>(proc, csr_num::htval, 0));
  add_csr_if(has_h, csr_num::htinst, htinst = make<basic_csr_t>(proc, csr_num::htinst, 0));
  add_csr_if(has_h, csr_num::hgatp, hgatp = make<hgatp_csr_t>(proc, csr_num::hgatp));

  // Step 8: status views.
  nonvirtual_sstatus = make<sstatus_proxy_csr_t>(proc, csr_num::sstatus, mstatus);
  // The S-level status wraps the mstatus view and vsstatus, so sstatus writes reach mstatus.
  add_csr_if(has_h, csr_num::vsstatus, vsstatus = make<vsstatus_csr_t>(proc, csr_num::vsstatus));
  add_csr_if(has_s, csr_num::sstatus,
             sstatus = make<sstatus_csr_t>(proc, nonvirtual_sstatus, vsstatus));

  // Step 9: debug and trigger registers.
  add_csr(csr_num::dpc, dpc = make<dpc_csr_t>(proc, csr_num::dpc));
  add_csr(dscratch0, make<debug_mode_csr_t>(proc, dscratch0));
  add_csr(dscratch1, make<debug_mode_csr_t>(proc, dscratch1));
  add_csr(csr_num::dcsr, dcsr = make<dcsr_csr_t>(proc, csr_num::dcsr));
  add_csr(csr_num::tselect, tselect = make<tselect_csr_t>(proc, csr_num::tselect));
  // With triggers configured (four by default), the real trigger registers are used and tcontrol
  // exists only without S. With none, every trigger register reads as constant 0 and tcontrol is
  // always present.
  if (proc->get_cfg().num_triggers != 0) {
    add_csr(tdata1, make<tdata1_csr_t>(proc, tdata1));
    add_csr(csr_num::tdata2, tdata2 = make<tdata2_csr_t>(proc, csr_num::tdata2));
    add_csr(tdata3, make<tdata3_csr_t>(proc, tdata3));
    add_csr(tinfo, make<tinfo_csr_t>(proc, tinfo));
    if (!has_s) {
      // MTE and MPTE
      add_csr(csr_num::tcontrol, tcontrol = make<masked_csr_t>(proc, csr_num::tcontrol,
                                                               TCONTROL_MTE | TCONTROL_MPTE, 0));
    }
  } else {
    add_csr(tdata1, make<const_dtrig_csr_t>(proc, tdata1, 0));
    add_csr(csr_num::tdata2, tdata2 = make<const_dtrig_csr_t>(proc, csr_num::tdata2, 0));
    add_csr(tdata3, make<const_dtrig_csr_t>(proc, tdata3, 0));
    add_csr(tinfo, make<const_dtrig_csr_t>(proc, tinfo, 0));
    add_csr(csr_num::tcontrol, tcontrol = make<const_dtrig_csr_t>(proc, csr_num::tcontrol, 0));
  }
  // scontext keeps 16 bits on RV32 and 32 bits on RV64.
  const reg_t scontext_mask = rv32 ? 0xffff : 0xffffffff;
  add_csr_if(has_s, csr_num::scontext,
             scontext = make<masked_dtrig_csr_t>(proc, csr_num::scontext, scontext_mask, 0));
  // RV32 without H gives 6 bits (mask 0x3f), and RV64 with H gives 14 bits (mask 0x3fff). mcontext
  // proxies this object even when hcontext itself is not entered.
  const unsigned hcontext_bits = (rv32 ? 6 : 13) + (has_h ? 1 : 0);
  auto hcontext_csr = make<masked_dtrig_csr_t>(proc, hcontext, (reg_t(1) << hcontext_bits) - 1, 0);
  add_csr_if(has_h, hcontext, hcontext_csr);
  add_csr(csr_num::mcontext,
          mcontext = make<proxy_dtrig_csr_t>(proc, csr_num::mcontext, hcontext_csr));

  // Step 10: security, floating-point, entropy and identification.
  add_csr(csr_num::mseccfg, mseccfg = make<mseccfg_csr_t>(proc, csr_num::mseccfg));
  // The floating-point registers exist without F; their check decides.
  add_csr(csr_num::fflags, fflags = make<float_csr_t>(proc, csr_num::fflags, 0x1f, 0));
  add_csr(csr_num::frm, frm = make<float_csr_t>(proc, csr_num::frm, 0x7, 0));
  // fcsr holds no state of its own. It combines frm above the five fflags bits.
  add_csr(fcsr, make<composite_csr_t>(proc, fcsr, frm, fflags, 5));
  // seed appears only with Zkr.
  add_csr_if(proc->extension_enabled(EXT_ZKR), seed, make<seed_csr_t>(proc, seed));
  add_csr(marchid, make<const_csr_t>(proc, marchid, 0));
  add_csr(mimpid, make<const_csr_t>(proc, mimpid, 0));
  add_csr(mvendorid, make<const_csr_t>(proc, mvendorid, 0));
  // mhartid is the hart's own id. The other identification registers read 0.
  add_csr(mhartid, make<const_csr_t>(proc, mhartid, proc->get_id()));
  add_csr(mconfigptr, make<const_csr_t>(proc, mconfigptr, 0));

  // Step 11: environment configuration.
  auto ext = [proc](isa_extension_t e) { return proc->extension_enabled(e); };
  // The cache-block, landing-pad and shadow-stack bits are common to all three envcfg registers.
  // The machine and hypervisor masks add the PMM, DTE, ADUE, PBMTE and STCE bits, and the
  // supervisor mask adds only PMM.
  const reg_t cbo_bits =
      (ext(EXT_ZICBOM) ? ENVCFG_CBIE | ENVCFG_CBCFE : 0) | (ext(EXT_ZICBOZ) ? ENVCFG_CBZE : 0);
  const reg_t common_envcfg =
      (ext(EXT_ZICFILP) ? ENVCFG_LPE : 0) | (ext(EXT_ZICFISS) ? ENVCFG_SSE : 0) | cbo_bits;
  const reg_t menvcfg_mask =
      common_envcfg | (ext(EXT_SMNPM) ? ENVCFG_PMM : 0) | (ext(EXT_SSDBLTRP) ? ENVCFG_DTE : 0) |
      (ext(EXT_SVADU) ? ENVCFG_ADUE : 0) | (ext(EXT_SVPBMT) ? ENVCFG_PBMTE : 0) |
      (ext(EXT_SSTC) ? ENVCFG_STCE : 0);
  const reg_t senvcfg_mask = common_envcfg | (ext(EXT_SSNPM) ? ENVCFG_PMM : 0);
  const reg_t henvcfg_mask =
      common_envcfg | (ext(EXT_SSNPM) ? ENVCFG_PMM : 0) | (ext(EXT_SSDBLTRP) ? ENVCFG_DTE : 0) |
      (ext(EXT_SVADU) ? ENVCFG_ADUE : 0) | (ext(EXT_SVPBMT) ? ENVCFG_PBMTE : 0) |
      (ext(EXT_SSTC) ? ENVCFG_STCE : 0);
  // At reset the cache-block enables are already set, and STCE is set too in menvcfg and henvcfg
  // when Sstc is present.
  const reg_t menvcfg_init = cbo_bits | (ext(EXT_SSTC) ? ENVCFG_STCE : 0);
  const reg_t senvcfg_init = cbo_bits;
  const reg_t henvcfg_init = cbo_bits | (ext(EXT_SSTC) ? ENVCFG_STCE : 0);
  menvcfg = make<envcfg_csr_t>(proc, csr_num::menvcfg, menvcfg_mask, menvcfg_init);
  // menvcfg appears only with U. henvcfg was given menvcfg above, so it depends on that object
  // being built first.
  add_wide_csr(has_u, csr_num::menvcfg, menvcfgh, menvcfg);
  senvcfg = make<senvcfg_csr_t>(proc, csr_num::senvcfg, senvcfg_mask, senvcfg_init);
  add_csr_if(has_s, csr_num::senvcfg, senvcfg);
  henvcfg = make<henvcfg_csr_t>(proc, csr_num::henvcfg, henvcfg_mask, henvcfg_init, menvcfg);
  add_wide_csr(has_h, csr_num::henvcfg, henvcfgh, henvcfg);

  // Step 12: state enables.
  if (proc->extension_enabled_const(EXT_SMSTATEEN)) {
    const reg_t jvt_bit = ext(EXT_ZCMT) ? STATEEN0_JVT : 0;
    const reg_t fcsr_bit = ext(EXT_ZFINX) ? STATEEN0_FCSR : 0;
    const reg_t srmcfg_bit = ext(EXT_SSQOSID) ? STATEEN0_SRMCFG : 0;
    for (unsigned k = 0; k < N_STATEEN; k++) {
      const reg_t mstateen_mask =
          k == 0 ? STATEEN_SE | STATEEN0_ENVCFG | STATEEN_C | jvt_bit | fcsr_bit | srmcfg_bit
                 : STATEEN_SE;
      const reg_t hstateen_mask =
          k == 0 ? STATEEN_SE | STATEEN0_ENVCFG | STATEEN_C | jvt_bit | fcsr_bit : STATEEN_SE;
      const reg_t sstateen_mask = k == 0 ? STATEEN_C | jvt_bit | fcsr_bit : 0;
      mstateen[k] = make<masked_csr_t>(proc, mstateen0 + k, mstateen_mask, 0);
      add_wide_csr(true, mstateen0 + k, mstateen0h + k, mstateen[k]);
      hstateen[k] = make<hstateen_csr_t>(proc, hstateen0 + k, hstateen_mask, 0, k);
      add_wide_csr(has_h, hstateen0 + k, hstateen0h + k, hstateen[k]);
      sstateen[k] = make<sstateen_csr_t>(proc, sstateen0 + k, sstateen_mask, 0, k);
      add_csr_if(has_s, sstateen0 + k, sstateen[k]);
    }
  }

  // Step 13: resumable non-maskable interrupts.
  if (proc->extension_enabled_const(EXT_SMRNMI)) {
    // The Smrnmi registers exist only when that extension is enabled.
    add_csr(mnscratch, make<basic_csr_t>(proc, mnscratch, 0));
    add_csr(csr_num::mnepc, mnepc = make<epc_csr_t>(proc, csr_num::mnepc));
    add_csr(csr_num::mncause, mncause = make<cause_csr_t>(proc, csr_num::mncause));
    add_csr(csr_num::mnstatus, mnstatus = make<mnstatus_csr_t>(proc, csr_num::mnstatus));
  }

  // Step 14: supervisor timer compare.
  if (proc->extension_enabled_const(EXT_SSTC)) {
    // stimecmp and vstimecmp are set only with Sstc. The S number gets a wrapper of both, and on
    // RV32 the high halves get views.
    stimecmp = make<stimecmp_csr_t>(proc, csr_num::stimecmp);
    vstimecmp = make<stimecmp_csr_t>(proc, csr_num::vstimecmp);
    auto virtualized_stimecmp = make<virtualized_stimecmp_csr_t>(proc, stimecmp, vstimecmp);
    add_wide_csr(has_s, csr_num::stimecmp, stimecmph, virtualized_stimecmp);
    add_wide_csr(has_h, csr_num::vstimecmp, vstimecmph, vstimecmp);
  }

  // Step 15: table jump and shadow stack.
  jvt = make<jvt_csr_t>(proc, csr_num::jvt, 0);
  add_csr_if(ext(EXT_ZCMT), csr_num::jvt, jvt);
  // On RV64 the low three bits are cleared, so a write of 0x1007 holds 0x1000.
  const reg_t ssp_mask = rv32 ? ~reg_t(3) : ~reg_t(7);  // aligned to XLEN/8
  ssp = make<ssp_csr_t>(proc, csr_num::ssp, ssp_mask, 0);
  add_csr_if(ext(EXT_ZICFISS), csr_num::ssp, ssp);

  // Step 16: indirect register access (no register is shown yet).
  if (proc->extension_enabled_const(EXT_SMCSRIND)) {
    // All six mireg numbers are indexed through the same miselect object.
    auto miselect_csr = make<basic_csr_t>(proc, miselect, 0);
    add_csr(miselect, miselect_csr);
    for (const reg_t addr : {mireg, mireg2, mireg3, mireg4, mireg5, mireg6})
      add_csr(addr, make<sscsrind_reg_csr_t>(proc, addr, miselect_csr));
  }
  if (proc->extension_enabled_const(EXT_SSCSRIND)) {
    // vsiselect is built even without H, because the siselect wrapper needs it as its second side.
    auto vsiselect_csr = make<basic_csr_t>(proc, vsiselect, 0);
    add_csr_if(has_h, vsiselect, vsiselect_csr);
    auto siselect_csr = make<basic_csr_t>(proc, siselect, 0);
    add_csr_if(has_s, siselect, make<virtualized_csr_t>(proc, siselect_csr, vsiselect_csr));
    const reg_t pairs[][2] = {{vsireg, sireg},   {vsireg2, sireg2}, {vsireg3, sireg3},
                              {vsireg4, sireg4}, {vsireg5, sireg5}, {vsireg6, sireg6}};
    for (const auto& [vs_addr, s_addr] : pairs) {
      auto vsireg_csr = make<sscsrind_reg_csr_t>(proc, vs_addr, vsiselect_csr);
      add_csr_if(has_h, vs_addr, vsireg_csr);
      auto sireg_csr = make<sscsrind_reg_csr_t>(proc, s_addr, siselect_csr);
      add_csr_if(has_s, s_addr, make<virtualized_indirect_csr_t>(proc, sireg_csr, vsireg_csr));
    }
  }

  // Step 17: counter configuration.
  if (smcntrpmf) {
    // The counter configuration registers are entered only here, with high views on RV32.
    add_wide_csr(true, csr_num::mcyclecfg, mcyclecfgh, mcyclecfg);
    add_wide_csr(true, csr_num::minstretcfg, minstretcfgh, minstretcfg);
  }

  // Step 18: resource-monitoring configuration (RCID and MCID).
  auto srmcfg_csr = make<srmcfg_csr_t>(proc, srmcfg, 0xfff0fff, 0);
  add_csr_if(proc->extension_enabled_const(EXT_SSQOSID), srmcfg, srmcfg_csr);
}
