// The interactive console of the simulator top: the command loop with its
// line editor and history, and the commands that inspect harts, memory and
// the timer and that run the simulation, plainly or until a condition holds.
//
// Command lines come from the command file while it has lines, then from the
// terminal on descriptor 2, read byte by byte through the console's own line
// editor.  Answers go to the console output stream.
#include "riscv/interactive.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "disasm/disasm.h"
#include "riscv/mmu.h"
#include "riscv/platform.h"
#include "riscv/processor.h"
#include "riscv/sim.h"
#include "softfloat.h"

// Lines typed at the terminal, oldest first, each stored with the prompt in front; an empty line
// or a repeat of the newest entry is not added.
std::vector<std::string> history_commands;

namespace {

// The editor keeps this text as the head of its line buffer, so cursor positions and history
// entries count from the end of it.
const char PROMPT[] = "(kestin) ";

// ---- terminal settings ----------------------------------------------------------
// The line editor switches descriptor 2 to non-canonical mode without echo.
// The settings it found are kept here and put back when the console session
// ends and when the process exits (quit, or any exit while a session runs).
struct saved_terminal_t {
  // True only while settings holds values not yet written back; restore_terminal clears it, so a
  // second restore does nothing.
  bool saved = false;
  termios settings{};
};
saved_terminal_t saved_terminal;

// Reached both from session_end_t and through atexit; the saved flag makes whichever call comes
// second a no-op.
void restore_terminal() {
  if (!saved_terminal.saved) return;
  tcsetattr(2, TCSANOW, &saved_terminal.settings);
  saved_terminal.saved = false;
}

// Puts descriptor 2 into non-canonical mode without echo, first keeping the
// settings found; answers whether the editor echoes (the terminal took it).
bool enter_raw_mode() {
  // atexit is registered at most once per process, though raw mode may be entered and left many
  // times.
  static bool exit_hook = false;
  termios t;
  // When descriptor 2 is not a terminal, tcgetattr fails and nothing is kept or changed.
  if (tcgetattr(2, &t) == 0) {
    // Only the first call since the last restore keeps the settings, so later calls, which find
    // the terminal already raw, do not overwrite the original ones.
    if (!saved_terminal.saved) {
      saved_terminal.settings = t;
      saved_terminal.saved = true;
      if (!exit_hook) {
        atexit(restore_terminal);
        exit_hook = true;
      }
    }
    // Clearing ICANON makes read return each byte as it arrives; clearing ECHO leaves all drawing
    // to the editor.
    t.c_lflag &= ~(ICANON | ECHO);
    tcsetattr(2, TCSANOW, &t);
  }
  // The mode is read back rather than assumed, so a failed tcsetattr or a non-terminal gives false
  // and the editor draws nothing.
  termios now;
  return tcgetattr(2, &now) == 0 && !(now.c_lflag & ICANON);
}

// Leaving the console by any way puts the terminal back and clears the stop
// request.
struct session_end_t {
  // Runs however sim_t::interactive leaves its reading loop: break, return or exception.
  ~session_end_t() {
    restore_terminal();
    // Clearing it here means a Ctrl-C seen during the session does not stop the run that follows.
    ctrlc_pressed = false;
  }
};

// ---- the line editor ----------------------------------------------------------------
void term_write(const char* bytes, size_t len) {
  // Retries after EINTR and goes on after short writes; any other error or a zero-byte write drops
  // the rest without a report.
  while (len > 0) {
    ssize_t n = write(2, bytes, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    len -= size_t(n);
  }
}

void term_write(const std::string& s) { term_write(s.data(), s.size()); }

// Erases the displayed line: a carriage return, a blank per character, a
// carriage return.
void clear_str(bool echo, const std::string& line) {
  // A 12-character line gives \r, 12 blanks, \r, leaving the cursor at column 0 for the redraw.
  if (!echo) return;
  term_write("\r" + std::string(line.size(), ' ') + "\r");
}

// Writes the cursor key ESC [ key.
void send_key(bool echo, char key) {
  if (!echo) return;
  // Only 'C' (cursor right) and 'D' (cursor left) are passed here.
  const char seq[3] = {0x1b, '[', key};
  term_write(seq, 3);
}

// Writes the whole buffer, prompt included, from column 0 after clear_str's carriage return.
void redraw(bool echo, const std::string& line) {
  if (echo) term_write(line);
}

// Each key is its bytes packed big-endian into one number, the way read_terminal_line builds code:
// ESC [ A is 0x1b5b41.
enum : uint32_t {
  KEY_ESC = 0x1b,
  // The escape, CSI and CSI-digit values are unfinished sequences; a code equal to one of them
  // waits for more bytes.
  KEY_CSI = 0x1b5b,
  KEY_CSI_1 = 0x1b5b31,
  KEY_CSI_3 = 0x1b5b33,
  KEY_CSI_4 = 0x1b5b34,
  KEY_LF = 10,
  KEY_BS = 8,
  KEY_DEL = 127,
  // The four-byte ESC [ 3 ~ is handled like backspace: it deletes left of the cursor, not under
  // it.
  KEY_DELETE = 0x1b5b337e,
  KEY_UP = 0x1b5b41,
  KEY_DOWN = 0x1b5b42,
  KEY_RIGHT = 0x1b5b43,
  KEY_LEFT = 0x1b5b44,
  KEY_HOME = 0x1b5b48,
  KEY_HOME_1 = 0x1b5b317e,
  KEY_END = 0x1b5b46,
  KEY_END_4 = 0x1b5b347e,
};

// One line from the terminal; the text after the prompt.
std::string read_terminal_line() {
  // With echo false, bytes are still collected, but nothing apart from the prompt is drawn.
  const bool echo = enter_raw_mode();
  // stderr also goes to descriptor 2; flushing keeps the prompt ahead of bytes that term_write
  // sends straight to the descriptor.
  fputs(PROMPT, stderr);
  fflush(stderr);

  // The cursor never moves left of start, and the returned text is s from start on.
  const size_t start = sizeof PROMPT - 1;
  std::string s = PROMPT;
  size_t cursor = start;
  // The packed bytes of an unfinished escape sequence; 0 outside one.
  uint32_t esc = 0;
  // How many entries back from the newest the shown line is; 0 means the fresh line.
  size_t hist = 0;
  auto& history = history_commands;

  for (;;) {
    char ch;
    // At end of input or on a read error, the text typed so far is returned without entering
    // history.
    if (read(2, &ch, 1) != 1) return s.substr(start);
    // The byte counts as signed: bytes from 0x80 give codes that match no key.
    const uint32_t code = (esc << 8) | uint32_t(int32_t(static_cast<signed char>(ch)));
    // Prefixes are stored and the loop reads on; ESC, [, A build 0x1b, then 0x1b5b, then 0x1b5b41,
    // which is KEY_UP.
    if (code == KEY_ESC || code == KEY_CSI || code == KEY_CSI_1 || code == KEY_CSI_3 ||
        code == KEY_CSI_4) {
      esc = code;
      continue;
    }
    // esc is cleared before the switch, so after any finished or unknown sequence the next byte
    // starts afresh.
    const bool in_sequence = esc != 0;
    esc = 0;
    switch (code) {
      case KEY_LF:
        if (echo) term_write("\n", 1);
        if (s.size() > start && (history.empty() || history.back() != s)) history.push_back(s);
        return s.substr(start);
      case KEY_BS:
      case KEY_DEL:
      case KEY_DELETE:
        // After the redraw the terminal cursor sits at the end of the line, so it is stepped back
        // once for each character from the deletion point on.
        if (cursor > start) {
          clear_str(echo, s);
          s.erase(cursor - 1, 1);
          redraw(echo, s);
          for (size_t i = cursor - 1; i < s.size(); i++) send_key(echo, 'D');
          cursor--;
        }
        break;
      case KEY_UP:
        if (!history.empty()) {
          clear_str(echo, s);
          // hist stops at history.size(), so repeated Up stays on the oldest entry; with 3 entries
          // Up shows index 2, then 1, then 0.
          hist = std::min(hist + 1, history.size());
          s = history[history.size() - hist];
          redraw(echo, s);
          cursor = s.size();
        }
        break;
      case KEY_DOWN:
        if (!history.empty()) {
          clear_str(echo, s);
          // Down steps toward the newest and at hist 0 gives back a bare prompt; text typed before
          // pressing Up is not restored.
          hist = std::max<size_t>(hist, 1) - 1;
          s = hist == 0 ? std::string(PROMPT) : history[history.size() - hist];
          redraw(echo, s);
          cursor = s.size();
        }
        break;
      case KEY_RIGHT:
        if (s.size() > start && cursor < s.size()) {
          send_key(echo, 'C');
          cursor++;
        }
        break;
      case KEY_LEFT:
        if (s.size() > start && cursor > start) {
          send_key(echo, 'D');
          cursor--;
        }
        break;
      case KEY_HOME:
      case KEY_HOME_1:
        // Home steps the terminal cursor left until it is just after the prompt.
        for (; cursor > start; cursor--) send_key(echo, 'D');
        break;
      case KEY_END:
      case KEY_END_4:
        for (; cursor < s.size(); cursor++) send_key(echo, 'C');
        break;
      default:
        if (in_sequence) break;  // an unknown sequence: the byte is dropped
        clear_str(echo, s);
        // The character is inserted at the cursor, the line is redrawn, and the terminal cursor is
        // stepped back to just after the new character.
        s.insert(cursor, 1, ch);
        redraw(echo, s);
        for (size_t i = cursor + 1; i < s.size(); i++) send_key(echo, 'D');
        cursor++;
        break;
    }
  }
}

// ---- argument helpers ---------------------------------------------------------------
// A hexadecimal word as strtol reads it, read again unsigned when it
// overflows the signed range; *consumed tells whether any character was read.
reg_t parse_hex(const std::string& word, bool* consumed = nullptr) {
  char* end = nullptr;
  // strtol clamps to LONG_MAX on overflow, so that value triggers a second, unsigned read;
  // "ffffffffffffffff" then gives all ones.
  reg_t value = reg_t(strtol(word.c_str(), &end, 16));
  if (value == reg_t(LONG_MAX)) value = strtoul(word.c_str(), &end, 16);
  // consumed is false when no digit was read, as for "xyz", because end is then left at the start
  // of the word.
  if (consumed) *consumed = end != word.c_str();
  return value;
}

reg_t zext(reg_t value, unsigned xlen) {
  // The shift is guarded because shifting a 64-bit value by 64 is undefined; xlen 32 masks with
  // 0xffffffff.
  return xlen >= 64 ? value : value & ((reg_t(1) << xlen) - 1);
}

// Returns -1 when no name matches; callers test for that.
int xpr_index(const std::string& word) {
  for (int i = 0; i < NXPR; i++)
    if (word == xpr_name[i]) return i;
  return -1;
}

int fpr_index(const std::string& word) {
  for (int i = 0; i < NFPR; i++)
    if (word == fpr_name[i]) return i;
  return -1;
}

// CSR numbers by name, from the one CSR list.
const std::map<std::string, int>& csr_numbers() {
  // Built on first call and reused; if the list named a CSR twice, std::map keeps the first
  // number.
  static const std::map<std::string, int> numbers = {
#define DEFINE_CSR(name, number) {#name, number},
#include "riscv/csr_list.h"
#undef DEFINE_CSR
  };
  return numbers;
}

// A register named by its number or name: the name, else the leading decimal
// number (0 when the word has none); below 32 and not negative.
int leading_register(const std::string& word, int by_name) {
  // A matched name wins; otherwise strtol reads only the leading digits, so "12abc" gives 12 and
  // "abc" gives 0.
  long r = by_name >= 0 ? by_name : strtol(word.c_str(), nullptr, 10);
  // The trap_interactive thrown here reaches the console loop as a bad-arguments message.
  if (r < 0 || r >= 32) throw trap_interactive();
  return int(r);
}

// The help screen: usage, then its description or the command it aliases.
struct help_row_t {
  const char* usage;
  const char* text;
  bool alias;
};

// For an alias, text holds the command it stands for and is printed after "Alias for".
const help_row_t HELP_ROWS[] = {
    {"reg <core> [reg]", "Display [reg] (all if omitted) in <core>", false},
    {"freg <core> <reg>", "Display float <reg> in <core> as hex", false},
    {"fregh <core> <reg>", "Display half precision <reg> in <core>", false},
    {"fregs <core> <reg>", "Display single precision <reg> in <core>", false},
    {"fregd <core> <reg>", "Display double precision <reg> in <core>", false},
    {"vreg <core> [reg]", "Display vector [reg] (all if omitted) in <core>", false},
    {"pc <core>", "Show current PC in <core>", false},
    {"insn <core>", "Show current instruction corresponding to PC in <core>", false},
    {"priv <core>", "Show current privilege level in <core>", false},
    {"mem [core] <hex addr>",
     "Show contents of virtual memory <hex addr> in [core] (physical memory <hex addr> if omitted)",
     false},
    {"str [core] <hex addr>",
     "Show NUL-terminated C string at virtual address <hex addr> in [core] (physical address <hex "
     "addr> if "
     "omitted)",
     false},
    {"dump", "Dump physical memory to binary files", false},
    {"mtime", "Show mtime", false},
    {"mtimecmp <core>", "Show mtimecmp for <core>", false},
    {"until reg <core> <reg> <val>", "Stop when <reg> in <core> hits <val>", false},
    {"untiln reg <core> <reg> <val>", "Run noisy and stop when <reg> in <core> hits <val>", false},
    {"until pc <core> <val>", "Stop when PC in <core> hits <val>", false},
    {"untiln pc <core> <val>", "Run noisy and stop when PC in <core> hits <val>", false},
    {"until insn <core> <val>", "Stop when instruction corresponding to PC in <core> hits <val>",
     false},
    {"untiln insn <core> <val>",
     "Run noisy and stop when instruction corresponding to PC in <core> hits <val>", false},
    {"until mem [core] <addr> <val>",
     "Stop when virtual memory <addr> in [core] (physical address <addr> if omitted) becomes <val>",
     false},
    {"untiln mem [core] <addr> <val>",
     "Run noisy and stop when virtual memory <addr> in [core] (physical address <addr> if omitted) "
     "becomes "
     "<val>",
     false},
    {"while reg <core> <reg> <val>", "Run while <reg> in <core> is <val>", false},
    {"while pc <core> <val>", "Run while PC in <core> is <val>", false},
    {"while mem [core] <addr> <val>",
     "Run while virtual memory <addr> in [core] (physical memory <addr> if omitted) is <val>",
     false},
    {"run [count]", "Resume noisy execution (until CTRL+C, or [count] insns)", false},
    {"r [count]", "run", true},
    {"rs [count]", "Resume silent execution (until CTRL+C, or [count] insns)", false},
    {"quit", "End the simulation", false},
    {"q", "quit", true},
    {"help", "This screen!", false},
    {"h", "help", true},
};

}  // namespace

// ---- the console session ---------------------------------------------------------------

void sim_t::interactive() {
  // A Ctrl-C between entries drops a pending until/while continuation instead of running it.
  if (ctrlc_pressed) {
    next_interactive_action.reset();
    ctrlc_pressed = false;
  }
  // A pending continuation runs in place of reading a line; it may store a new one, so a long
  // until run is split across console entries.
  if (next_interactive_action) {
    ctrlc_pressed = false;
    // Moved out and reset before the call, since the action may set next_interactive_action again.
    std::function<void()> action = std::move(*next_interactive_action);
    next_interactive_action.reset();
    action();
    return;
  }

  // Command words map to member handlers; until and while share one handler, which tells them
  // apart by cmd.
  const std::map<std::string, interactive_func> funcs = {
      {"run", &sim_t::interactive_run_noisy},
      {"r", &sim_t::interactive_run_noisy},
      {"rs", &sim_t::interactive_run_silent},
      {"vreg", &sim_t::interactive_vreg},
      {"reg", &sim_t::interactive_reg},
      {"freg", &sim_t::interactive_freg},
      {"fregh", &sim_t::interactive_fregh},
      {"fregs", &sim_t::interactive_fregs},
      {"fregd", &sim_t::interactive_fregd},
      {"pc", &sim_t::interactive_pc},
      {"insn", &sim_t::interactive_insn},
      {"priv", &sim_t::interactive_priv},
      {"mem", &sim_t::interactive_mem},
      {"str", &sim_t::interactive_str},
      {"mtime", &sim_t::interactive_mtime},
      {"mtimecmp", &sim_t::interactive_mtimecmp},
      {"until", &sim_t::interactive_until_silent},
      {"untiln", &sim_t::interactive_until_noisy},
      {"while", &sim_t::interactive_until_silent},
      {"dump", &sim_t::interactive_dumpmems},
      {"quit", &sim_t::interactive_quit},
      {"q", &sim_t::interactive_quit},
      {"help", &sim_t::interactive_help},
      {"h", &sim_t::interactive_help},
  };

  // Declared only on the reading path: the continuation path returns earlier, so it neither
  // restores the terminal nor clears ctrlc_pressed.
  session_end_t session_end;
  while (!done()) {
    const std::string line = read_command_line();
    std::istringstream words(line);
    std::string cmd;
    if (!(words >> cmd)) {
      // An empty line runs one instruction.
      set_procs_debug(true);
      // Steps once with debug output on, then leaves the loop and returns from interactive.
      step(1);
      break;
    }
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);

    // A fresh stream on sout_'s buffer per command, so a buffer switched by read_command_line
    // takes effect for that command.
    std::ostream out(sout_.rdbuf());
    try {
      auto it = funcs.find(cmd);
      if (it == funcs.end())
        out << "Unknown command " << cmd << std::endl;
      else
        (this->*(it->second))(cmd, args);
    } catch (trap_interactive&) {
      out << "Bad or missing arguments for command " << cmd << std::endl;
    } catch (trap_t& t) {
      // Other traps, such as a fault from a mem read, are reported and the loop goes on.
      out << "Received trap: " << t.name() << std::endl;
    }
    // A command that left a continuation ends the session, so the continuation runs at the next
    // console entry.
    if (next_interactive_action) break;
  }
}

