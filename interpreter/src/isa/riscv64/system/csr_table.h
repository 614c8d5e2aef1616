// The per-number table of the CSR list (csr_list.h): existence in this
// build, mask, write rule, read rule and access check of every CSR number.
// Numbers the list does not name do not exist, store writes whole and read
// the stored value.
#ifndef VOREL_CSR_TABLE_H
#define VOREL_CSR_TABLE_H

#include <array>
#include <cstdint>

#include "csr.h"

enum class CsrWrite : uint8_t { kPlain, kMask, kPut, kIgnore, kRule };
enum class CsrRead : uint8_t { kImage, kMask, kVsTwin, kRule };
enum class CsrAccess : uint8_t {
  kNone,
  kFp,
  kVec,
  kCounter,
  kTcmp,
  kGate,
  kMOnly,
  kSstateen,
  kHstateen,
};

struct CsrReadRule {
  CsrRead kind;
  uint16_t twin;  // kVsTwin: the CSR read while V = 1
};
struct CsrAccessRule {
  CsrAccess kind;
  uint8_t bit;  // kGate, kMOnly: the state-enable bit
};

struct CsrInfo {
  bool exists;
  uint64_t mask;
  CsrWrite write;
  CsrReadRule read;
  CsrAccessRule access;
};

// The column values of the list.
#define CSR_EXISTS_ALL true
#define CSR_EXISTS_NONE false
#ifdef CONFIG_RV_MBMC
#define CSR_EXISTS_MBMC true
#define MBMC_WRITE W_RULE
#else
#define CSR_EXISTS_MBMC false
#define MBMC_WRITE W_PLAIN
#endif
#define W_PLAIN CsrWrite::kPlain
#define W_MASK CsrWrite::kMask
#define W_PUT CsrWrite::kPut
#define W_IGNORE CsrWrite::kIgnore
#define W_RULE CsrWrite::kRule
#define R_IMAGE (CsrReadRule{CsrRead::kImage, 0})
#define R_MASK (CsrReadRule{CsrRead::kMask, 0})
#define R_RULE (CsrReadRule{CsrRead::kRule, 0})
#define R_VS(twin) (CsrReadRule{CsrRead::kVsTwin, CSR_##twin})
#define A_NONE (CsrAccessRule{CsrAccess::kNone, 0})
#define A_FP (CsrAccessRule{CsrAccess::kFp, 0})
#define A_VEC (CsrAccessRule{CsrAccess::kVec, 0})
#define A_COUNTER (CsrAccessRule{CsrAccess::kCounter, 0})
#define A_TCMP (CsrAccessRule{CsrAccess::kTcmp, 0})
#define A_GATE(bit) (CsrAccessRule{CsrAccess::kGate, bit})
#define A_MONLY(bit) (CsrAccessRule{CsrAccess::kMOnly, bit})
#define A_SSTATEEN (CsrAccessRule{CsrAccess::kSstateen, 0})
#define A_HSTATEEN (CsrAccessRule{CsrAccess::kHstateen, 0})

struct CsrListEntry {
  uint32_t lo, hi;
  CsrInfo info;
};

#define CSR_TABLE_ONE(name, number, exists, mask, write, read, access) \
  CsrListEntry{number, number, CsrInfo{CSR_EXISTS_##exists, (uint64_t)(mask), write, read, access}},
#define CSR_TABLE_RANGE(first, last, lo, hi, exists, mask, write, read, access) \
  CsrListEntry{lo, hi, CsrInfo{CSR_EXISTS_##exists, (uint64_t)(mask), write, read, access}},
inline constexpr CsrListEntry kCsrListEntries[] = {CSR_LIST(CSR_TABLE_ONE, CSR_TABLE_RANGE)};
#undef CSR_TABLE_ONE
#undef CSR_TABLE_RANGE

constexpr std::array<CsrInfo, CSR_IMAGE_WORDS> make_csr_table() {
  std::array<CsrInfo, CSR_IMAGE_WORDS> t{};
  for (const CsrListEntry &e : kCsrListEntries)
    for (uint32_t a = e.lo; a <= e.hi; a++) t[a] = e.info;
  return t;
}

// Every number is named once.
constexpr bool csr_list_is_unique() {
  std::array<bool, CSR_IMAGE_WORDS> seen{};
  for (const CsrListEntry &e : kCsrListEntries) {
    if (e.lo > e.hi || e.hi >= CSR_IMAGE_WORDS) return false;
    for (uint32_t a = e.lo; a <= e.hi; a++) {
      if (seen[a]) return false;
      seen[a] = true;
    }
  }
  return true;
}
static_assert(csr_list_is_unique(), "a CSR number is listed twice");

inline constexpr std::array<CsrInfo, CSR_IMAGE_WORDS> kCsrTable = make_csr_table();

constexpr const CsrInfo &csr_info(uint32_t csr) { return kCsrTable[csr]; }
// The mask column of `csr`.
constexpr uint64_t csr_mask(uint32_t csr) { return kCsrTable[csr].mask; }

#endif
