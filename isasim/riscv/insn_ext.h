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
// and every use evaluates it through insn_ext_t(column).enabled(isa).
// A row that serves several instructions (gorci for orc.b, pack for zext.h
// on RV32, the may-be-operation families) names every extension that admits
// one of them; its handler tells the encodings apart.
#pragma once

#include "riscv/isa_parser.h"

struct insn_ext_t {
  static constexpr int kClauses = 3;
  static constexpr int kTerms = 3;
  // clause[i].id[j]: 0 ends a clause; a clause without ids holds always.
  struct clause_t {
    unsigned id[kTerms] = {};
  };
  clause_t clause[kClauses] = {};
  unsigned xlen = 0;  // 0: any XLEN

  constexpr insn_ext_t() = default;
  constexpr insn_ext_t(unsigned id) { clause[0].id[0] = id; }

  bool enabled(const isa_parser_t& isa) const {
    if (xlen && isa.get_max_xlen() != xlen) return false;
    return enabled_any_xlen(isa);
  }

  // The extension clauses alone, whatever the XLEN.
  bool enabled_any_xlen(const isa_parser_t& isa) const {
    for (const auto& c : clause) {
      if (!c.id[0]) continue;
      bool any = false;
      for (unsigned id : c.id)
        if (id && isa.extension_enabled(static_cast<isa_extension_t>(id))) any = true;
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
};

#define INSN_BASE insn_ext_t()
#define INSN_ANY(...) insn_ext_t::any_of(__VA_ARGS__)
#define INSN_ALL(...) insn_ext_t::all_of(__VA_ARGS__)
#define INSN_RV32(x) insn_ext_t::only_xlen(32, insn_ext_t(x))
#define INSN_RV64(x) insn_ext_t::only_xlen(64, insn_ext_t(x))