std::string sim_t::read_command_line() {
  if (cmd_file) {
    // %40[^\n] reads at most 40 characters, so buf needs 41 with the terminator; a longer line is
    // split and its rest read as the next command.
    char buf[41];
    // The trailing \n directive skips all whitespace, so blank lines between commands are passed
    // over; but a first line that is blank fails the conversion and drops the file.
    if (!feof(cmd_file) && fscanf(cmd_file, "%40[^\n]\n", buf) == 1) {
      // Output of command-file lines goes to standard error.
      sout_.rdbuf(std::cerr.rdbuf());
      return buf;
    }
    // The caller owns the file: it is dropped, not closed.
    cmd_file = nullptr;
  }
  return read_terminal_line();
}

// exit runs the atexit hook, which restores the terminal even though session_end_t's destructor
// does not run.
void sim_t::interactive_quit(const std::string&, const std::vector<std::string>&) { exit(0); }

void sim_t::interactive_help(const std::string&, const std::vector<std::string>&) {
  std::ostringstream text;
  text << "Interactive commands:\n";
  for (const help_row_t& row : HELP_ROWS) {
    // Usage is padded to 32 columns so the descriptions line up.
    text << std::left << std::setw(32) << row.usage;
    if (row.alias)
      text << "  Alias for " << row.text << "\n";
    else
      text << "# " << row.text << "\n";
  }
  text << "Note: Hitting enter is the same as: run 1";
  std::ostream out(sout_.rdbuf());
  out << text.str() << std::endl;
}

