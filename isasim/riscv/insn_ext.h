// Which extensions admit an instruction: the extension column of the
// instruction table (riscv/insn_list.h).
//
// A requirement is a conjunction of up to three clauses, each a disjunction
// of up to three extension ids (isa_extension_t values; a single letter is
// the ASCII code of its upper-case letter), and optionally one XLEN. In the
// table the column is written as
//   INSN_BASE                  the base integer instructions, always there
//   EXT_ZBA, 'M'               one extension
//   INSN_ANY(a, b)             any of the extensions
//   INSN_ALL(a, b)             all of them (each may be an INSN_ANY)
//   INSN_RV32(x), INSN_RV64(x) x, and only at that maximum XLEN
//   INSN_XLEN(a, b)            a at XLEN 32, b at XLEN 64: one encoding with a
//                              different meaning per XLEN (c.ld and the
//                              register-pair loads of Zclsd)
//   INSN_LATE(x)               x, tested by the row's own frame at the step
//                              its instruction orders it after other checks
//                              (a vector frame after VS Dirty); the decode
//                              admits the row whatever x says
//   INSN_UNTESTED(x)           x names the extension, but the instruction
//                              tests none and executes on every hart (the
//                              wait-on-reservation-set hints); the decode
//                              admits the row whatever x says
// A parsed ISA admits a row when insn_ext_t(column).enabled(isa).
//
// A hart decides legality from this column at decode (riscv/processor.cc):
// the first row in table order whose pattern matches and whose column holds
// now is the instruction, so a narrow row whose extension is off lets the
// wider row below it decode, and a row whose extension is off is illegal.
// The XLEN of INSN_RV32/INSN_RV64 is left to the handler builds (an rv32
// build of an RV64-only row raises illegal instruction at the step its
// frame orders).
#pragma once

#include "riscv/isa_parser.h"

struct insn_ext_t {
  static constexpr int kClauses = 3;
  static constexpr int kTerms = 3;
  // clause[i].id[j]: 0 ends a clause; a clause without ids holds always.
  struct clause_t {
    unsigned id[kTerms] = {};
  };
  // Tests an extension id of a parsed ISA.
  struct parsed_t {
    const isa_parser_t& isa;
    bool operator()(unsigned id) const {
      return isa.extension_enabled(static_cast<isa_extension_t>(id));
    }
  };

  clause_t clause[kClauses] = {};
  unsigned xlen = 0;  // 0: any XLEN
  // INSN_XLEN: the clauses that hold at XLEN 32 instead of `clause`.
  bool by_xlen = false;
  clause_t clause32[kClauses] = {};
  // INSN_LATE: the row's frame tests the column itself.
  bool late = false;
  // INSN_UNTESTED: no extension is tested at all.
  bool untested = false;

  // The decode admits the row without testing the column.
  constexpr bool admitted_unseen() const { return late || untested; }

  constexpr insn_ext_t() = default;
  constexpr insn_ext_t(unsigned id) { clause[0].id[0] = id; }

  // The parsed ISA admits the row, at its maximum XLEN.
  bool enabled(const isa_parser_t& isa) const {
    if (xlen && isa.get_max_xlen() != xlen) return false;
    return holds(parsed_t{isa}, isa.get_max_xlen());
  }

  // The extension clauses alone, whatever the XLEN (the XLEN-64 clauses of
  // an INSN_XLEN column).
  bool enabled_any_xlen(const isa_parser_t& isa) const { return holds(parsed_t{isa}, 64); }

  // The extension clauses at XLEN `at`, each extension id tested by
  // has(id): a hart passes its extension state as it is now.
  template <class Has>
  bool holds(Has&& has, unsigned at) const {
    for (const auto& c : (by_xlen && at == 32) ? clause32 : clause) {
      if (!c.id[0]) continue;
      bool any = false;
      for (unsigned id : c.id)
        if (id && has(id)) any = true;
      if (!any) return false;
    }
    return true;
  }

  template <typename... T>
  static constexpr insn_ext_t any_of(T... ids) {
    static_assert(sizeof...(T) <= kTerms);
    insn_ext_t e;
    int j = 0;
    ((e.clause[0].id[j++] = static_cast<unsigned>(ids)), ...);
    return e;
  }

  template <typename... T>
  static constexpr insn_ext_t all_of(T... parts) {
    insn_ext_t e;
    int n = 0;
    auto add = [&](insn_ext_t p) {
      for (const auto& c : p.clause)
        if (c.id[0]) e.clause[n++] = c;  // at most kClauses in all
      if (p.xlen) e.xlen = p.xlen;
    };
    (add(insn_ext_t(parts)), ...);
    return e;
  }

  static constexpr insn_ext_t only_xlen(unsigned xlen, insn_ext_t e) {
    e.xlen = xlen;
    return e;
  }

  static constexpr insn_ext_t per_xlen(insn_ext_t at32, insn_ext_t at64) {
    at64.by_xlen = true;
    for (int i = 0; i < kClauses; i++) at64.clause32[i] = at32.clause[i];
    return at64;
  }

  static constexpr insn_ext_t tested_late(insn_ext_t e) {
    e.late = true;
    return e;
  }

  static constexpr insn_ext_t not_tested(insn_ext_t e) {
    e.untested = true;
    return e;
  }
};

#define INSN_BASE insn_ext_t()
#define INSN_ANY(...) insn_ext_t::any_of(__VA_ARGS__)
#define INSN_ALL(...) insn_ext_t::all_of(__VA_ARGS__)
#define INSN_RV32(x) insn_ext_t::only_xlen(32, insn_ext_t(x))
#define INSN_RV64(x) insn_ext_t::only_xlen(64, insn_ext_t(x))
#define INSN_XLEN(at32, at64) insn_ext_t::per_xlen(insn_ext_t(at32), insn_ext_t(at64))
#define INSN_LATE(x) insn_ext_t::tested_late(insn_ext_t(x))
#define INSN_UNTESTED(x) insn_ext_t::not_tested(insn_ext_t(x))
