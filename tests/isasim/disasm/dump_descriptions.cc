// dump_descriptions: writes, for many ISA and privilege strings, the
// descriptions that the disassembler's instruction table adds, chain by
// chain, in a form that changes exactly when some lookup could change.
//
// Within a chain a lookup takes the first fitting description, so only the
// relative order of two descriptions that fit a common encoding matters.
// Each chain is therefore written in its lexicographic normal form: the
// descriptions are taken one at a time, always the smallest (by text) among
// those that no earlier overlapping description still precedes. Two chains
// have the same normal form exactly when one can be turned into the other
// by swapping neighbours that fit no common encoding, which leaves every
// lookup as it was. A repeated description (one equal to an earlier one of
// its chain) is never found and is left out. Comparing two dumps of two builds therefore compares
// what the two disassemblers print, for every instruction word.
//
// Usage: dump_descriptions [N] > file   (N: every N-th combination only)
// The dump holds
//   D <id> <name>|<match>|<mask>|<operand printers>   every description
//   P <isa> <priv>        the pass of add_instructions for that parser,
//   F <isa> <priv>        or the whole disassembler of a hart,
//   X <isa> <priv>        or a string pair that the parser rejects;
//     <chain>: <id> ...   after P and F, the chains in normal form.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "disasm/args.h"
#include "disasm/disasm.h"
#include "riscv/isa_parser.h"