// ---- registers and CSRs -----------------------------------------------------------------

processor_t* sim_t::get_core(const std::string& word) {
  char* end = nullptr;
  // Only a whole decimal number below the hart count is accepted; "", "1x" and "-1" all throw, the
  // last because strtoul makes it huge.
  const unsigned long i = strtoul(word.c_str(), &end, 10);
  if (word.empty() || *end != '\0' || i >= procs.size()) throw trap_interactive();
  return procs[i];
}

reg_t sim_t::get_reg(const std::vector<std::string>& args) {
  if (args.size() != 2) throw trap_interactive();
  processor_t* p = get_core(args[0]);
  const std::string& word = args[1];

  // Lookup order: an x register name, then a plain decimal index below NXPR, then a CSR name.
  int r = xpr_index(word);
  if (r < 0) {
    char* end = nullptr;
    const unsigned long n = strtoul(word.c_str(), &end, 10);
    // A word that starts with digits but has more after them, like "3a", is not an index and falls
    // through to the CSR names.
    if (end != word.c_str() && *end == '\0') {
      if (n >= NXPR) throw trap_interactive();
      r = int(n);
    }
  }
  if (r >= 0) return p->get_state()->xpr[r];

  auto csr = csr_numbers().find(word);
  if (csr == csr_numbers().end()) throw trap_interactive();
  return p->get_csr(csr->second, insn_t(0), false, true);
}

