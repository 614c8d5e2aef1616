// Parser of the ISA string and the privilege-mode string.
#include "riscv/isa_parser.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Prints the message and aborts, so it never returns; each call to a bad helper ends parsing at
// once, and the code after it may assume the check passed.
[[noreturn]] void bad_option_string(const char* option, const char* value, const std::string& msg) {
  fprintf(stderr, "error: bad %s option '%s'. %s\n", option, value, msg.c_str());
  abort();
}

[[noreturn]] void bad_isa_string(const char* isa, const std::string& msg) {
  bad_option_string("--isa", isa, msg);
}

[[noreturn]] void bad_priv_string(const char* priv) {
  fprintf(stderr, "error: bad --priv option %s\n", priv);
  abort();
}

// The whole of text as an unsigned decimal number, as strtoul reads it.
unsigned long safe_stoul(const std::string& text) {
  // errno is saved and zeroed so an ERANGE can only come from this strtoul call; it is restored
  // before either throw, so the caller's errno is left as it was.
  int saved_errno = errno;
  errno = 0;
  const char* start = text.c_str();
  char* end;
  unsigned long value = strtoul(start, &end, 10);
  int conversion_errno = errno;
  errno = saved_errno;
  // The whole text must be consumed: an empty string or "12x" throws invalid_argument. Both
  // exceptions derive from std::logic_error, which is what the zvl and zve callers catch.
  if (end == start || *end != '\0') throw std::invalid_argument("stoul");
  if (conversion_errno == ERANGE) throw std::out_of_range("stoul");
  return value;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string lower(const char* s) {
  std::string out;
  for (; *s; ++s) out += ascii_lower(*s);
  return out;
}

}  // namespace

isa_parser_t::isa_parser_t(const char* isa, const char* priv) {
  // parse_isa must run first, since parse_priv reads the 'H' entry it sets; max_isa is built last
  // so the S and U bits set by parse_priv are included.
  parse_isa(isa);
  parse_priv(priv, isa);

  // The top two bits hold 1 for RV32 and 2 for RV64, and bit n is set for each enabled letter
  // 'A'+n; for example rv64imac sets bit 63 plus bits 0, 2, 8 and 12.
  max_isa = max_xlen == 32 ? reg_t(1) << 30 : reg_t(2) << 62;
  for (unsigned n = 0; n < 26; n++)
    if (extension_table['A' + n]) max_isa |= reg_t(1) << n;
}

isa_parser_t::~isa_parser_t() = default;

bool isa_parser_t::extension_enabled(unsigned char ext) const {
  // Ids at or past NUM_ISA_EXTENSIONS read as disabled instead of indexing out of the table.
  return ext < NUM_ISA_EXTENSIONS && extension_table[ext];
}

