// Bit patterns of the decode tables, turned into mask and key constants while
// the interpreter is compiled.
//
// A pattern is a string of '0', '1' and '?' (a free bit), most significant
// bit first; blanks are ignored and the last character is bit 0.
#pragma once

#include <cstdint>

namespace decode_pattern {

// Called only while a pattern is evaluated at compile time; being
// non-constexpr, reaching it makes the build fail at the offending pattern.
void invalid_character_in_pattern_string(char c);

struct Pattern {
  uint64_t mask = 0;
  uint64_t key = 0;
};

consteval Pattern parse(const char *str) {
  Pattern p;
  int len = 0;
  for (const char *c = str; *c; c++) {
    len++;
    if (len > 64) invalid_character_in_pattern_string(*c);
    switch (*c) {
      case ' ': break;
      case '0':
        p.mask = (p.mask << 1) | 1;
        p.key <<= 1;
        break;
      case '1':
        p.mask = (p.mask << 1) | 1;
        p.key = (p.key << 1) | 1;
        break;
      case '?':
        p.mask <<= 1;
        p.key <<= 1;
        break;
      default: invalid_character_in_pattern_string(*c);
    }
  }
  return p;
}

}  // namespace decode_pattern

// True when the instruction word matches the pattern.
#define PAT_MATCH(word, str) \
  ([](uint64_t w_) { \
    constexpr decode_pattern::Pattern p_ = decode_pattern::parse(str); \
    return (w_ & p_.mask) == p_.key; \
  }(word))