float128_t sim_t::get_freg(const std::vector<std::string>& args, int width) {
  if (args.size() != 2) throw trap_interactive();
  processor_t* p = get_core(args[0]);
  const std::string& word = args[1];
  const reg_t ones = ~reg_t(0);

  // With Zfinx the value is built from x registers and boxed with ones, like an f register.
  if (p->extension_enabled(EXT_ZFINX)) {
    // The values live in the x registers.
    const int r = leading_register(word, xpr_index(word));
    const reg_t* x = p->get_state()->xpr;
    reg_t low;
    // On a 32-bit hart a double uses an even/odd pair: r 10 puts x10 in the low word and x11 in
    // the high word.
    if (width == 64 && p->get_xlen() == 32) {
      if (r % 2 != 0) throw trap_interactive();
      // Register 0 as a pair reads as zero.
      low = r == 0 ? 0 : (x[r] & 0xffffffffu) | (x[r + 1] << 32);
    } else {
      // Narrower widths get ones above the value: width 32 sets bits 63..32, so the fregs and
      // fregh box checks pass.
      low = width >= 64 ? x[r] : x[r] | (ones << width);
    }
    // The upper half is all ones, the boxing the display handlers test for.
    return float128_t{{low, ones}};
  }
  return p->get_state()->fpr[leading_register(word, fpr_index(word))];
}