void isa_parser_t::parse_isa(const char* isa) {
  auto& ext = extension_table;
  auto bad = [isa](const std::string& msg) { bad_isa_string(isa, msg); };

  isa_string = lower(isa);
  // A string shorter than four characters gives a shorter prefix that matches neither branch and
  // is rejected.
  const std::string prefix = isa_string.substr(0, 4);
  if (prefix == "rv32")
    max_xlen = 32;
  else if (prefix == "rv64")
    max_xlen = 64;
  else
    bad("ISA strings must begin with RV32 or RV64");

  switch (isa_string.size() > 4 ? isa_string[4] : '\0') {
    case 'e': ext['E'] = true; break;
    case 'i': ext['I'] = true; break;
    case 'g':
      // "rv64g_zba" becomes "rv64imafd_zba", and parsing resumes at index 5 on "mafd", so G goes
      // through the same checks as its letters.
      isa_string = prefix + "imafd" + isa_string.substr(5);
      ext['I'] = true;
      break;
    default: bad("'" + prefix + "' must be followed by I, E, or G");
  }

  const std::string& s = isa_string;  // NUL-terminated: s[s.size()] is '\0'
  size_t p = 5;

  // Single-letter extensions, in canonical order.
  static const std::string canonical = "mafdqcbpvh";
  size_t order = 0;
  // Reading s[p] at the end yields '\0', which stops this loop and the later ones without a bounds
  // test.
  while (is_lower(s[p])) {
    char c = s[p];
    if (c == 'z' || c == 's' || c == 'x') break;
    // The search starts at the previous letter's position, so letters must follow "mafdqcbpvh"
    // order and a letter may repeat; in "rv64imfa", 'a' is searched from the position of 'f',
    // isn't found there, and is reported as too late.
    size_t at = canonical.find(c, order);
    if (at == std::string::npos) {
      if (canonical.find(c) != std::string::npos)
        bad(std::string("Extension '") + c + "' appears too late in ISA string");
      bad(std::string("Unsupported extension '") + c + "'");
    }
    order = at;
    // D, Q and V each imply F; Q and V also imply D.
    if (c == 'd' || c == 'q' || c == 'v') {
      ext['F'] = true;
      if (c != 'd') ext['D'] = true;
    }
    if (c == 'v') {
      vlen = 128;
      elen = 64;
      zvf = zvd = true;
    }
    ext[c - 'a' + 'A'] = true;
    ++p;
    // Version: digits, with a 'p' right after a digit (2, 2p0).
    while (is_digit(s[p]) || (s[p] == 'p' && is_digit(s[p - 1]))) ++p;
    if (s[p] == '_') ++p;
  }

  // Multi-letter extensions, '_'-separated.
  while (s[p] == '_' || is_lower(s[p])) {
    if (s[p] == '_') ++p;
    size_t end = s.find('_', p);
    if (end == std::string::npos) end = s.size();
    const std::string name = s.substr(p, end - p);
    p = end;
    // Only a trailing '_' is dropped; "__" in the middle passes an empty name on, which is
    // rejected as unsupported.
    if (name.empty() && p == s.size()) break;  // a '_' ending the string
    parse_extension_name(name, isa);
  }

  // Anything left that is neither a lowercase letter nor '_', such as "-", stops both loops and is
  // reported here.
  if (p < s.size()) bad("can't parse: " + s.substr(p));

  // Derived extensions and consistency checks.
  if (ext['A']) {
    // A and the pair Zaamo+Zalrsc imply each other, as B does with Zba+Zbb+Zbs below; these are
    // derived before the checks so the checks see both forms.
    ext[EXT_ZAAMO] = ext[EXT_ZALRSC] = true;
  } else if (ext[EXT_ZAAMO] && ext[EXT_ZALRSC]) {
    ext['A'] = true;
  }
  if (ext['B']) {
    ext[EXT_ZBA] = ext[EXT_ZBB] = ext[EXT_ZBS] = true;
  } else if (ext[EXT_ZBA] && ext[EXT_ZBB] && ext[EXT_ZBS]) {
    ext['B'] = true;
  }
  // Zcf comes from C only on RV32 with F, and Zcd only with D; this runs before the Zclsd and
  // Zcmp/Zcmt checks, so for example C with D and Zcmp is rejected.
  if (ext['C']) {
    ext[EXT_ZCA] = true;
    if (ext['F'] && max_xlen == 32) ext[EXT_ZCF] = true;
    if (ext['D']) ext[EXT_ZCD] = true;
  }
  if (ext[EXT_ZCLSD] && ext[EXT_ZCF]) bad("'Zclsd' extension conflicts with 'Zcf' extensions");
  if (ext[EXT_ZCLSD] && (!ext[EXT_ZCA] || !ext[EXT_ZILSD]))
    bad("'Zclsd' extension requires 'Zca' and 'Zilsd' extensions");
  if (ext[EXT_ZFBFMIN] && !ext['F']) bad("'Zfbfmin' extension requires 'F' extension");
  if ((ext[EXT_ZVFBFMIN] || ext[EXT_ZVFBFWMA]) && !ext['V'])
    bad("'Zvfbfmin/Zvfbfwma' extension requires 'V' extension");
  if (ext[EXT_ZFHMIN] || ext[EXT_ZFBFMIN] || ext[EXT_ZVFBFMIN]) ext[EXT_INTERNAL_ZFH_MOVE] = true;
  if (ext['F'] && ext[EXT_ZFINX])
    bad("Zfinx/Zdinx/Zhinx{min} extensions conflict with 'F/D/Q/Zfh{min}' extensions");
  if (ext[EXT_ZCF] && !ext['F']) bad("'Zcf' extension requires 'F' extension");
  if (ext[EXT_ZCD] && !ext['D']) bad("'Zcd' extension requires 'D' extension");
  if (ext[EXT_ZCD] && (ext[EXT_ZCMP] || ext[EXT_ZCMT]))
    bad("Zcmp' and 'Zcmt' extensions are incompatible with 'Zcd' extension");
  if ((ext[EXT_ZCF] || ext[EXT_ZCD] || ext[EXT_ZCB] || ext[EXT_ZCMP] || ext[EXT_ZCMT]) &&
      !ext[EXT_ZCA])
    bad("'Zcf/Zcd/Zcb/Zcmp/Zcmt' extensions require 'Zca' extension");
  if (ext[EXT_ZACAS] && !ext[EXT_ZAAMO])
    bad("'Zacas' extension requires either the 'A' or the 'Zaamo' extension");
  if (ext[EXT_ZABHA] && !ext[EXT_ZAAMO])
    bad("'Zabha' extension requires either the 'A' or the 'Zaamo' extension");
  if (ext[EXT_ZAWRS] && !ext[EXT_ZALRSC])
    bad("'Zawrs' extension requires either the 'A' or the 'Zalrsc' extension");
  if (ext[EXT_ZICFISS] && !ext[EXT_ZIMOP]) bad("'Zicfiss' extension requires 'Zimop' extension");
  if (ext[EXT_ZICFISS] && ext[EXT_ZCA] && !ext[EXT_ZCMOP])
    bad("'Zicfiss' extension requires 'Zcmop' extension when `Zca` is supported");
  if (vlen > 4096) bad("Kestin does not currently support VLEN > 4096b");
  // Zvl alone, without a Zve or V, sets vlen but not elen and fails here.
  if ((vlen == 0) != (elen == 0)) bad("Invalid Zvl/Zve configuration");
  // The vector instructions' extension: V or any Zve subset.
  if (vlen) ext[EXT_INTERNAL_ZVE] = true;
  if (ext[EXT_ZVFHMIN] && (vlen == 0 || elen == 0 || !zvf))
    bad("'Zvfhmin' extension requires Zve32f");
  if (ext[EXT_ZVFH] && (vlen == 0 || elen == 0 || !zvf || !ext[EXT_ZVFHMIN]))
    bad("'Zvfh' extension requires Zve32f and 'Zvfhmin'");
  if (elen < 64 && !ext['D'] && zvd) bad("'ZveXXd' extension requires D");
  if (!ext['F'] && zvf) bad("'ZveXXf' extension requires F");
}

