// Vector unit state: register file, vector CSRs, vector type and length.
#include "riscv/vector_unit.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "riscv/check.h"
#include "riscv/csrs.h"
#include "riscv/processor.h"
#include "softfloat_types.h"

// reg_file is null when reset never ran (VLEN 0), and delete[] on null does nothing.
vectorUnit_t::~vectorUnit_t() {
  delete[] reg_file;
  reg_file = nullptr;
  // The CSR members are released in reverse order of declaration: vtype, vl,
  // vstart, vxrm, vxsat.
}

// Must run before reset, which sizes the register file from vlenb and reaches the CSR map through
// hart; for example, VLEN 128 gives vlenb 16.
void vectorUnit_t::init(processor_t* h, reg_t vlen, reg_t elen) {
  hart = h;
  VLEN = vlen;
  ELEN = elen;
  vlenb = vlen / 8;
  vstart_alu = false;
}

void vectorUnit_t::reset() {
  // Freeing the old file first lets reset run again without leaking; the trailing () zero-fills
  // the new one.
  delete[] reg_file;
  reg_file = nullptr;
  reg_file = new uint8_t[NVPR * vlenb]();

  state_t* state = hart->get_state();
  vxsat = std::make_shared<vxsat_csr_t>(hart, csr_num::vxsat);
  state->add_csr(csr_num::vxsat, vxsat);
  // The mask is VLEN - 1, so VLEN 128 keeps vstart within 0..127.
  vstart = std::make_shared<vector_csr_t>(hart, csr_num::vstart, /*mask*/ VLEN - 1, 0);
  state->add_csr(csr_num::vstart, vstart);
  vxrm = std::make_shared<vector_csr_t>(hart, csr_num::vxrm, /*mask*/ 0x3ul, 0);
  state->add_csr(csr_num::vxrm, vxrm);
  // set_vl changes vl and vtype only through write_raw.
  vl = std::make_shared<vector_csr_t>(hart, csr_num::vl, /*mask*/ 0, 0);
  state->add_csr(csr_num::vl, vl);
  vtype = std::make_shared<vector_csr_t>(hart, csr_num::vtype, /*mask*/ 0, 0);
  state->add_csr(csr_num::vtype, vtype);
  state->add_csr(csr_num::vlenb,
                 std::make_shared<vector_csr_t>(hart, csr_num::vlenb, /*mask*/ 0, vlenb));
  state->add_csr(csr_num::vcsr, std::make_shared<composite_csr_t>(hart, csr_num::vcsr, vxrm, vxsat,
                                                                  /*upper_lsb*/ 1));

  // Writing 0 first makes vtype differ from ~0, so set_vl decodes the all-ones type, whose bits
  // above 7 set vill.
  vtype->write_raw(0);
  set_vl(0, 0, 0, ~reg_t(0));  // an illegal type: vill, vl 0
}

reg_t vectorUnit_t::set_vl(int rd, int rs1, reg_t reqVL, reg_t newType) {
  // An unchanged type keeps the cached vsew, vflmul, vlmax and vill unless always_update_vtype
  // forces a fresh decode.
  if (vtype->read() != newType || hart->get_cfg().always_update_vtype) {
    const reg_t sew_field = (newType >> 3) & 7;
    vsew = reg_t(8) << sew_field;
    // bits 2:0 as a signed 3-bit number
    const int lmul_field = int((newType & 7) ^ 4) - 4;
    const double flmul = lmul_field >= 0 ? double(1 << lmul_field) : 1.0 / double(1 << -lmul_field);
    vflmul = float(flmul);
    // VLEN >> (sew_field + 3) is VLEN / SEW; with VLEN 128, SEW 32 and LMUL 2 this is 4 * 2 = 8.
    vlmax = reg_t(float(VLEN >> (sew_field + 3)) * vflmul);
    // With ELEN 64, LMUL 1/4 and SEW 32, the limit is 16, so the type is illegal.
    vill = !(vflmul >= 0.125f && vflmul <= 8.0f) ||
           float(vsew) > std::min(vflmul, 1.0f) * float(ELEN) || (newType >> 8) != 0;
    if (vill) {
      vlmax = 0;
      // An illegal type leaves only the top XLEN bit set in vtype.
      vtype->write_raw(reg_t(1) << (hart->get_xlen() - 1));
    } else {
      vtype->write_raw(newType);
    }
  }

  reg_t new_vl;
  // Both zero keeps the current vl, clamped to vlmax; rd alone gives vlmax; otherwise reqVL is
  // clamped, so 10 with vlmax 8 gives 8.
  if (vlmax == 0)
    new_vl = 0;
  else if (rd == 0 && rs1 == 0)
    new_vl = std::min(vlmax, vl->read());
  else if (rd != 0 && rs1 == 0)
    new_vl = vlmax;
  else
    new_vl = std::min(vlmax, reqVL);
  vl->write_raw(new_vl);
  vstart->write_raw(0);
  return vl->read();
}