reg_t sim_t::get_pc(const std::vector<std::string>& args) {
  if (args.size() != 1) throw trap_interactive();
  return get_core(args[0])->get_state()->pc;
}

reg_t sim_t::get_insn(const std::vector<std::string>& args) {
  if (args.size() != 1) throw trap_interactive();
  processor_t* p = get_core(args[0]);
  const reg_t pc = p->get_state()->pc;
  mmu_t* mmu = p->get_mmu();
  // A tag other than pc means the entry holds another address, so it is refilled for pc before the
  // bits are read.
  icache_entry_t* entry = mmu->access_icache(pc);
  if (entry->tag != pc) entry = mmu->refill_icache(pc, entry);
  return entry->data.insn.bits();
}

void sim_t::interactive_reg(const std::string&, const std::vector<std::string>& args) {
  if (args.empty()) throw trap_interactive();
  processor_t* p = get_core(args[0]);
  const unsigned xlen = p->get_max_xlen();
  std::ostream out(sout_.rdbuf());
  out << std::hex;
  // With only a core given, all registers print four to a line, each zero-padded to xlen/4 hex
  // digits, 16 on a 64-bit hart.
  if (args.size() == 1) {
    for (int r = 0; r < NXPR; r++) {
      out << std::setfill(' ') << std::setw(4) << xpr_name[r] << ": 0x" << std::setfill('0')
          << std::setw(xlen / 4) << zext(p->get_state()->xpr[r], xlen);
      if ((r + 1) % 4 == 0) out << std::endl;
    }
    return;
  }
  // The prefix is flushed before get_reg, which may throw; a bad name then leaves "0x" printed
  // ahead of the error text.
  out << "0x" << std::flush;
  const reg_t value = get_reg(args);
  out << std::setfill('0') << std::setw(xlen / 4) << zext(value, xlen) << std::endl;
}

