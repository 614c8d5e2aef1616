/*
 * Checks that a DiffTrace of CoSimState records writes its records into numbered files N.bin under
 * a directory, starting a new file each time its buffer of records fills, and that a reader built
 * on the same directory returns them in the same order. It also checks the messages and exit
 * status with which the trace stops on a name over 31 characters, a plain name without HIRLA_HOME,
 * a file it cannot create, a missing file and a file shorter than one record. Those stops run in a
 * forked child through stop_output, so their standard output and status can be compared. The file
 * number lives in the static Trace::trace_index, which every object shares, so each test resets it
 * before building a trace.
 */
#include "cosim/state_trace.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "cosim/cosim_state.h"

namespace fs = std::filesystem;
using Trace = DiffTrace<CoSimState>;

namespace {

// Record n: every byte a function of n and its offset, so that a record
// read back in the wrong place or order shows.
CoSimState make_record(unsigned n) {
  CoSimState r;
  auto* bytes = reinterpret_cast<uint8_t*>(&r);
  // Byte i of record n is (7n + 13i) mod 256, so record 1 starts 7, 20, 33. Neighbouring records
  // differ by 7 at every offset, never by 0, which makes a swapped or shifted record fail the
  // memcmp.
  for (size_t i = 0; i < sizeof(r); i++) bytes[i] = uint8_t(n * 7 + i * 13);
  return r;
}

// The messages of the stops go to standard output; a child run shows them.
std::string stop_output(const std::function<void()>& body, int* status) {
  // Flushed before the fork so that text still buffered in the parent is not printed a second time
  // by the child into the pipe.
  fflush(stdout);
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The child's standard output becomes the write end of the pipe, where the stop message lands.
    dup2(out[1], 1);
    close(out[0]);
    body();
    fflush(stdout);
    // _exit skips the exit handlers the child inherited from the test process; status 99 tells the
    // caller that the body returned instead of stopping.
    _exit(99);  // the body did not stop
  }
  // The parent drops its write end, so the read loop sees end of file once the child is gone.
  close(out[1]);
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof(buf))) > 0) text.append(buf, n);
  close(out[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  *status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  return text;
}

class StateTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: a trace name holds at most 31 characters.
    char tmpl[] = "/tmp/stt.XXXXXX";
    // mkdtemp replaces the six X characters, so root stays 15 characters long and leaves room
    // below the 31-character limit.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    // The trace objects share this static file number; starting it at 0 makes every test write and
    // look for 0.bin first.
    Trace::trace_index = 0;
    sim_verbose = false;
  }
  void TearDown() override {
    fs::remove_all(root);
    sim_verbose = true;
  }
  uintmax_t records_in(const std::string& file) {
    // Integer division counts only whole records; a partial tail is dropped.
    return fs::file_size(file) / sizeof(CoSimState);
  }
  std::string root;
};

TEST_F(StateTraceTest, WriterRotatesAndReaderReadsBack) {
  std::string dir = root + "/run";
  {
    // The third argument is the number of records buffered before a file is written: here 100 per
    // file.
    Trace writer(dir.c_str(), false, 100);
    for (unsigned n = 0; n < 250; n++) {
      CoSimState r = make_record(n);
      writer.append(&r);
    }
    // After 250 appends, 0.bin and 1.bin were written when the buffer filled at records 100 and
    // 200; the last 50 are still in memory.
    EXPECT_TRUE(fs::exists(dir + "/1.bin"));
    EXPECT_FALSE(fs::exists(dir + "/2.bin"));  // written at destruction
  }
  // These sizes assume a record of 1234 bytes.
  EXPECT_EQ(fs::file_size(dir + "/0.bin"), 100 * 1234u);
  EXPECT_EQ(fs::file_size(dir + "/1.bin"), 100 * 1234u);
  EXPECT_EQ(fs::file_size(dir + "/2.bin"), 50 * 1234u);
  // The index ends one past the last file written, 2.bin.
  EXPECT_EQ(Trace::trace_index, 3u);

  // The reader counts from the shared index too, so it is put back to 0 to start at 0.bin.
  Trace::trace_index = 0;
  Trace reader(dir.c_str(), true, 0);
  for (unsigned n = 0; n < 250; n++) {
    CoSimState got;
    reader.read_next(&got);
    CoSimState want = make_record(n);
    ASSERT_EQ(memcmp(&got, &want, sizeof(got)), 0) << "record " << n;
  }
  // The end of the stream: the next file is missing.
  int status = -1;
  std::string out = stop_output(
      [&] {
        CoSimState got;
        reader.read_next(&got);
      },
      &status);
  // Running out of files ends the process with status 0, unlike the status 1 of the setup errors.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "File " + dir + "/3.bin not found.\n");
}