// Only marks the register as written; the logged value is a zero placeholder.
void vectorUnit_t::log_write(reg_t vReg) {
  if (hart->get_log_commits_enabled())
    hart->get_state()->reg_write_log[(vReg << 4) | COMMIT_LOG_VREG] = float128_t{{0, 0}};
}

// An index past one register spills into the next registers of the group: with vlenb 16 and
// uint32_t, n 9 lands in vReg + 2 at byte 4.
template <class T>
T& vectorUnit_t::elt(reg_t vReg, reg_t n, bool is_write) {
  ISASIM_CHECK(vsew != 0);
  ISASIM_CHECK((VLEN >> 3) / sizeof(T) > 0);
  const reg_t elts_per_reg = vlenb / sizeof(T);
  vReg += n / elts_per_reg;
  n = n % elts_per_reg;
  if (is_write) log_write(vReg);
  return *reinterpret_cast<T*>(reg_file + vReg * vlenb + n * sizeof(T));
}

template <typename EG>
EG& vectorUnit_t::elt_group(reg_t vReg, reg_t n, bool is_write) {
  ISASIM_CHECK(vsew != 0);
  const reg_t elt_group_size = sizeof(EG);
  const reg_t reg_group_size = reg_t(float(vlenb) * vflmul);
  // The group must fit in LMUL * vlenb bytes.
  ISASIM_CHECK(((n + 1) * elt_group_size) <= reg_group_size);
  const reg_t start_byte = n * elt_group_size;
  // Logs every register the group spans: 32 bytes with vlenb 16 and n 1 cover vReg + 2 and vReg +
  // 3.
  if (is_write && hart->get_log_commits_enabled()) {
    for (reg_t r = vReg + start_byte / vlenb; r <= vReg + (start_byte + elt_group_size - 1) / vlenb;
         r++)
      log_write(r);
  }
  return *reinterpret_cast<EG*>(reg_file + vReg * vlenb + start_byte);
}

// Since the templates are defined here, other files can use only these instantiated types.
template int8_t& vectorUnit_t::elt<int8_t>(reg_t, reg_t, bool);
template uint8_t& vectorUnit_t::elt<uint8_t>(reg_t, reg_t, bool);
template int16_t& vectorUnit_t::elt<int16_t>(reg_t, reg_t, bool);
template uint16_t& vectorUnit_t::elt<uint16_t>(reg_t, reg_t, bool);
template float16_t& vectorUnit_t::elt<float16_t>(reg_t, reg_t, bool);
template int32_t& vectorUnit_t::elt<int32_t>(reg_t, reg_t, bool);
template uint32_t& vectorUnit_t::elt<uint32_t>(reg_t, reg_t, bool);
template float32_t& vectorUnit_t::elt<float32_t>(reg_t, reg_t, bool);
template long& vectorUnit_t::elt<long>(reg_t, reg_t, bool);
template long long& vectorUnit_t::elt<long long>(reg_t, reg_t, bool);
template uint64_t& vectorUnit_t::elt<uint64_t>(reg_t, reg_t, bool);
template float64_t& vectorUnit_t::elt<float64_t>(reg_t, reg_t, bool);

template std::array<uint32_t, 4>& vectorUnit_t::elt_group<std::array<uint32_t, 4>>(reg_t, reg_t,
                                                                                   bool);
template std::array<uint32_t, 8>& vectorUnit_t::elt_group<std::array<uint32_t, 8>>(reg_t, reg_t,
                                                                                   bool);
template std::array<uint64_t, 4>& vectorUnit_t::elt_group<std::array<uint64_t, 4>>(reg_t, reg_t,
                                                                                   bool);
template std::array<uint8_t, 16>& vectorUnit_t::elt_group<std::array<uint8_t, 16>>(reg_t, reg_t,
                                                                                   bool);