void isa_parser_t::parse_extension_name(const std::string& name, const char* isa) {
  auto& ext = extension_table;
  auto bad = [isa](const std::string& msg) { bad_isa_string(isa, msg); };
  auto set = [&ext](std::initializer_list<isa_extension_t> ids) {
    for (isa_extension_t id : ids) ext[id] = true;
  };

  // Names with more than the one id of their own.
  if (name == "zicsr" || name == "zifencei" || name == "zihintpause" || name == "zihintntl" ||
      name == "zicbop" || name == "zkt" || name == "zvkt") {
    // These names are accepted but set no table entry.
    return;
  } else if (name == "zfh" || name == "zfhmin") {
    // F must already be set, so it has to come from the single-letter part, which is parsed before
    // any multi-letter name.
    if (!ext['F']) bad("'" + name + "' extension requires 'F'");
    ext[EXT_ZFHMIN] = true;
    if (name == "zfh") ext[EXT_ZFH] = true;
    return;
  } else if (name == "zvfh") {
    set({EXT_ZVFH, EXT_ZVFHMIN, EXT_ZFHMIN});
    return;
  } else if (name == "zce") {
    set({EXT_ZCA, EXT_ZCB, EXT_ZCMP, EXT_ZCMT});
    // As in parse_isa, Zcf is added only when F was already seen on RV32.
    if (ext['F'] && max_xlen == 32) ext[EXT_ZCF] = true;
    return;
  } else if (name == "zcf") {
    if (max_xlen != 32) bad("'Zcf' requires RV32");
    ext[EXT_ZCF] = true;
    return;
  } else if (name == "zilsd") {
    if (max_xlen != 32) bad("'Zilsd' requires RV32");
    ext[EXT_ZILSD] = true;
    return;
  } else if (name == "zdinx") {
    set({EXT_ZDINX, EXT_ZFINX});
    return;
  } else if (name == "zhinx") {
    set({EXT_ZHINX, EXT_ZHINXMIN, EXT_ZFINX});
    return;
  } else if (name == "zhinxmin") {
    set({EXT_ZHINXMIN, EXT_ZFINX});
    return;
  } else if (name == "zk" || name == "zkn" || name == "zks") {
    set({EXT_ZBKB, EXT_ZBKC, EXT_ZBKX});
    if (name == "zks") {
      set({EXT_ZKSED, EXT_ZKSH});
    } else {
      set({EXT_ZKND, EXT_ZKNE, EXT_ZKNH});
      if (name == "zk") ext[EXT_ZKR] = true;
    }
    return;
  } else if (name == "zvkn" || name == "zvknc" || name == "zvkng" || name == "zvks" ||
             name == "zvksc" || name == "zvksg") {
    // The prefix chooses the NIST-style or ShangMi-style set; Zvbb is common to both.
    if (name.compare(0, 4, "zvkn") == 0)
      set({EXT_ZVKNED, EXT_ZVKNHB, EXT_ZVBB});
    else
      set({EXT_ZVKSED, EXT_ZVKSH, EXT_ZVBB});
    // Only the five-letter names get here with size 5: a final 'c' adds Zvbc, a final 'g' adds
    // Zvkg.
    if (name.size() == 5) ext[name[4] == 'c' ? EXT_ZVBC : EXT_ZVKG] = true;
    return;
  }

  // Every other named extension stands for its own id (the double-trap ones
  // included: no zvl or zve name can be mistaken for them).
  static const struct {
    const char* name;
    isa_extension_t id;
  } single_id_names[] = {
#define ISA_EXT_NAME(suffix, id, ext_name) {ext_name, EXT_##suffix},
      ISA_MULTI_LETTER_EXTENSIONS(ISA_EXT_NAME)
#undef ISA_EXT_NAME
  };
  // An empty name skips the table and falls to the pattern checks below.
  if (!name.empty()) {
    for (const auto& entry : single_id_names) {
      if (name == entry.name) {
        ext[entry.id] = true;
        return;
      }
    }
  }

  if (name.compare(0, 3, "zvl") == 0) {
    // zvl<N>b: N at least 32 and a power of two.
    bool ok = name.size() >= 4 && name.back() == 'b';
    reg_t n = 0;
    if (ok) {
      try {
        // For "zvl256b" this reads "256": the text between "zvl" and the final 'b'.
        n = safe_stoul(name.substr(3, name.size() - 4));
      } catch (const std::logic_error&) {
        ok = false;
      }
    }
    // n & (n - 1) is zero only for powers of two; 48 fails it, 64 passes. The largest zvl seen
    // wins.
    if (!ok || n < 32 || (n & (n - 1)) != 0) bad("Invalid Zvl string: " + name);
    vlen = std::max(vlen, n);
  } else if (name.compare(0, 3, "zve") == 0) {
    // zve<N><d|f|x> with N 32 or 64.
    if (name.size() < 6) bad("Invalid Zve string: " + name);
    reg_t n;
    try {
      n = safe_stoul(name.substr(3, name.size() - 4));
    } catch (const std::logic_error&) {
      // An unreadable number becomes 0 and is rejected by the 32/64 check.
      n = 0;
    }
    const std::string kind = name.substr(5);
    if (kind == "d") {
      zvf = zvd = true;
    } else if (kind == "f") {
      zvf = true;
    } else if (kind != "x") {
      bad("Invalid Zve string: " + name);
    }
    if (n != 32 && n != 64) bad("Invalid Zve string: " + name);
    elen = std::max(elen, n);
  } else if (name[0] == 'x') {
    ext['X'] = true;
    if (name == "x") bad("single 'X' is not a proper name");
    if (name != "xdummy") extensions.insert(name.substr(1));
  } else {
    bad("unsupported extension: " + name);
  }
}

void isa_parser_t::parse_priv(const char* priv, const char* isa) {
  const std::string p = lower(priv);
  // Matching is case-insensitive, since p is lowercased; any other string aborts.
  if (p == "m") {
    // S and U stay clear.
  } else if (p == "mu") {
    extension_table['U'] = true;
  } else if (p == "msu") {
    extension_table['S'] = extension_table['U'] = true;
  } else {
    bad_priv_string(priv);
  }
  // H is accepted only with "msu", checked here because H is parsed from the ISA string before the
  // privilege modes are known.
  if (p != "msu" && extension_table['H']) bad_isa_string(isa, "'H' extension requires S mode");
}