TEST_F(StateTraceTest, FullBufferWritesAtOnceAndUsesUpANumber) {
  std::string dir = root + "/exact";
  {
    Trace writer(dir.c_str(), false, 100);
    for (unsigned n = 0; n < 100; n++) {
      CoSimState r = make_record(n);
      writer.append(&r);
    }
    EXPECT_EQ(fs::file_size(dir + "/0.bin"), 100 * 1234u);
  }
  EXPECT_FALSE(fs::exists(dir + "/1.bin"));
  // Filling the buffer wrote 0.bin at once and took number 1 for the next buffer; that buffer
  // stayed empty, so the destructor wrote nothing and 1.bin never appears.
  EXPECT_EQ(Trace::trace_index, 2u);
  // The next trace object continues the numbering.
  {
    // The static index is still 2, so this writer's single record goes to 2.bin.
    Trace writer(dir.c_str(), false, 10);
    CoSimState r = make_record(1);
    writer.append(&r);
  }
  EXPECT_EQ(fs::file_size(dir + "/2.bin"), 1234u);
}

TEST_F(StateTraceTest, PlainNameLivesBelowHome) {
  // A name without a slash is placed under $HIRLA_HOME, here the test directory.
  setenv("HIRLA_HOME", root.c_str(), 1);
  {
    Trace writer("plain", false, 4);
    CoSimState r = make_record(3);
    writer.append(&r);
  }
  EXPECT_EQ(fs::file_size(root + "/plain/0.bin"), 1234u);
  unsetenv("HIRLA_HOME");
}

TEST_F(StateTraceTest, NameOf31CharactersIsAccepted) {
  std::string name31 = root + "/";
  // resize pads root plus "/" (16 characters) with 15 'n' characters up to exactly 31.
  name31.resize(31, 'n');
  Trace writer(name31.c_str(), false, 1);
  EXPECT_STREQ(writer.trace_name, name31.c_str());
}

TEST_F(StateTraceTest, Stops) {
  // One character over the limit.
  std::string long_name(32, 'x');
  std::string file = root + "/file";
  // An empty regular file: a path below it cannot be created and fails with ENOTDIR.
  FILE* f = fopen(file.c_str(), "w");
  fclose(f);
  std::string short_dir = root + "/short";
  mkdir(short_dir.c_str(), 0755);
  f = fopen((short_dir + "/0.bin").c_str(), "w");
  // Ten bytes are less than one record, so the reader finds nothing whole to read.
  fwrite("0123456789", 1, 10, f);  // less than one record
  fclose(f);

  struct Case {
    const char* what;
    std::function<void()> body;
    int status;
    std::string output;
  } cases[] = {
      {"name of 32 characters",
       [&] { Trace t(long_name.c_str(), false, 1); }, 1,
       "Length of trace_name " + long_name +
           " is more than 31 characters.\nPlease use a shorter name.\n"},
      {"plain name without HIRLA_HOME",
       [&] {
         // Unset inside the child only; the parent's environment is untouched.
         unsetenv("HIRLA_HOME");
         Trace t("plain", true, 0);
       },
       1, "FATAL: $(HIRLA_HOME) is not defined!\n"},
      {"file that cannot be created",
       [&] {
         Trace t((file + "/sub").c_str(), false, 1);
         CoSimState r = make_record(0);
         t.append(&r);
       },
       1, "Cannot create trace file " + file + "/sub/0.bin: Not a directory\n"},
      {"missing file",
       [&] {
         Trace t((root + "/none").c_str(), true, 0);
         CoSimState r;
         t.read_next(&r);
       },
       0, "File " + root + "/none/0.bin not found.\n"},
      {"file shorter than a record",
       [&] {
         Trace t(short_dir.c_str(), true, 0);
         CoSimState r;
         t.read_next(&r);
       },
       0, "File " + short_dir + "/0.bin holds no complete record.\n"},
  };
  for (const Case& c : cases) {
    // Each case runs in its own child with the index at 0, so every message names 0.bin.
    Trace::trace_index = 0;
    int status = -1;
    std::string out = stop_output(c.body, &status);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(out, c.output) << c.what;
  }
}

TEST_F(StateTraceTest, ReaderSkipsPartialTrailingRecord) {
  std::string dir = root + "/partial";
  {
    // A buffer of 2 writes 0.bin with records 0 and 1 on the second append.
    Trace writer(dir.c_str(), false, 2);
    for (unsigned n = 0; n < 2; n++) {
      CoSimState r = make_record(n);
      writer.append(&r);
    }
  }
  FILE* f = fopen((dir + "/0.bin").c_str(), "ab");
  // Four stray bytes after the last whole record; the reader must skip them and continue with
  // 1.bin.
  fwrite("tail", 1, 4, f);
  fclose(f);
  {
    CoSimState r = make_record(2);
    // 1.bin is written by hand with record 2, so the third read must come from it.
    FILE* g = fopen((dir + "/1.bin").c_str(), "wb");
    fwrite(&r, sizeof(r), 1, g);
    fclose(g);
  }
  Trace::trace_index = 0;
  Trace reader(dir.c_str(), true, 0);
  for (unsigned n = 0; n < 3; n++) {
    CoSimState got;
    reader.read_next(&got);
    CoSimState want = make_record(n);
    ASSERT_EQ(memcmp(&got, &want, sizeof(got)), 0) << "record " << n;
  }
}

}  // namespace
