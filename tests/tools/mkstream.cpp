// mkstream: turns a text script of records and check requests into a
// stream file of 16 KiB packets, as the board would send it.
//
//   mkstream SCRIPT OUTPUT        ("-" for standard input / output)
//
// Script lines (a '#' starts a comment):
//   KIND [core=N] [slot=N] FIELD=VALUE ...   one item; KIND is one of
//       commit commitdata trap intregs fpregs event critical csr debug
//       trigger fcsr hcsr nonreg mhpm lrsc; FIELD names follow the record
//       (x0..x31, f0..f31, b0..b32 for the indexed parts)
//   cycle            the record is complete
//   check N          check N records now
//   packet           close the current packet
//   seq N            the next packet carries sequence number N
//   repeat N ... end the lines in between, N times
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "stream_encoder.h"

namespace {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

uint64_t parse_number(const std::string& text) {
  if (text.empty()) throw ScriptError("empty number");
  // A leading '-' gives the 64-bit two's complement (code=-1).
  const bool negative = text[0] == '-';
  const char* digits = text.c_str() + (negative ? 1 : 0);
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(digits, &end, 0);
  if (errno != 0 || end == digits || *end != '\0' || *digits == '-' || *digits == '+')
    throw ScriptError("not a number: '" + text + "'");
  return negative ? ~v + 1 : v;
}

uint8_t parse_byte(const std::string& text) {
  uint64_t v = parse_number(text);
  if (v > 255) throw ScriptError("does not fit a byte: '" + text + "'");
  return static_cast<uint8_t>(v);
}

struct Line {
  int number;
  std::vector<std::string> words;
};

void run(const std::vector<Line>& lines, size_t& i, size_t end, boardstream::StreamEncoder& enc);

void run_line(const Line& line, boardstream::StreamEncoder& enc) {
  const std::vector<std::string>& w = line.words;
  const std::string& cmd = w[0];
  if (cmd == "cycle") {
    enc.cycle_end();
  } else if (cmd == "check") {
    if (w.size() != 2) throw ScriptError("usage: check N");
    enc.check(parse_byte(w[1]));
  } else if (cmd == "packet") {
    enc.end_packet();
  } else if (cmd == "seq") {
    if (w.size() != 2) throw ScriptError("usage: seq N");
    enc.set_next_sequence(parse_byte(w[1]));
  } else if (const boardstream::KindInfo* k = boardstream::find_kind(cmd)) {
    boardstream::Item item(k->kind);
    for (size_t j = 1; j < w.size(); j++) {
      const size_t eq = w[j].find('=');
      if (eq == std::string::npos) throw ScriptError("expected FIELD=VALUE: '" + w[j] + "'");
      const std::string name = w[j].substr(0, eq);
      const std::string value = w[j].substr(eq + 1);
      if (name == "core")
        item.core = parse_byte(value);
      else if (name == "slot" && k->per_slot)
        item.slot = parse_byte(value);
      else
        try {
          item.set(name, parse_number(value));
        } catch (const std::invalid_argument& e) {
          throw ScriptError(e.what());
        }
    }
    enc.add(item);
  } else {
    throw ScriptError("unknown command '" + cmd + "'");
  }
}

// Runs lines [i, end); a "repeat" block runs its body the given number of
// times.
void run(const std::vector<Line>& lines, size_t& i, size_t end, boardstream::StreamEncoder& enc) {
  while (i < end) {
    const Line& line = lines[i];
    try {
      if (line.words[0] == "end") throw ScriptError("'end' without 'repeat'");
      if (line.words[0] != "repeat") {
        run_line(line, enc);
        i++;
        continue;
      }
      if (line.words.size() != 2) throw ScriptError("usage: repeat N");
      const uint64_t times = parse_number(line.words[1]);
      // Find the matching end.
      size_t depth = 1, j = i + 1;
      for (; j < end; j++) {
        if (lines[j].words[0] == "repeat") depth++;
        if (lines[j].words[0] == "end" && --depth == 0) break;
      }
      if (j >= end) throw ScriptError("'repeat' without 'end'");
      for (uint64_t t = 0; t < times; t++) {
        size_t k = i + 1;
        run(lines, k, j, enc);
      }
      i = j + 1;
    } catch (const ScriptError& e) {
      throw ScriptError("line " + std::to_string(line.number) + ": " + e.what());
    }
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s SCRIPT OUTPUT   (\"-\" for standard input / output)\n", argv[0]);
    return 2;
  }
  std::ifstream file;
  std::istream* in = &std::cin;
  if (strcmp(argv[1], "-") != 0) {
    file.open(argv[1]);
    if (!file) {
      fprintf(stderr, "mkstream: cannot open %s: %s\n", argv[1], strerror(errno));
      return 2;
    }
    in = &file;
  }
  std::vector<Line> lines;
  std::string text;
  for (int n = 1; std::getline(*in, text); n++) {
    const size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    std::istringstream ws(text);
    Line line{n, {}};
    for (std::string word; ws >> word;) line.words.push_back(word);
    if (!line.words.empty()) lines.push_back(line);
  }
  boardstream::StreamEncoder enc;
  try {
    size_t i = 0;
    run(lines, i, lines.size(), enc);
  } catch (const ScriptError& e) {
    fprintf(stderr, "mkstream: %s: %s\n", argv[1], e.what());
    return 2;
  }
  FILE* out = strcmp(argv[2], "-") == 0 ? stdout : fopen(argv[2], "wb");
  if (out == nullptr) {
    fprintf(stderr, "mkstream: cannot create %s: %s\n", argv[2], strerror(errno));
    return 2;
  }
  for (const boardstream::Packet& p : enc.take_packets()) {
    if (fwrite(p.data(), 1, p.size(), out) != p.size()) {
      fprintf(stderr, "mkstream: write to %s failed: %s\n", argv[2], strerror(errno));
      return 2;
    }
  }
  if (out != stdout ? fclose(out) != 0 : fflush(out) != 0) {
    fprintf(stderr, "mkstream: write to %s failed: %s\n", argv[2], strerror(errno));
    return 2;
  }
  return 0;
}
