// Pointer masking: which register's PMM field applies (mseccfg for M, which
// stays 0 here since a hart without PMP entries refuses mseccfg writes;
// menvcfg for S and HS, henvcfg for VS, senvcfg for U and VU, hstatus.HUPMM
// for hypervisor loads and stores from U), the privilege MPRV and the
// hypervisor accesses make effective, the masked widths (PMM 2: 7 bits,
// PMM 3: 16 bits) and sign or zero extension.  Field positions from the ISA
// manual: PMM bits 33:32 of menvcfg, senvcfg, henvcfg and mseccfg; HUPMM
// bits 49:48 and SPVP bit 8 of hstatus; MPRV bit 17, MPP bits 12:11 and MPV
// bit 39 of mstatus; MODE bits 63:60 of satp and vsatp.
#include <gtest/gtest.h>

#include "mmu_fixture.h"

namespace {

constexpr reg_t PMM_SHIFT = 32, HUPMM_SHIFT = 48;
constexpr reg_t MPRV = reg_t(1) << 17, MPV = reg_t(1) << 39, SPVP = reg_t(1) << 8;
constexpr reg_t SV39 = reg_t(8) << 60;

// The register whose PMM field the access uses.
enum source_t { MSECCFG, MENVCFG, SENVCFG, HENVCFG, HUPMM, NONE };

// What a case sets up, and whether the masked bits copy bit 63 - PMLEN
// (SIGN) or read 0.
enum : unsigned {
  VIRT = 1,      // the hart runs virtualised
  MPV_SET = 2,   // mstatus.MPV (with MPRV)
  HYPER = 4,     // a hypervisor load or store (forced virtualisation)
  SPVP_SET = 8,  // hstatus.SPVP
  HLVX = 16,     // hlvx: execute permission for a load
  DEBUG = 32,    // the hart is in debug mode
  SATP = 64,     // satp is Sv39 (else Bare)
  VSATP = 128,   // vsatp is Sv39 (else Bare)
  SIGN = 256,
};
constexpr reg_t NO_MPRV = ~reg_t(0);

struct mask_case_t {
  const char* what;
  reg_t prv;
  reg_t mpp;  // with MPRV set: MPP; NO_MPRV leaves MPRV clear
  unsigned flags;
  source_t source;
};

const mask_case_t kCases[] = {
    {"M", PRV_M, NO_MPRV, SATP | VSATP, MSECCFG},
    {"S, satp Bare", PRV_S, NO_MPRV, VSATP, MENVCFG},
    {"S, satp Sv39", PRV_S, NO_MPRV, SATP | SIGN, MENVCFG},
    {"U, satp Sv39", PRV_U, NO_MPRV, SATP | SIGN, SENVCFG},
    {"VS, vsatp Sv39", PRV_S, NO_MPRV, VIRT | VSATP | SIGN, HENVCFG},
    {"VS, vsatp Bare", PRV_S, NO_MPRV, VIRT | SATP, HENVCFG},
    {"VU, vsatp Sv39", PRV_U, NO_MPRV, VIRT | VSATP | SIGN, SENVCFG},
    {"M with MPRV, MPP S", PRV_M, PRV_S, SATP | SIGN, MENVCFG},
    {"M with MPRV, MPP U", PRV_M, PRV_U, SATP | SIGN, SENVCFG},
    {"M with MPRV, MPP S, MPV", PRV_M, PRV_S, MPV_SET | VSATP | SIGN, HENVCFG},
    {"M with MPRV, MPP M (MPV ignored)", PRV_M, PRV_M, MPV_SET | SATP | VSATP, MSECCFG},
    {"debug mode ignores MPRV", PRV_M, PRV_S, DEBUG | SATP | VSATP, MSECCFG},
    {"HS hypervisor access, SPVP 1", PRV_S, NO_MPRV, HYPER | SPVP_SET | VSATP | SIGN, HENVCFG},
    {"HS hypervisor access, SPVP 0", PRV_S, NO_MPRV, HYPER | SATP, SENVCFG},
    {"U hypervisor access, SPVP 0", PRV_U, NO_MPRV, HYPER | VSATP | SIGN, HUPMM},
    {"hlvx is never masked", PRV_S, NO_MPRV, HYPER | SPVP_SET | HLVX | SATP | VSATP, NONE},
};

// The address after masking pmlen bits, from the rule: the top pmlen bits
// become copies of bit 63 - pmlen, or zeros.
reg_t masked(reg_t addr, unsigned pmlen, bool sign) {
  if (pmlen == 0) return addr;
  const reg_t low = addr & (~reg_t(0) >> pmlen);
  const bool top = (addr >> (63 - pmlen)) & 1;
  return sign && top ? low | ~(~reg_t(0) >> pmlen) : low;
}

TEST(PointerMasking, SourceEffectivePrivilegeWidthAndExtension) {
  // Bit 56 (the sign for 7 bits) and bit 47 (for 16 bits) are set, so every
  // width and extension gives a different address.
  constexpr reg_t ADDR = 0xa5c3800012345678;
  for (const auto& c : kCases) {
    // The chosen register holds `chosen`, every other one `other`: the
    // width seen tells which register was used.
    for (const auto& [chosen, other] :
         {std::pair<reg_t, reg_t>{3, 2}, std::pair<reg_t, reg_t>{2, 3}}) {
      SCOPED_TRACE(std::string(c.what) + (chosen == 3 ? ", PMM 3 chosen" : ", PMM 2 chosen"));
      mmu_fixture_t f("rv64imach_zicsr_smmpm_smnpm_ssnpm");
      auto pmm = [&](source_t s) { return (c.source == s ? chosen : other); };
      auto set_pmm = [&](reg_t csr, source_t s) {
        f.csr_write(csr, (f.csr_read(csr) & ~(reg_t(3) << PMM_SHIFT)) | (pmm(s) << PMM_SHIFT));
        ASSERT_EQ((f.csr_read(csr) >> PMM_SHIFT) & 3, pmm(s));
      };
      // No PMP entries: the mseccfg write is refused and M masks nothing.
      f.csr_write(csr_num::mseccfg, pmm(MSECCFG) << PMM_SHIFT);
      ASSERT_EQ(f.csr_read(csr_num::mseccfg), 0u);
      set_pmm(csr_num::menvcfg, MENVCFG);
      set_pmm(csr_num::senvcfg, SENVCFG);
      set_pmm(csr_num::henvcfg, HENVCFG);
      reg_t hs = f.csr_read(csr_num::hstatus) & ~(reg_t(3) << HUPMM_SHIFT) & ~SPVP;
      hs |= (pmm(HUPMM) << HUPMM_SHIFT) | (c.flags & SPVP_SET ? SPVP : 0);
      f.csr_write(csr_num::hstatus, hs);
      ASSERT_EQ((f.csr_read(csr_num::hstatus) >> HUPMM_SHIFT) & 3, pmm(HUPMM));
      const reg_t root = (RAM_BASE + 0x10000) >> 12;
      f.csr_write(csr_num::satp, c.flags & SATP ? SV39 | root : 0);
      f.csr_write(csr_num::vsatp, c.flags & VSATP ? SV39 | root : 0);
      reg_t ms = f.csr_read(csr_num::mstatus) & ~(MPRV | MPV | (reg_t(3) << 11));
      if (c.mpp != NO_MPRV) ms |= MPRV | (c.mpp << 11) | (c.flags & MPV_SET ? MPV : 0);
      f.csr_write(csr_num::mstatus, ms);
      f.mode(c.prv, c.flags & VIRT);
      f.st().debug_mode = c.flags & DEBUG;
      xlate_flags_t flags;
      flags.forced_virt = c.flags & HYPER;
      flags.hlvx = c.flags & HLVX;
      const unsigned pmlen = c.source == NONE || c.source == MSECCFG ? 0 : chosen == 3 ? 16 : 7;
      for (access_type type : {LOAD, STORE})
        EXPECT_EQ(f.mmu().generate_access_info(ADDR, type, flags).masked_vaddr,
                  masked(ADDR, pmlen, c.flags & SIGN))
            << std::hex << type;
    }
  }
}

}  // namespace
