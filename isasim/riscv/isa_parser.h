// Parser of the ISA string and the privilege-mode string of a hart.
//
// The parser turns the two strings into the static capabilities of a hart:
// its maximum XLEN, its maximum misa value, the table of enabled extensions,
// the vector register length and element width, and the names of custom
// extensions.  A string it rejects is a fatal configuration error: one line
// beginning "error: " on standard error, then abort().
#pragma once

#include <bitset>
#include <cstdint>
#include <set>
#include <string>

#include "riscv/reg.h"

// Every multi-letter extension: enumerator suffix, id, name in the ISA string
// ("" when the extension has no name there).
#define ISA_MULTI_LETTER_EXTENSIONS(X) \
  X(ZFH, 91, "zfh") \
  X(ZFHMIN, 92, "zfhmin") \
  X(ZBA, 93, "zba") \
  X(ZBB, 94, "zbb") \
  X(ZBC, 95, "zbc") \
  X(ZBS, 96, "zbs") \
  X(ZBKB, 97, "zbkb") \
  X(ZBKC, 98, "zbkc") \
  X(ZBKX, 99, "zbkx") \
  X(ZCA, 100, "zca") \
  X(ZCB, 101, "zcb") \
  X(ZCD, 102, "zcd") \
  X(ZCF, 103, "zcf") \
  X(ZCLSD, 104, "zclsd") \
  X(ZCMP, 105, "zcmp") \
  X(ZCMT, 106, "zcmt") \
  X(ZKND, 107, "zknd") \
  X(ZKNE, 108, "zkne") \
  X(ZKNH, 109, "zknh") \
  X(ZKSED, 110, "zksed") \
  X(ZKSH, 111, "zksh") \
  X(ZKR, 112, "zkr") \
  X(ZMMUL, 113, "zmmul") \
  X(ZVFH, 114, "zvfh") \
  X(ZVFHMIN, 115, "zvfhmin") \
  X(SDTRIG, 116, "sdtrig") \
  X(SMEPMP, 117, "smepmp") \
  X(SMSTATEEN, 118, "smstateen") \
  X(SMRNMI, 119, "smrnmi") \
  X(SSCOFPMF, 120, "sscofpmf") \
  X(SVADU, 121, "svadu") \
  X(SVNAPOT, 122, "svnapot") \
  X(SVPBMT, 123, "svpbmt") \
  X(SVINVAL, 124, "svinval") \
  X(ZDINX, 125, "zdinx") \
  X(ZFA, 126, "zfa") \
  X(ZFBFMIN, 127, "zfbfmin") \
  X(ZFINX, 128, "zfinx") \
  X(ZHINX, 129, "zhinx") \
  X(ZHINXMIN, 130, "zhinxmin") \
  X(ZICBOM, 131, "zicbom") \
  X(ZICBOZ, 132, "zicboz") \
  X(ZICNTR, 133, "zicntr") \
  X(ZICOND, 134, "zicond") \
  X(ZIHPM, 135, "zihpm") \
  X(ZILSD, 136, "zilsd") \
  X(ZVBB, 137, "zvbb") \
  X(ZVBC, 138, "zvbc") \
  X(ZVFBFMIN, 139, "zvfbfmin") \
  X(ZVFBFWMA, 140, "zvfbfwma") \
  X(ZVKG, 141, "zvkg") \
  X(ZVKNED, 142, "zvkned") \
  X(ZVKNHA, 143, "zvknha") \
  X(ZVKNHB, 144, "zvknhb") \
  X(ZVKSED, 145, "zvksed") \
  X(ZVKSH, 146, "zvksh") \
  X(SSTC, 147, "sstc") \
  X(ZAAMO, 148, "zaamo") \
  X(ZALRSC, 149, "zalrsc") \
  X(ZACAS, 150, "zacas") \
  X(ZABHA, 151, "zabha") \
  X(ZAWRS, 152, "zawrs") \
  X(INTERNAL_ZFH_MOVE, 153, "") \
  X(SMCSRIND, 154, "smcsrind") \
  X(SSCSRIND, 155, "sscsrind") \
  X(SMCNTRPMF, 156, "smcntrpmf") \
  X(ZIMOP, 157, "zimop") \
  X(ZCMOP, 158, "zcmop") \
  X(ZALASR, 159, "zalasr") \
  X(SSQOSID, 160, "ssqosid") \
  X(ZICFILP, 161, "zicfilp") \
  X(ZICFISS, 162, "zicfiss") \
  X(SSDBLTRP, 163, "ssdbltrp") \
  X(SMDBLTRP, 164, "smdbltrp") \
  X(SMMPM, 165, "smmpm") \
  X(SMNPM, 166, "smnpm") \
  X(SSNPM, 167, "ssnpm") \
  X(INTERNAL_ZVE, 168, "")

// Id of an extension test.  A single-letter extension is the ASCII code of
// its upper-case letter ('A' = 65 .. 'Z' = 90; misa bit n is id 'A' + n), so
// isa_extension_t('M') tests M.  EXT_INTERNAL_ZFH_MOVE has no name in the ISA
// string: it is set with Zfhmin, Zfbfmin or Zvfbfmin and enables flh, fsh,
// fmv.h.x and fmv.x.h.  EXT_INTERNAL_ZVE has no name either: it is set with
// V or any Zve subset (a vector unit) and admits the vector instructions.
enum isa_extension_t : unsigned {
#define ISA_EXT_ENUM(suffix, id, name) EXT_##suffix = id,
  ISA_MULTI_LETTER_EXTENSIONS(ISA_EXT_ENUM)
#undef ISA_EXT_ENUM
};

// Size of the extension table (ids 168 and above are never set).
constexpr unsigned NUM_ISA_EXTENSIONS = 192;

// The table of enabled extensions, indexed by isa_extension_t.
typedef std::bitset<NUM_ISA_EXTENSIONS> isa_extension_table_t;

class isa_parser_t {
 public:
  // Parses both strings; returns only when both are valid, else prints the
  // error line and aborts.
  isa_parser_t(const char* isa, const char* priv);
  ~isa_parser_t();

  // 32 or 64.
  unsigned get_max_xlen() const { return max_xlen; }
  // MXL field and one bit per enabled letter.
  reg_t get_max_isa() const { return max_isa; }
  reg_t get_misa() const { return max_isa; }
  // The ISA string, lower-cased, with G expanded.
  const std::string& get_isa_string() const { return isa_string; }
  reg_t get_vlen() const { return vlen; }
  reg_t get_elen() const { return elen; }
  bool get_zvf() const { return zvf; }  // vector FP on 32-bit elements
  bool get_zvd() const { return zvd; }  // vector FP on 64-bit elements

  bool extension_enabled(isa_extension_t ext) const { return extension_table[ext]; }
  // The same test for an id held as a number: an upper-case letter ('M') or
  // a multi-letter id; ids beyond the table are never enabled.
  bool extension_enabled(unsigned char ext) const;
  const isa_extension_table_t& get_extension_table() const { return extension_table; }

  // Names of the custom "x" extensions without their leading x, ascending.
  const std::set<std::string>& get_extensions() const { return extensions; }

 private:
  unsigned max_xlen = 0;
  reg_t max_isa = 0;
  reg_t vlen = 0;
  reg_t elen = 0;
  bool zvf = false;
  bool zvd = false;
  isa_extension_table_t extension_table;
  std::string isa_string;
  std::set<std::string> extensions;

  void parse_isa(const char* isa);
  void parse_extension_name(const std::string& name, const char* isa);
  void parse_priv(const char* priv, const char* isa);
};
