/*
 * Prints the commit history and wraps the external disassembler. An entry prints its type, pc and
 * word, then its kind's own fields through display_custom, then optionally the disassembly.
 * DiffState prints entries live as they are recorded, or prints the whole history in a report by
 * popping both queues. The disassembler is a shell pipeline whose command text is patched in place
 * for each word.
 */
#include "cosim/commit_trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/common.h"

// Advanced by every live entry, even when sim_verbose hides the output, so live indexes stay
// consecutive.
uint64_t commit_counter = 0;

// ---- entries ----------------------------------------------------------------

void CommitTrace::display(bool use_dasm) {
  if (sim_verbose) eprintf("%s pc %016lx inst %08x", get_type(), pc, inst);
  display_custom();
  if (use_dasm && sim_verbose) eprintf(" %s", kestin_dasm(inst));
}

void CommitTrace::display_line(int index, bool use_dasm, bool is_last) {
  if (sim_verbose) eprintf("[%02d] ", index);
  display(use_dasm);
  if (sim_verbose) eprintf("%s\n", is_last ? " <--" : "");
}

void InstrTrace::display_custom() {
  if (!sim_verbose) return;
  eprintf(" wen %d dst %02d data %016lx idx %03x", wen, dst, data, idx);
  if (is_load) eprintf(" (%02x)", lq_idx);
  if (is_store) eprintf(" (%02x)", sq_idx);
  if (tag) eprintf(" (%c)", tag);
}

void ExceptionTrace::display_custom() {
  if (sim_verbose) eprintf(" cause %016lx", cause);
}

void InterruptTrace::display_custom() {
  if (sim_verbose) eprintf(" cause %016lx", cause);
}

// ---- history ----------------------------------------------------------------

DiffState::DiffState() : dasm_ok(kestin_valid()) {}

void DiffState::show_live(CommitTrace &entry) {
  if (sim_verbose) eprintf("[%02lu] ", commit_counter);
  entry.display(dasm_ok);
  if (sim_verbose) eprintf("%s\n", "");
  commit_counter++;
  fflush(stdout);
}

void DiffState::display(int core) {
  if (sim_verbose) eprintf("\n============== Commit Group Trace (Core %d) ==============\n", core);
  // Pops oldest first, so the ' <--' mark lands on the newest group; both queues end empty even
  // when nothing is printed.
  for (int i = 0; !commit_groups.empty(); i++) {
    CommitGroup g = commit_groups.front();
    commit_groups.pop_front();
    if (sim_verbose)
      eprintf("commit group [%02d]: pc %010lx cmtcnt %d%s\n", i, g.pc, static_cast<int>(g.count),
              commit_groups.empty() ? " <--" : "");
  }
  if (sim_verbose) eprintf("\n============== Commit Instr Trace ==============\n");
  for (int i = 0; !commit_traces.empty(); i++) {
    // Tested before the pop: a size of one means this is the newest entry.
    bool is_last = commit_traces.size() == 1;
    if (sim_verbose) eprintf("[%02d] ", i);
    commit_traces.front().display(dasm_ok);
    if (sim_verbose) eprintf("%s\n", is_last ? " <--" : "");
    commit_traces.pop_front();
  }
  fflush(stdout);
}

// ---- external disassembler --------------------------------------------------

namespace {

// The instruction goes in as 16 hexadecimal digits right after "DASM(".
char dasm_cmd[] = "echo \"DASM(01234567deadbeaf)\" | kestin-dasm";
// Length of `echo "DASM(`, checked at compile time below, so the digits land right after the
// parenthesis.
constexpr size_t kDasmHexPos = 11;
constexpr size_t kDasmHexLen = 16;
static_assert(sizeof("echo \"DASM(") - 1 == kDasmHexPos);
static_assert(sizeof(dasm_cmd) == kDasmHexPos + kDasmHexLen + sizeof(")\" | kestin-dasm"));

// Shared reply buffer: each kestin_dasm call overwrites it, so a returned pointer holds only the
// latest disassembly.
char dasm_result[32];
int dasm_probe = -1;  // -1 not probed yet, else 0 or 1

}  // namespace

bool kestin_valid() {
  if (dasm_probe < 0) {
    char cmd[128];
    snprintf(cmd, sizeof cmd, "%s > /dev/null 2> /dev/null", dasm_cmd);
    // Exit status 0 caches 1 and anything else caches 0; dasm_probe is never reset, so the probe
    // runs at most once.
    dasm_probe = std::system(cmd) == 0;
  }
  return dasm_probe == 1;
}

const char *kestin_dasm(uint64_t inst) {
  // Only hexadecimal digits reach the shell: format into a side buffer and
  // copy exactly the 16 digits, leaving the rest of the command intact.
  char hex[kDasmHexLen + 1];
  // Example: inst 0x13 becomes 0000000000000013; the null that ends hex is not copied.
  snprintf(hex, sizeof hex, "%016lx", inst);
  memcpy(dasm_cmd + kDasmHexPos, hex, kDasmHexLen);

  FILE *pipe = popen(dasm_cmd, "r");
  if (pipe == nullptr) {
    printf("popen %s error\n", dasm_cmd);
    return dasm_result;
  }
  // Only the first line is kept, up to 31 characters; no output at all yields an empty string.
  if (fgets(dasm_result, sizeof dasm_result, pipe) == nullptr) dasm_result[0] = '\0';
  // Drain what is left so that the disassembler never blocks on a full pipe.
  char rest[256];
  while (fread(rest, 1, sizeof rest, pipe) > 0) {
  }
  pclose(pipe);
  // Cuts the reply at its first newline, or leaves it whole when it has none.
  dasm_result[strcspn(dasm_result, "\n")] = '\0';
  return dasm_result;
}
