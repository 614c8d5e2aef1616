// Expression evaluator of the monitor: a regular-expression tokeniser and a
// recursive evaluator over registers, numbers and guest memory.
#include <regex.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu/cpu.h"
#include "isa.h"
#include "memory/vaddr.h"
#include "monitor/monitor.h"

// Read of the evaluator with the translation decision of the current state.
word_t vaddr_read_safe(vaddr_t addr, int len);

namespace {

// Pairs a POSIX extended regular expression with the token type that a match of it produces.
struct Rule {
  const char *regex;
  int token_type;
};

// Tried in order at each position; the first that matches there wins.
const Rule kRules[] = {
    {" +", TK_NOTYPE},
    {"\\+", '+'},
    {"==", TK_EQ},
    {"0x[0-9a-fA-F]{1,16}", TK_NUM},
    {"[0-9]{1,10}", TK_NUM},
    {"\\$v[0-9]{1,2}_[0-9]{1,10}", TK_REG},
    {"\\$[a-z0-9]{1,31}", TK_REG},
    {"\\+", '+'},
    {"-", '-'},
    {"\\*", '*'},
    {"/", '/'},
    {"%", '%'},
    {"==", TK_EQ},
    {"!=", TK_NEQ},
    {"&&", TK_AND},
    {"\\|\\|", TK_OR},
    {"!", '!'},
    {"\\(", '('},
    {"\\)", ')'},
};
// Size of both kRules and re; re[i] is the compiled form of kRules[i].
constexpr int kNrRules = (int)ARRLEN(kRules);

// Compiled once by init_regex; re_ready makes later calls return at once.
regex_t re[kNrRules];
bool re_ready = false;

// Shared by make_token and eval: each expr call overwrites them, and eval's indices are valid only
// after make_token has succeeded.
Token tokens[EXPR_MAX_TOKENS];
int nr_token = 0;

// Tokens after which '-' or '*' is binary; ')' counts because it closes an operand.
bool is_operand(int type) { return type == TK_NUM || type == TK_REG || type == ')'; }
bool is_unary(int type) { return type == '!' || type == TK_NEG || type == TK_REF; }

// Hex is tried before decimal, so "0x10" is one number rather than "0" followed by no match.
// "$v1_2" must come before the general register rule, which would stop at "_". With "1 - -2", the
// second '-' follows an operator and becomes TK_NEG, while the first stays binary.
bool make_token(const char *e) {
  int position = 0;
  nr_token = 0;
  while (e[position] != '\0') {
    int i;
    regmatch_t pmatch;
    for (i = 0; i < kNrRules; i++)
      if (regexec(&re[i], e + position, 1, &pmatch, 0) == 0 && pmatch.rm_so == 0 &&
          pmatch.rm_eo > 0)
        break;
    if (i == kNrRules) {
      printf("no match at position %d\n%s\n%*.s^\n", position, e, position, "");
      return false;
    }
    const char *start = e + position;
    int len = pmatch.rm_eo;
    position += len;
    int type = kRules[i].token_type;
    if (type == TK_NOTYPE) continue;
    if (nr_token >= EXPR_MAX_TOKENS) {
      printf("expression has more than %d tokens\n", EXPR_MAX_TOKENS);
      return false;
    }
    // Leaves room for the terminating NUL in the EXPR_TOKEN_TEXT bytes of t.str.
    if (len >= EXPR_TOKEN_TEXT) {
      printf("token too long at position %d: %.*s\n", position - len, len, start);
      return false;
    }
    Token &t = tokens[nr_token++];
    t.type = type;
    memcpy(t.str, start, len);
    t.str[len] = '\0';
  }
  // '-' and '*' are unary at the start and after an operator or '('.
  for (int i = 0; i < nr_token; i++) {
    int prev = i > 0 ? tokens[i - 1].type : 0;
    if (i == 0 || !is_operand(prev)) {
      if (tokens[i].type == '-')
        tokens[i].type = TK_NEG;
      else if (tokens[i].type == '*')
        tokens[i].type = TK_REF;
    }
  }
  return true;
}

// True when tokens s and e are a '(' and the ')' that closes it.
bool enclosed(int s, int e) {
  // The depth returns to 0 where the '(' at s is closed. For "(1)+(2)" that is index 2, not e, so
  // the result is false and the whole range is not stripped as one group.
  if (tokens[s].type != '(' || tokens[e].type != ')') return false;
  int depth = 0;
  for (int i = s; i <= e; i++) {
    if (tokens[i].type == '(')
      depth++;
    else if (tokens[i].type == ')')
      depth--;
    if (depth == 0) return i == e;
  }
  return false;
}

// 4 bytes of guest memory, with a fault of the read reported as a failure
// rather than taken as a guest trap.
bool read_guest_word(vaddr_t addr, word_t *out) {
  // context_idx and trapInfo are saved and restored around the read, so a failed read leaves the
  // guest's trap state as it was; a nonzero cause from run_in_context is reported as failure.
  int saved_idx = context_idx;
  trap_info_t saved_trap = cpu.trapInfo;
  if (context_idx < 0) context_idx = 0;
  word_t v = 0;
  int cause = run_in_context([&] { v = vaddr_read_safe(addr, 4); });
  context_idx = saved_idx;
  cpu.trapInfo = saved_trap;
  if (cause != 0) {
    printf("cannot read guest memory at 0x%016lx\n", (unsigned long)addr);
    return false;
  }
  *out = v & 0xFFFFFFFFULL;
  return true;
}

word_t fail(bool *success) {
  *success = false;
  return 0;
}

word_t single_token(const Token &t, bool *success) {
  if (t.type == TK_NUM) {
    char *end = nullptr;
    errno = 0;
    // Base 0 takes "0x" as hex, but also takes a leading 0 as octal: "010" yields 8, and "09"
    // stops at '9', so it is rejected as a bad number.
    word_t v = strtoull(t.str, &end, 0);
    if (errno != 0 || end == t.str || *end != '\0') {
      printf("bad number %s\n", t.str);
      return fail(success);
    }
    return v;
  }
  if (t.type == TK_REG) {
    bool ok = false;
    // Skips the '$' that both register rules require.
    word_t v = isa_reg_str2val(t.str + 1, &ok);
    if (!ok) {
      printf("unknown register %s\n", t.str);
      return fail(success);
    }
    return v;
  }
  printf("operand expected, found %s\n", t.str);
  return fail(success);
}

}  // namespace

