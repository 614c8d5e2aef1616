// The vector state of one hart: the vector register file, the vector CSR
// objects and the decoded form of the current vector type.  A hart without
// a vector extension has VLEN 0: its unit is never reset, owns no register
// file and enters no vector CSR into the CSR map.
#pragma once

#include <cstdint>
#include <memory>

#include "riscv/decode.h"

class processor_t;
class vxsat_csr_t;
class vector_csr_t;

class vectorUnit_t {
 public:
  vectorUnit_t() = default;
  vectorUnit_t(const vectorUnit_t&) = delete;
  vectorUnit_t& operator=(const vectorUnit_t&) = delete;
  ~vectorUnit_t();

  // Binds the unit to its hart with the parser's VLEN and ELEN.
  void init(processor_t* hart, reg_t vlen, reg_t elen);

  // A fresh zeroed register file and fresh vector CSRs (entered into the
  // hart's CSR map); leaves the illegal-type state (vill, vl 0).
  void reset();

  // The vsetvl family: decodes the new type and sets vl; answers vl.  rs1 is
  // any non-zero value when the length comes from an immediate.
  reg_t set_vl(int rd, int rs1, reg_t reqVL, reg_t newType);

  // Element n of the register group starting at vReg, as T.
  template <class T>
  T& elt(reg_t vReg, reg_t n, bool is_write = false);

  // Element group n (16 or 32 bytes) of the register group starting at vReg.
  template <typename EG>
  EG& elt_group(reg_t vReg, reg_t n, bool is_write = false);

  reg_t get_vlen() const { return VLEN; }
  reg_t get_elen() const { return ELEN; }
  reg_t get_slen() const { return VLEN; }
  bool vstart_alu_allowed() const { return vstart_alu; }

  processor_t* hart = nullptr;
  uint8_t* reg_file = nullptr;  // 32 registers of vlenb bytes
  reg_t vlmax = 0;
  reg_t vlenb = 0;
  std::shared_ptr<vxsat_csr_t> vxsat;
  std::shared_ptr<vector_csr_t> vxrm;
  std::shared_ptr<vector_csr_t> vstart;
  std::shared_ptr<vector_csr_t> vl;
  std::shared_ptr<vector_csr_t> vtype;
  reg_t vsew = 0;
  float vflmul = 0;
  reg_t ELEN = 0;
  reg_t VLEN = 0;
  bool vill = false;
  bool vstart_alu = false;

 private:
  void log_write(reg_t vReg);
};