void sim_t::interactive_freg(const std::string&, const std::vector<std::string>& args) {
  const float128_t v = get_freg(args, 64);
  std::ostream out(sout_.rdbuf());
  out << std::hex << "0x" << std::setfill('0') << std::setw(16) << v.v[1] << std::setw(16) << v.v[0]
      << std::endl;
}

void sim_t::interactive_fregh(const std::string&, const std::vector<std::string>& args) {
  const float128_t v = get_freg(args, 16);
  // The half is shown only when bits 127..16 are all ones; otherwise NaN bits are converted in its
  // place.
  const bool boxed = v.v[1] == ~reg_t(0) && v.v[0] >= 0xffffffffffff0000u;
  float16_t h;
  h.v = boxed ? uint16_t(v.v[0]) : uint16_t(0x7e00);
  const float32_t f = f16_to_f32(h);
  float value;
  memcpy(&value, &f.v, sizeof value);
  std::ostream out(sout_.rdbuf());
  out << double(value) << std::endl;
}

void sim_t::interactive_fregs(const std::string&, const std::vector<std::string>& args) {
  const float128_t v = get_freg(args, 32);
  float value = __builtin_nanf("");
  // A single is shown only when the top 96 bits are ones; anything else prints NaN.
  if (v.v[1] == ~reg_t(0) && (v.v[0] >> 32) == 0xffffffffu) {
    const uint32_t bits = uint32_t(v.v[0]);
    memcpy(&value, &bits, sizeof value);
  }
  std::ostream out(sout_.rdbuf());
  out << double(value) << std::endl;
}

void sim_t::interactive_fregd(const std::string&, const std::vector<std::string>& args) {
  const float128_t v = get_freg(args, 64);
  double value = __builtin_nan("");
  // For a double only the upper 64 bits are tested.
  if (v.v[1] == ~reg_t(0)) memcpy(&value, &v.v[0], sizeof value);
  std::ostream out(sout_.rdbuf());
  out << value << std::endl;
}

void sim_t::interactive_vreg(const std::string&, const std::vector<std::string>& args) {
  if (args.empty()) throw trap_interactive();
  int first = 0, last = 31;
  // strtol with base 0 takes "0x1f" as 31 and "010" as 8; a value outside 0..31 shows all
  // registers, and a non-number reads as 0 and shows v0.
  if (args.size() >= 2) {
    const long r = strtol(args[1].c_str(), nullptr, 0);
    if (r >= 0 && r <= 31) first = last = int(r);
  }
  processor_t* p = get_core(args[0]);
  std::ostream out(sout_.rdbuf());
  vectorUnit_t& vu = p->VU();
  const reg_t vlen = vu.get_vlen();
  if (vlen == 0) {
    out << "Processor selected does not support any vector extensions" << std::endl;
    return;
  }
  const reg_t elen = vu.get_elen();
  out << "VLEN=" << vlen << " bits; ELEN=" << elen << " bits" << std::endl;
  const reg_t elt_bytes = elen / 8;
  // Each register is split into ELEN-wide elements: VLEN 128 and ELEN 64 give 2 per register.
  const reg_t count = (vlen / 8) / elt_bytes;
  for (int r = first; r <= last; r++) {
    out << std::setfill(' ') << std::left << std::setw(4) << vr_name[r] << std::right << ": ";
    // Elements print from the highest index down, so a line reads like one large number.
    for (reg_t e = count; e-- > 0;) {
      reg_t value;
      switch (elt_bytes) {
        case 1: value = vu.elt<uint8_t>(r, e, false); break;
        case 2: value = vu.elt<uint16_t>(r, e, false); break;
        case 4: value = vu.elt<uint32_t>(r, e, false); break;
        default: value = vu.elt<uint64_t>(r, e, false); break;
      }
      out << "[" << std::dec << e << "]: 0x" << std::hex << std::setfill('0')
          << std::setw(elt_bytes == 8 ? 16 : 8) << value << "  " << std::setfill(' ');
    }
    out << std::dec << std::endl;
  }
}