// A smaller number binds tighter; -1 marks tokens that are not operators (operands and
// parentheses), which the dominant-operator scan skips.
int op_prec(int type) {
  switch (type) {
    case '!':
    case TK_REF:
    case TK_NEG: return 0;
    case '*':
    case '/':
    case '%': return 1;
    case '+':
    case '-': return 2;
    case TK_EQ:
    case TK_NEQ: return 4;
    case TK_AND: return 8;
    case TK_OR: return 9;
  }
  return -1;
}

// Runs on every expr call but compiles only once; a pattern that fails to compile stops the
// process.
void init_regex() {
  if (re_ready) return;
  char error_msg[128];
  for (int i = 0; i < kNrRules; i++) {
    int ret = regcomp(&re[i], kRules[i].regex, REG_EXTENDED);
    if (ret != 0) {
      regerror(ret, &re[i], error_msg, sizeof error_msg);
      panic("regex compilation failed: %s\n%s", error_msg, kRules[i].regex);
    }
  }
  re_ready = true;
}

// A failure anywhere makes all pending calls return 0 through the *success check, so the first
// error decides the result.
word_t eval(int s, int e, bool *success) {
  if (!*success) return 0;
  if (s > e || s < 0 || e >= nr_token) return fail(success);
  if (s == e) return single_token(tokens[s], success);
  if (enclosed(s, e)) return eval(s + 1, e - 1, success);

  // Dominant operator outside parentheses: a later one takes over when it
  // binds looser, or as loosely and is binary (left associativity).
  int op = -1, depth = 0;
  for (int i = s; i <= e; i++) {
    int t = tokens[i].type;
    if (t == '(') {
      depth++;
      continue;
    }
    if (t == ')') {
      if (--depth < 0) return fail(success);
      continue;
    }
    if (depth > 0 || op_prec(t) < 0) continue;
    if (op < 0) {
      op = i;
      continue;
    }
    int p = op_prec(t), q = op_prec(tokens[op].type);
    // For "1-2-3", the second '-' replaces the first, so the split gives (1-2)-3 = -4. For "!!0",
    // the later '!' does not take over, so the first '!' stays dominant and the operators nest
    // from the right. For "-1*2", '*' binds looser than TK_NEG, so the result is (-1)*2.
    if (p > q || (p == q && !is_unary(t))) op = i;
  }
  if (depth != 0 || op < 0) return fail(success);

  int type = tokens[op].type;
  if (is_unary(type)) {
    if (op != s) return fail(success);  // e.g. "(1) !0"
    word_t v = eval(op + 1, e, success);
    if (!*success) return 0;
    switch (type) {
      case '!': return v == 0;
      case TK_NEG: return (word_t)0 - v;
      default: {
        word_t w = 0;
        // TK_REF reads 4 bytes of guest memory at the operand's value.
        if (!read_guest_word(v, &w)) return fail(success);
        return w;
      }
    }
  }
  // If the left side fails, the right call returns 0 at once because *success is already false.
  word_t l = eval(s, op - 1, success);
  word_t r = eval(op + 1, e, success);
  if (!*success) return 0;
  switch (type) {
    case '+': return l + r;
    case '-': return l - r;
    case '*': return l * r;
    case '/':
    case '%':
      // A zero divisor fails both '/' and '%' instead of dividing.
      if (r == 0) {
        printf("division by zero\n");
        return fail(success);
      }
      return type == '/' ? l / r : l % r;
    case TK_EQ: return l == r;
    case TK_NEQ: return l != r;
    case TK_AND: return l && r;
    case TK_OR: return l || r;
  }
  return fail(success);
}

// *success starts false, so a null string or a tokenising error reports failure. An empty or
// all-space string leaves nr_token at 0, and eval(0, -1) then fails.
word_t expr(const char *e, bool *success) {
  init_regex();
  *success = false;
  if (e == nullptr || !make_token(e)) return 0;
  *success = true;
  return eval(0, nr_token - 1, success);
}
