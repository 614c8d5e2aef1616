// Decodes every instruction of the case table (assembled at build time) and
// checks the handler, the operands and the trace text against the table.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decode_support.h"
#include "isa-def.h"

namespace {

// Keeps empty fields; std::getline drops a trailing empty field, so it is added back: "a|" gives
// {"a", ""}, and an empty string gives no fields.
std::vector<std::string> split(const std::string &s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep)) out.push_back(cur);
  if (!s.empty() && s.back() == sep) out.push_back("");
  return out;
}

// Strips spaces only; an empty or all-space string gives "".
std::string trim(const std::string &s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// "pc+16", "pc-8", "0x300", "-5" -> value
uint64_t eval(const std::string &expr) {
  // Index 2 is the sign and the rest is parsed with base 0, so "pc+16" and "pc+0x10" both give kPc
  // + 16.
  if (expr.rfind("pc", 0) == 0) {
    if (expr.size() == 2) return fake::kPc;
    int64_t off = std::stoll(expr.substr(3), nullptr, 0);
    return expr[2] == '+' ? fake::kPc + off : fake::kPc - off;
  }
  // "-5" becomes the two's complement 0xfffffffffffffffb.
  return (uint64_t)std::stoll(expr, nullptr, 0);
}

// Replaces {expr} by the hex digits of its value.
std::string expand(std::string text) {
  // Each pass replaces the first brace pair, and hex digits contain no braces, so the loop ends;
  // with kPc 0x80001000, "a0,{pc+8}" becomes "a0,80001008", without a 0x prefix.
  for (size_t open; (open = text.find('{')) != std::string::npos;) {
    size_t close = text.find('}', open);
    char buf[32];
    snprintf(buf, sizeof buf, "%lx", (unsigned long)eval(text.substr(open + 1, close - open - 1)));
    text.replace(open, close - open + 1, buf);
  }
  return text;
}

// Handler list boundaries (nullary, unary, binary, ternary, ternary with
// CSR order), fixed by the handler numbering.
std::string expected_trace(int id, const std::string &name, const std::string &ops) {
  char buf[256];
  // Ids up to 18 print the name padded to eight columns plus two spaces ("inv" gives "inv" and
  // seven spaces); later ids add three spaces and the operand text.
  if (id <= 18) snprintf(buf, sizeof buf, "%-8s  ", name.c_str());
  else snprintf(buf, sizeof buf, "%-8s   %s", name.c_str(), ops.c_str());
  return buf;
}

int find_handler(const std::string &name) {
  for (int i = 0; i < EXEC_ID_COUNT; i++) {
    if (name == g_exec_name[i]) return i;
  }
  return -1;
}

void check_operand(const Decode &s, const Operand &op, const std::string &what,
                   const std::string &want) {
  SCOPED_TRACE(what + "=" + want);
  // The sink holds 0x5a5a before each decode, so reading 0 proves the decode cleared it.
  if (want == "zero") {
    EXPECT_EQ(op.preg, &zero_null);
    EXPECT_EQ(zero_null, 0u);  // cleared by the decode
  } else if (want[0] == 'x') {
    int n = std::stoi(want.substr(1));
    EXPECT_EQ(op.preg, &cpu.gpr[n]._64);
    EXPECT_EQ(op.reg, n);
  } else if (want[0] == 'f') {
    int n = std::stoi(want.substr(1));
    EXPECT_EQ(op.preg, &cpu.fpr[n]._64);
    EXPECT_EQ(op.reg, n);
  } else if (want[0] == '#') {
    EXPECT_EQ(op.imm, eval(want.substr(1)));
  } else {
    ADD_FAILURE() << "bad operand check";
  }
  (void)s;
}

void check(const Decode &s, const std::string &item) {
  size_t eq = item.find('=');
  std::string key = item.substr(0, eq), val = item.substr(eq + 1);
  if (key == "d") check_operand(s, s.dest, key, val);
  else if (key == "s1") check_operand(s, s.src1, key, val);
  else if (key == "s2") check_operand(s, s.src2, key, val);
  else if (key == "type") {
    // The letter's position in "NJBI" is the expected type value: type=B expects 2.
    const std::string types = "NJBI";
    EXPECT_EQ(s.type, types.find(val[0])) << item;
  } else if (key == "jnpc") EXPECT_EQ(s.jnpc, eval(val)) << item;
  else if (key == "width") EXPECT_EQ(s.v_width, std::stoi(val)) << item;
  else if (key == "vm") EXPECT_EQ(s.vm, (uint32_t)std::stoi(val)) << item;
  else if (key == "mode") {
    // src_vmode indexes this list: mode=VX expects 2.
    const char *modes[] = {"VV", "VI", "VX", "VF", "V"};
    EXPECT_STREQ(modes[s.src_vmode], val.c_str()) << item;
  } else ADD_FAILURE() << "unknown check " << item;
}

// Starts from HartState's defaults; an unknown token fails the test, but the remaining tokens
// still apply.
fake::HartState parse_state(const std::string &text) {
  fake::HartState st;
  std::istringstream in(text);
  for (std::string item; in >> item;) {
    if (item == "fs=off") st.fs_on = false;
    else if (item == "vs=off") st.vs_on = false;
    else if (item == "vs=on") st.vs_on = true;
    else if (item == "mmu=tr") st.translate = true;
    else if (item == "v=1") st.virt = true;
    else if (item == "vsfs=off") st.vsfs_on = false;
    else if (item == "vsvs=off") st.vsvs_on = false;
    else if (item.rfind("vsew=", 0) == 0) st.vsew = std::stoi(item.substr(5));
    else ADD_FAILURE() << "unknown state " << item;
  }
  return st;
}

TEST(DecodeCases, AssembledEncodings) {
  std::ifstream in(DECODE_CASES_FILE);
  ASSERT_TRUE(in.good()) << DECODE_CASES_FILE;
  // Every case decodes at kPc, and four bytes hold a 16- or 32-bit word.
  fake::map(fake::kPc, 4);
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    // word | length | source line | assembly | handler | trace | checks | state
    std::vector<std::string> f = split(line, '|');
    // Short lines get empty trailing fields, so indexes 0 to 7 are always valid.
    f.resize(8);
    SCOPED_TRACE("decode_cases.txt:" + f[2] + ": " + f[3]);
    uint32_t word = std::stoul(f[0], nullptr, 16);
    int len = std::stoi(f[1]);
    std::string handler = trim(f[4]), trace = trim(f[5]);

    fake::set_state(parse_state(f[7]));
    Decode s{};
    // A marker in the trace buffer shows whether decode wrote any text.
    const char *sentinel = "<previous>";
    strcpy(log_asmbuf, sentinel);
    zero_null = 0x5a5a;
    // "!II" rows expect decode itself to raise cause 2 (illegal instruction) without touching the
    // trace text; no other checks run for them.
    if (handler == "!II") {
      try {
        fake::decode_at(&s, fake::kPc, word, len);
        ADD_FAILURE() << "decoded without an exception";
      } catch (const GuestTrap &t) {
        EXPECT_EQ(t.cause, 2);
      }
      EXPECT_STREQ(log_asmbuf, sentinel);
      cases++;
      continue;
    }
    int id = fake::decode_at(&s, fake::kPc, word, len);
    int want = find_handler(handler);
    ASSERT_GE(want, 0) << "no handler named " << handler;
    EXPECT_EQ(g_exec_name[id], handler);
    EXPECT_EQ(id, want);
    EXPECT_EQ(s.snpc, fake::kPc + len);
    EXPECT_EQ(s.isa.instr.val, word);
    // "~" means no text may be written, an empty field skips the check, and "-" means a handler
    // without operand text.
    if (trace == "~") {
      EXPECT_STREQ(log_asmbuf, sentinel);
    } else if (!trace.empty()) {
      EXPECT_EQ(std::string(log_asmbuf), expected_trace(id, handler, expand(trace == "-" ? "" : trace)));
    }
    std::istringstream checks(f[6]);
    for (std::string item; checks >> item;) check(s, item);
    cases++;
  }
  EXPECT_GT(cases, 0);
}

}  // namespace