namespace {

// Read access to the chains of a disassembler: the address of a private
// member may be named in an explicit instantiation.
using chains_t = std::vector<const disasm_insn_t*>[256];
struct chains_tag {
  using type = chains_t disassembler_t::*;
  friend type member(chains_tag);
};
template <typename Tag, typename Tag::type M>
struct expose {
  friend typename Tag::type member(Tag) { return M; }
};
template struct expose<chains_tag, &disassembler_t::chain>;

chains_t& chains_of(disassembler_t& d) { return d.*member(chains_tag{}); }

const std::map<const arg_t*, std::string>& printer_names() {
  static const std::map<const arg_t*, std::string> names = [] {
    std::map<const arg_t*, std::string> m;
#define NAME_ARG(n) m[&disasm_args::n] = #n;
    DISASM_ARGS(NAME_ARG)
#undef NAME_ARG
    return m;
  }();
  return names;
}

std::string text_of(const disasm_insn_t* d) {
  char enc[40];
  snprintf(enc, sizeof enc, "|%08x|%08x|", d->get_match(), d->get_mask());
  std::string s = d->get_name();
  s += enc;
  bool first = true;
  for (const arg_t* a : d->get_args()) {
    if (!first) s += ",";
    first = false;
    if (!a) {
      s += "-";
      continue;
    }
    auto it = printer_names().find(a);
    s += it == printer_names().end() ? "?" : it->second;
  }
  return s;
}

// The normal form of one chain given in lookup order (first found first).
std::vector<std::string> normal_form(const std::vector<const disasm_insn_t*>& chain) {
  // A description equal to one before it is never found: it is left out.
  std::vector<const disasm_insn_t*> c;
  std::vector<std::string> text;
  std::set<std::string> seen;
  for (const disasm_insn_t* d : chain) {
    std::string t = text_of(d);
    if (!seen.insert(t).second) continue;
    c.push_back(d);
    text.push_back(std::move(t));
  }
  const size_t n = c.size();

  // Edges from every description to each later one it overlaps (two
  // descriptions fit a common encoding when they agree on the bits both
  // fix), found mask group against mask group.
  std::map<uint32_t, std::vector<size_t>> by_mask;
  for (size_t i = 0; i < n; i++) by_mask[c[i]->get_mask()].push_back(i);
  std::vector<std::vector<size_t>> later(n);
  std::vector<size_t> before(n, 0);
  auto edge = [&](size_t i, size_t j) {
    if (i > j) std::swap(i, j);
    later[i].push_back(j);
    before[j]++;
  };
  for (auto a = by_mask.begin(); a != by_mask.end(); ++a) {
    for (auto b = a; b != by_mask.end(); ++b) {
      const uint32_t common = a->first & b->first;
      std::unordered_map<uint32_t, std::vector<size_t>> bucket;
      for (size_t j : b->second) bucket[c[j]->get_match() & common].push_back(j);
      for (size_t i : a->second) {
        auto it = bucket.find(c[i]->get_match() & common);
        if (it == bucket.end()) continue;
        for (size_t j : it->second)
          if (a != b ? true : i < j) edge(i, j);
      }
    }
  }

  auto cmp = [&](size_t x, size_t y) { return text[x] > text[y] || (text[x] == text[y] && x > y); };
  std::priority_queue<size_t, std::vector<size_t>, decltype(cmp)> ready(cmp);
  for (size_t i = 0; i < n; i++)
    if (!before[i]) ready.push(i);
  std::vector<std::string> out;
  while (!ready.empty()) {
    size_t i = ready.top();
    ready.pop();
    out.push_back(text[i]);
    for (size_t j : later[i])
      if (--before[j] == 0) ready.push(j);
  }
  return out;
}

// Writes the chains of d, each in lookup order as given by `reversed`
// (true for a finished disassembler, whose chains are scanned from the end).
void write_chains(FILE* f, disassembler_t& d, bool reversed) {
  chains_t& ch = chains_of(d);
  for (int i = 0; i < 256; i++) {
    if (ch[i].empty()) continue;
    std::vector<const disasm_insn_t*> c(ch[i].begin(), ch[i].end());
    if (reversed) std::reverse(c.begin(), c.end());
    fprintf(f, "%d\n", i);
    for (const auto& t : normal_form(c)) fprintf(f, "%s\n", t.c_str());
    fprintf(f, "\n");
  }
}

struct combo {
  std::string isa, priv;
  bool whole;  // the whole disassembler, not one pass
};

// Runs one combination in a child (the parser aborts on strings it
// rejects); returns false for a rejected string, else the child's text.
bool run_combo(disassembler_t& scratch, const combo& c, std::string& out) {
  int fd[2];
  if (pipe(fd) != 0) {
    perror("pipe");
    exit(2);
  }
  fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    exit(2);
  }
  if (pid == 0) {
    close(fd[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    FILE* f = fdopen(fd[1], "w");
    isa_parser_t isa(c.isa.c_str(), c.priv.c_str());
    if (c.whole) {
      disassembler_t d(&isa);
      write_chains(f, d, true);
    } else {
      // The descriptions of this process's copy are left to the exit.
      for (auto& ch : chains_of(scratch)) ch.clear();
      scratch.add_instructions(&isa);
      write_chains(f, scratch, false);
    }
    fclose(f);
    _exit(0);
  }
  close(fd[1]);
  out.clear();
  char buf[65536];
  ssize_t n;
  while ((n = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The ISA strings: every single extension and every pair on a few bases,
// some strings of known interest, and random sets of extensions.
std::vector<combo> combos() {
  const std::vector<std::string> letters = {"m", "a", "f", "d", "q", "c", "b", "v", "h"};
  std::vector<std::string> names;
#define ADD_NAME(suffix, id, name) \
  if (*name) names.push_back(name);
  ISA_MULTI_LETTER_EXTENSIONS(ADD_NAME)
#undef ADD_NAME
  for (const char* n :
       {"zce", "zk", "zkn", "zks", "zvkn", "zvknc", "zvkng", "zvks", "zvksc", "zvksg", "zve32x",
        "zve32f", "zve64x", "zve64f", "zve64d", "zvl256b", "zicsr", "zifencei"})
    names.push_back(n);

  // An ISA string from a base letter, single letters and names.
  auto make = [&](int xlen, const std::string& base, std::set<std::string> tokens) {
    std::string s = "rv" + std::to_string(xlen) + base;
    for (const auto& l : letters)
      if (tokens.count(l)) s += l;
    for (const auto& n : names)
      if (tokens.count(n)) s += "_" + n;
    return s;
  };

  std::vector<combo> out;
  std::vector<std::string> tokens = letters;
  tokens.insert(tokens.end(), names.begin(), names.end());
  const std::vector<std::pair<std::string, std::set<std::string>>> bases = {
      {"i", {}}, {"i", {"m", "a", "f", "d", "c"}}};
  for (int xlen : {32, 64}) {
    for (const char* priv : {"M", "MSU"}) {
      for (const char* base : {"i", "e", "g"}) out.push_back({make(xlen, base, {}), priv, false});
      for (const auto& [base, context] : bases) {
        for (size_t i = 0; i < tokens.size(); i++) {
          for (size_t j = i; j < tokens.size(); j++) {
            auto t = context;
            t.insert(tokens[i]);
            t.insert(tokens[j]);
            out.push_back({make(xlen, base, t), priv, false});
          }
        }
      }
    }
  }

  for (const char* isa :
       {"rv32ic_zilsd_zclsd",
        "rv32imac_zilsd_zclsd_zcb_zbb_zba",
        "rv32ifc_zilsd",
        "rv32imafc_zcmp_zcmt",
        "rv64imac_zcmp_zcmt_zcb",
        "rv32i_zca_zcmp",
        "rv64i_zimop_zicfiss",
        "rv64ic_zimop_zcmop_zicfiss",
        "rv32ic_zimop_zcmop_zicfiss",
        "rv64imafd_zfa_zfh",
        "rv32imafd_zfa_zfh",
        "rv64if_zfa",
        "rv64if_zfa_zvfh",
        "rv64ifv_zvfh_zfa",
        "rv64i_zfinx_zfa",
        "rv64i_zdinx_zhinx",
        "rv32i_zdinx_zhinxmin",
        "rv64i_zhinxmin",
        "rv64ifd_zfhmin",
        "rv64ifdq_zfhmin",
        "rv64ifdq_zfh_zfa",
        "rv64i_zbb_zbkb",
        "rv32i_zbb_zbkb",
        "rv64i_zbc_zbkc",
        "rv64ic_zcb_zbb_zba_zmmul",
        "rv32ic_zcb_zbb_zmmul",
        "rv64i_zve32x",
        "rv64if_zve32f",
        "rv64ifd_zve64d",
        "rv64iv_zvfbfmin_zvfbfwma",
        "rv64imafdqcvh_zfh_zfa_zba_zbb_zbc_zbs_zcb_zicbom_zicboz_zicond_zk_zks_svinval_zcmop_"
        "zimop_zawrs_zicfiss_zicfilp_zvknc_zvkg_zvfbfmin_zvfbfwma_zfbfmin",
        "rv32imafdqcvh_zfh_zfa_zba_zbb_zbc_zbs_zcb_zicbom_zicboz_zicond_zk_zks_svinval_zcmop_"
        "zimop_zawrs_zicfiss_zicfilp_zvknc_zvkg_zvfbfmin_zvfbfwma_zfbfmin",
        "rv64gqcvh_zfh_zfa_zfbfmin_zba_zbb_zbc_zbs_zbkb_zbkc_zbkx_zknd_zkne_zknh_zksed_zksh_zcb_"
        "zcmop_zimop_zicbom_zicboz_zicond_zawrs_zacas_zabha_zalasr_zicfiss_zicfilp_svinval_zvfh_"
        "zvfbfmin_zvfbfwma_zvbb_zvbc_zvkg_zvkned_zvknhb_zvksed_zvksh"})
    for (const char* priv : {"M", "MU", "MSU"}) out.push_back({isa, priv, false});

  // Random sets of two to eight extensions over the two bases.
  std::mt19937 rng(46);
  for (int k = 0; k < 6000; k++) {
    const int xlen = rng() % 2 ? 64 : 32;
    std::set<std::string> t;
    const int count = 2 + static_cast<int>(rng() % 7);
    for (int i = 0; i < count; i++) t.insert(tokens[rng() % tokens.size()]);
    const char* priv = rng() % 2 ? "MSU" : "M";
    out.push_back({make(xlen, "i", t), priv, false});
  }

  // Whole disassemblers: the hart's pass, the wide pass, the name-only table.
  for (const char* isa : {"rv32i", "rv64i", "rv32gc", "rv64gcv_zicfiss_zimop_zcmop",
                          "rv64imac_zcmp_zcmt", "rv32imac_zacas_zabha_zalasr"})
    for (const char* priv : {"M", "MSU"}) out.push_back({isa, priv, true});
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // An optional argument N writes only every N-th combination, for a
  // quick look.
  const size_t step = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
  isa_parser_t base("rv64i", "M");
  disassembler_t scratch(&base);

  std::map<std::string, size_t> ids;  // description text -> id, numbered at the end
  struct result {
    char kind;
    std::string isa, priv;
    std::vector<std::pair<int, std::vector<const std::string*>>> chains;
  };
  std::vector<result> results;
  std::string text;
  const std::vector<combo> all = combos();
  for (size_t k = 0; k < all.size(); k += step) {
    const combo& c = all[k];
    if (k % 1000 < step) fprintf(stderr, "%zu of %zu\n", k, all.size());
    result r{'X', c.isa, c.priv, {}};
    if (run_combo(scratch, c, text)) {
      r.kind = c.whole ? 'F' : 'P';
      size_t p = 0;
      while (p < text.size()) {
        size_t e = text.find('\n', p);
        int chain = atoi(text.substr(p, e - p).c_str());
        p = e + 1;
        std::vector<const std::string*> list;
        while (text[p] != '\n') {
          e = text.find('\n', p);
          list.push_back(&ids.emplace(text.substr(p, e - p), 0).first->first);
          p = e + 1;
        }
        p++;
        r.chains.emplace_back(chain, std::move(list));
      }
    }
    results.push_back(std::move(r));
  }

  size_t next = 0;
  for (auto& [t, id] : ids) {
    id = next++;
    printf("D %zu %s\n", id, t.c_str());
  }
  for (const auto& r : results) {
    printf("%c %s %s\n", r.kind, r.isa.c_str(), r.priv.c_str());
    for (const auto& [chain, list] : r.chains) {
      printf("  %d:", chain);
      for (const std::string* t : list) printf(" %zu", ids.at(*t));
      printf("\n");
    }
  }
  return 0;
}
