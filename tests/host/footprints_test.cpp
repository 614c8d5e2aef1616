/*
 * Tests three memory back-ends. MmapMemoryWithFootprints serves a raw image and, once destroyed,
 * leaves a footprints file: the value each word had when first accessed, in access order.
 * FootprintsMemory replays such a file. The k-th word touched for the first time takes the k-th
 * recorded value, and 0 once the file runs out, with no regard to which index the value first came
 * from. LinearizedFootprintsMemory replays the same way and, when destroyed, writes every fetched
 * word back at its own index as a flat image. Each test works in a fresh temporary directory that
 * TearDown deletes, and cases that end the process run through run_child.
 */
#include "common/footprints.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/common.h"

namespace fs = std::filesystem;

namespace {

// The memory size passed to every back-end; the image and footprints files are much smaller than
// it.
constexpr uint64_t kSize = 1 << 20;  // a small image: 1 MiB

void write_words(const std::string& path, const std::vector<uint64_t>& words) {
  std::ofstream f(path, std::ios::binary);
  // Words are written as raw host-order bytes, 8 per word, with no header.
  f.write(reinterpret_cast<const char*>(words.data()), words.size() * 8);
}

std::vector<uint64_t> read_words(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // The word count is the file size divided by 8.
  std::vector<uint64_t> words(fs::file_size(path) / 8);
  f.read(reinterpret_cast<char*>(words.data()), words.size() * 8);
  return words;
}

// Runs body in a child; answers its exit status (-1 for a signal) and
// what it printed on standard output and standard error.
int run_child(const std::function<void()>& body, std::string* output) {
  // Flushes before fork so that output still buffered in the parent is not printed a second time
  // by the child.
  fflush(stdout);
  fflush(stderr);
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // The child's stdout and stderr both go into the pipe, so the parent reads them as one
    // interleaved text.
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    body();
    fflush(stdout);
    fflush(stderr);
    // Reaching here means body returned on its own, so the status is 99. A test expecting the body
    // to stop the process checks for neither 0 nor 99. _exit skips exit handlers in the child.
    _exit(99);
  }
  // The parent closes its copy of the write end so that read returns 0 once the child has exited.
  close(out[1]);
  char buf[256];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof(buf))) > 0) output->append(buf, n);
  close(out[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  // A child killed by a signal gives -1 instead of an exit code.
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
}

class FootprintsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so tmpl becomes the new directory's name.
    char tmpl[] = "/tmp/footprints_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    sim_verbose = false;
  }
  void TearDown() override {
    fs::remove_all(dir);
    sim_verbose = true;
  }
  std::string dir;
};