void sim_t::interactive_pc(const std::string&, const std::vector<std::string>& args) {
  if (args.size() != 1) throw trap_interactive();
  const unsigned xlen = get_core(args[0])->get_max_xlen();
  const reg_t pc = get_pc(args);
  std::ostream out(sout_.rdbuf());
  out << std::hex << "0x" << std::setfill('0') << std::setw(xlen / 4) << zext(pc, xlen)
      << std::endl;
}

void sim_t::interactive_insn(const std::string&, const std::vector<std::string>& args) {
  if (args.size() != 1) throw trap_interactive();
  processor_t* p = get_core(args[0]);
  const unsigned xlen = p->get_max_xlen();
  const reg_t bits = get_insn(args);
  std::ostream out(sout_.rdbuf());
  out << std::hex << "0x" << std::setfill('0') << std::setw(xlen / 4) << zext(bits, xlen) << " "
      << p->get_disassembler()->disassemble(insn_t(bits)) << std::endl;
}

void sim_t::interactive_priv(const std::string&, const std::vector<std::string>& args) {
  if (args.size() != 1) throw trap_interactive();
  processor_t* p = get_core(args[0]);
  std::ostream out(sout_.rdbuf());
  out << p->get_privilege_string() << std::endl;
}

// ---- memory and timer ----------------------------------------------------------------------

reg_t sim_t::get_mem(const std::vector<std::string>& args) {
  if (args.size() != 1 && args.size() != 2) throw trap_interactive();
  // With one argument the read goes through debug_mmu, which the help text calls physical memory.
  mmu_t* mmu = args.size() == 2 ? get_core(args[0])->get_mmu() : debug_mmu;
  const reg_t addr = parse_hex(args.back());
  // The access width follows the alignment: 0 mod 8 reads 8 bytes, 4 reads 4, 2 or 6 reads 2, odd
  // reads 1; 0x1004 gives a 32-bit load.
  switch (addr % 8) {
    case 0: return mmu->load<uint64_t>(addr);
    case 4: return mmu->load<uint32_t>(addr);
    case 2:
    case 6: return mmu->load<uint16_t>(addr);
    default: return mmu->load<uint8_t>(addr);
  }
}

void sim_t::interactive_mem(const std::string&, const std::vector<std::string>& args) {
  // The padding width comes from hart 0, or 64 bits when there are no harts.
  const unsigned xlen = procs.empty() ? 64 : procs[0]->get_max_xlen();
  const reg_t value = get_mem(args);
  std::ostream out(sout_.rdbuf());
  out << std::hex << "0x" << std::setfill('0') << std::setw(xlen / 4) << zext(value, xlen)
      << std::endl;
}

void sim_t::interactive_str(const std::string&, const std::vector<std::string>& args) {
  if (args.size() != 1 && args.size() != 2) throw trap_interactive();
  mmu_t* mmu = args.size() == 2 ? get_core(args[0])->get_mmu() : debug_mmu;
  reg_t addr = parse_hex(args.back());
  std::ostream out(sout_.rdbuf());
  for (;;) {
    // Reads one byte at a time until a zero byte, with no length limit; each character is flushed
    // so what was read shows even if a later load throws.
    const char ch = char(mmu->load<uint8_t>(addr++));
    if (ch == 0) break;
    out << ch << std::flush;
  }
  out << std::endl;
}

void sim_t::interactive_dumpmems(const std::string&, const std::vector<std::string>&) {
  for (auto& [base, mem] : mems) {
    std::ostringstream name;
    // The base is written in hex, so base 0x80000000 gives mem.0x80000000.bin in the current
    // directory.
    name << "mem.0x" << std::hex << base << ".bin";
    const std::string path = name.str();
    // trunc overwrites a dump left by an earlier run.
    std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
      std::cerr << "dump: cannot open " << path << ": " << strerror(errno) << std::endl;
      continue;
    }
    mem->dump(file);
    file.flush();
    // Failures go to standard error and the loop goes on with the next memory.
    if (!file.good()) {
      std::cerr << "dump: cannot write " << path << std::endl;
      continue;
    }
    file.close();
    if (file.fail()) std::cerr << "dump: cannot close " << path << std::endl;
  }
}

void sim_t::interactive_mtime(const std::string&, const std::vector<std::string>&) {
  std::ostream out(sout_.rdbuf());
  if (!clint) {
    out << "mtime: this simulator has no CLINT" << std::endl;
    return;
  }
  out << std::hex << "0x" << std::setfill('0') << std::setw(16) << clint->get_mtime() << std::endl;
}