TEST_F(FootprintsTest, RecordsFirstAccessValuesInOrder) {
  // Raw image: word i holds 0x1000 + i.
  std::vector<uint64_t> image(16);
  // Each word's value tells its index, so a recorded value shows which word it came from.
  for (uint64_t i = 0; i < image.size(); i++) image[i] = 0x1000 + i;
  std::string image_path = dir + "/image.bin";
  std::string fp_path = dir + "/footprints.bin";
  write_words(image_path, image);
  {
    testing::internal::CaptureStdout();
    MmapMemoryWithFootprints mem(image_path.c_str(), kSize, fp_path.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(*mem.at(5), 0x1005u);
    *mem.at(2) = 0xBEEF;  // recorded as it was before this write
    EXPECT_EQ(*mem.at(5), 0x1005u);
    EXPECT_EQ(*mem.at(2), 0xBEEFu);
    *mem.at(9) = 7;
    // clone and as_ptr record nothing.
    uint64_t seen = 0;
    mem.clone([&](void* data, uint64_t) { seen = static_cast<uint64_t*>(data)[12]; },
              true);
    EXPECT_EQ(seen, 0x100Cu);
    EXPECT_EQ(static_cast<uint64_t*>(mem.as_ptr())[2], 0xBEEFu);
  }
  // The file holds the first-access values in order 5, 2, 9. Words 2 and 9 record their values
  // from before the writes, and the second read of word 5 adds nothing.
  EXPECT_EQ(read_words(fp_path), (std::vector<uint64_t>{0x1005, 0x1002, 0x1009}));
}

TEST_F(FootprintsTest, ReplayFollowsAccessOrder) {
  std::string fp_path = dir + "/footprints.bin";
  write_words(fp_path, {0x1005, 0x1002});
  testing::internal::CaptureStdout();
  FootprintsMemory mem(fp_path.c_str(), kSize);
  // The image size is taken from the footprints file, 2 words times 8 = 16 bytes. There is no flat
  // backing, so as_ptr is null.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "The image is " + fp_path + "\n");
  EXPECT_EQ(mem.get_img_size(), 16u);
  EXPECT_EQ(mem.as_ptr(), nullptr);

  // Word 2 touched first takes the value recorded first (word 5's).
  uint64_t* w2 = mem.at(2);
  EXPECT_EQ(*w2, 0x1005u);
  // Word 5 is the second word touched for the first time, so it gets the second recorded value,
  // word 2's old 0x1002.
  EXPECT_EQ(*mem.at(5), 0x1002u);
  EXPECT_EQ(mem.at(2), w2);  // the same word, not a new value
  *w2 = 42;
  EXPECT_EQ(*mem.at(2), 42u);
  // The source is exhausted: every further new word is 0.
  EXPECT_EQ(*mem.at(7), 0u);
  EXPECT_EQ(*mem.at(1000), 0u);
}

TEST_F(FootprintsTest, RecordThenReplayGivesSameValues) {
  std::vector<uint64_t> image(64);
  // The |1 makes every image word non-zero, so any replayed 0 stands out.
  for (uint64_t i = 0; i < image.size(); i++) image[i] = (i * 0x9E3779B97F4A7C15ull) | 1;
  std::string image_path = dir + "/image.bin";
  std::string fp_path = dir + "/footprints.bin";
  write_words(image_path, image);
  // Repeats (3, 40) and index 100, beyond the 64-word file, are included. Only first accesses are
  // recorded, so replay in the same order answers each read the same way.
  const uint64_t order[] = {40, 3, 3, 17, 63, 40, 0, 100};
  std::vector<uint64_t> recorded;
  testing::internal::CaptureStdout();
  {
    MmapMemoryWithFootprints mem(image_path.c_str(), kSize, fp_path.c_str());
    for (uint64_t i : order) recorded.push_back(*mem.at(i));
  }
  FootprintsMemory replay(fp_path.c_str(), kSize);
  testing::internal::GetCapturedStdout();
  for (size_t k = 0; k < std::size(order); k++) {
    EXPECT_EQ(*replay.at(order[k]), recorded[k]) << "access " << k;
  }
}

TEST_F(FootprintsTest, CloneOnDemandGrowsWithTheRun) {
  std::string fp_path = dir + "/footprints.bin";
  write_words(fp_path, {11, 22, 33});
  testing::internal::CaptureStdout();
  FootprintsMemory mem(fp_path.c_str(), kSize);
  testing::internal::GetCapturedStdout();
  mem.at(4);
  mem.at(1);
  std::map<uint64_t, uint64_t> copy;  // offset -> value
  // The callback receives byte offsets (index × 8) and single 8-byte words. It is called at once
  // for words already fetched (4 → 32, 1 → 8) and then for each later first access, so 9 → 72 is
  // added while the repeat access of 4 adds nothing.
  mem.clone_on_demand(
      [&](uint64_t offset, void* data, uint64_t bytes) {
        ASSERT_EQ(bytes, 8u);
        copy[offset] = *static_cast<uint64_t*>(data);
      },
      true);
  EXPECT_EQ(copy, (std::map<uint64_t, uint64_t>{{32, 11}, {8, 22}}));
  mem.at(9);
  mem.at(4);  // not a first access
  EXPECT_EQ(copy, (std::map<uint64_t, uint64_t>{{32, 11}, {8, 22}, {72, 33}}));
}

TEST_F(FootprintsTest, CloneStops) {
  std::string fp_path = dir + "/footprints.bin";
  write_words(fp_path, {1});
  std::string out;
  int status = run_child(
      [&] {
        FootprintsMemory mem(fp_path.c_str(), kSize);
        // clone is not supported on a replayed memory; the child process is expected to stop with
        // the printed message.
        mem.clone([](void*, uint64_t) {}, true);
      },
      &out);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, 99);
  EXPECT_NE(out.find("clone_instant not support by FootprintsMemory\n"), std::string::npos)
      << out;
}

TEST_F(FootprintsTest, LinearImageEndsAtLastNonZeroWord) {
  std::string fp_path = dir + "/footprints.bin";
  std::string linear_path = dir + "/linear.bin";
  struct Case {
    const char* what;
    std::vector<uint64_t> source;     // footprints values
    std::vector<uint64_t> accesses;   // word indexes in order
    std::vector<uint64_t> expect;     // linear file words
  } cases[] = {
      {"no word fetched", {}, {}, {0}},
      {"only zero words", {0, 0}, {6, 2, 9}, {0}},
      {"only word 3", {0xABCD}, {3, 0, 1}, {0, 0, 0, 0xABCD}},
      {"several", {5, 0, 7}, {2, 8, 0}, {7, 0, 5}},
  };
  for (const Case& c : cases) {
    write_words(fp_path, c.source);
    testing::internal::CaptureStdout();
    {
      LinearizedFootprintsMemory mem(fp_path.c_str(), kSize, linear_path.c_str());
      for (uint64_t i : c.accesses) mem.at(i);
      EXPECT_FALSE(fs::exists(linear_path)) << c.what;  // written at destruction
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_words(linear_path), c.expect) << c.what;
    // Removing the file keeps the next case's check that nothing exists before destruction valid.
    fs::remove(linear_path);
  }
}

TEST_F(FootprintsTest, UnwritableFiles) {
  std::string fp_path = dir + "/footprints.bin";
  write_words(fp_path, {3});
  std::string missing_dir = dir + "/no/such/dir/out.bin";

  // The linear image: a message, and the run goes on.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  {
    // An unwritable linear path only prints to stderr; the object is still built and destroyed
    // normally.
    LinearizedFootprintsMemory mem(fp_path.c_str(), kSize, missing_dir.c_str());
    mem.at(0);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot open output file: " + missing_dir + "\n");

  // The footprints file of a recording: a stop.
  std::string out;
  int status = run_child(
      [&] { MmapMemoryWithFootprints mem(nullptr, kSize, missing_dir.c_str()); }, &out);
  EXPECT_NE(status, 0);
  EXPECT_NE(status, 99);
  EXPECT_NE(out.find("Cannot open " + missing_dir + " as the footprints file\n"),
            std::string::npos)
      << out;
}

}  // namespace