void sim_t::interactive_mtimecmp(const std::string&, const std::vector<std::string>& args) {
  if (args.size() != 1) throw trap_interactive();
  processor_t* p = get_core(args[0]);
  std::ostream out(sout_.rdbuf());
  if (!clint) {
    out << "mtimecmp: this simulator has no CLINT" << std::endl;
    return;
  }
  // A hart the CLINT has not seen yet compares against 0.
  const auto& cmp = clint->get_mtimecmp();
  auto it = cmp.find(p->get_id());
  const reg_t value = it == cmp.end() ? 0 : it->second;
  out << std::hex << "0x" << std::setfill('0') << std::setw(16) << value << std::endl;
}

// ---- running -------------------------------------------------------------------------------

void sim_t::interactive_run(const std::string&, const std::vector<std::string>& args, bool noisy) {
  // The strtoll value is cast unsigned: no count runs until Ctrl-C or done, "-1" is huge, and "0"
  // or a non-number runs nothing.
  reg_t steps = args.empty() ? ~reg_t(0) : reg_t(strtoll(args[0].c_str(), nullptr, 10));
  set_procs_debug(noisy);
  // Stepping one instruction at a time lets Ctrl-C and done() be checked between steps.
  for (; steps > 0 && !ctrlc_pressed && !done(); steps--) step(1);
  if (!noisy) {
    std::ostream out(sout_.rdbuf());
    // The colon marks the end of a silent run.
    out << ":" << std::endl;
  }
}

void sim_t::interactive_run_noisy(const std::string& cmd, const std::vector<std::string>& args) {
  interactive_run(cmd, args, true);
}

void sim_t::interactive_run_silent(const std::string& cmd, const std::vector<std::string>& args) {
  interactive_run(cmd, args, false);
}

void sim_t::interactive_until(const std::string& cmd, const std::vector<std::string>& args,
                              bool noisy) {
  // until/untiln stop when the value reaches the target, while when it leaves it.
  const bool stop_on_equal = cmd == "until" || cmd == "untiln";
  if (args.size() < 3) throw trap_interactive();
  const std::string& kind = args[0];

  processor_t* p;
  // With four arguments, or pc with three, args[1] names the core; mem with three has no core and
  // uses hart 0 only for the width test.
  if (args.size() == 4 || (args.size() == 3 && kind == "pc")) {
    p = get_core(args[1]);
  } else if (args.size() == 3 && kind == "mem") {
    if (procs.empty()) throw trap_interactive();
    p = procs[0];
  } else {
    const long i = strtol(args[1].c_str(), nullptr, 10);
    if (i < 0 || size_t(i) >= procs.size()) throw trap_interactive();
    p = procs[size_t(i)];
  }

  bool consumed = false;
  reg_t target = parse_hex(args.back(), &consumed);
  if (!consumed) throw trap_interactive();
  // On a 32-bit hart both target and value keep only their low 32 bits, so a sign-extended
  // register matches a 32-bit target.
  const bool narrow = p->get_max_xlen() == 32;
  if (narrow) target &= 0xffffffffu;

  reg_t (sim_t::*getter)(const std::vector<std::string>&);
  if (kind == "reg")
    getter = &sim_t::get_reg;
  else if (kind == "pc")
    getter = &sim_t::get_pc;
  else if (kind == "mem")
    getter = &sim_t::get_mem;
  else if (kind == "insn")
    getter = &sim_t::get_insn;
  else
    throw trap_interactive();
  // The getter receives the arguments between the kind and the value: "until reg 0 a0 10" passes
  // {0, a0} to get_reg.
  const std::vector<std::string> getter_args(args.begin() + 1, args.end() - 1);

  // The value is checked before each step, so a condition already met at entry runs nothing.
  for (reg_t i = 0; i < ~reg_t(0); i++) {
    try {
      reg_t value = (this->*getter)(getter_args);
      if (narrow) value &= 0xffffffffu;
      // until stops on a match and while on a mismatch; comparing (value == target) with
      // stop_on_equal covers both.
      if ((value == target) == stop_on_equal) return;
    } catch (trap_t&) {
      // No value this time: keep running.
    }
    // ctrlc_pressed stays set; at the next console entry it drops any continuation.
    if (ctrlc_pressed) return;
    set_procs_debug(noisy);
    step(1);
  }
  // The budget is used up: the next console entry goes on with the same
  // condition.
  next_interactive_action = [this, cmd, args, noisy]() { interactive_until(cmd, args, noisy); };
}

void sim_t::interactive_until_silent(const std::string& cmd, const std::vector<std::string>& args) {
  interactive_until(cmd, args, false);
}

void sim_t::interactive_until_noisy(const std::string& cmd, const std::vector<std::string>& args) {
  interactive_until(cmd, args, true);
}
