// Front-end devices driven by command words, as the host-target loop hands
// them over, against a fake target memory.
#include <unistd.h>

#include <cstdio>

#include "fake_target.h"
#include "frontend/device.h"
#include "redirect.h"

namespace {

// Drives front-end devices with 64-bit command words whose device sits in bits 63-56, command in
// bits 55-48 and payload below, over a fake target memory that records its calls. The bench wraps
// that memory in a memif_t, builds command_t objects that push every response into a vector, and
// sends identify (command 255) with an answer address, reading back the 64 bytes written there.
// Tests register bcd_t consoles and disk_t disks in a device_list_t, deliver commands with
// handle_command, advance console input with tick, and check responses, target memory and
// redirected stdio.
struct bench {
  fake_memory_t mem;
  memif_t memif{&mem};
  std::vector<uint64_t> responses;
  command_t command(uint8_t dev, uint8_t cmd, uint64_t payload) {
    uint64_t word = (uint64_t(dev) << 56) | (uint64_t(cmd) << 48) | payload;
    return command_t(memif, word, [this](uint64_t r) { responses.push_back(r); });
  }
  // Identify: selector in bits 7-0, answer address in bits 47-8.
  std::string identify(device_list_t& list, uint8_t dev, uint8_t selector, addr_t at = 0x4000) {
    list.handle_command(command(dev, 255, (at << 8) | selector));
    return mem.get_string(at, 64);
  }
};

// Identify answers fill 64 bytes, zero-padded after the text; s must be at most 64 characters.
std::string padded(const std::string& s) { return s + std::string(64 - s.size(), '\0'); }

TEST(Devices, IdentifyNamesDevicesAndCommands) {
  bench b;
  device_list_t list;
  bcd_t console;
  list.register_device(&console);
  // Selector 255 names the device and other selectors name its commands. Unused commands, the
  // empty slot 7 and slot 255 all give empty strings.
  struct row {
    uint8_t dev, selector;
    std::string text;
  } rows[] = {{0, 255, "bcd"}, {0, 0, "read"}, {0, 1, "write"}, {0, 2, ""}, {0, 254, ""},
              {7, 255, ""}, {7, 0, ""}, {255, 255, ""}};
  for (const row& r : rows) {
    // Filling the area with 0xee first shows that identify writes all 64 bytes, padding included.
    b.mem.put(0x4000, std::string(64, '\xee').data(), 64);
    b.responses.clear();
    EXPECT_EQ(b.identify(list, r.dev, r.selector), padded(r.text)) << int(r.dev) << "/" << int(r.selector);
    // Every identify is answered with its own device, command 255 and payload 1, even for an empty
    // slot.
    EXPECT_EQ(b.responses, std::vector<uint64_t>{(uint64_t(r.dev) << 56) | (0xffull << 48) | 1});
  }
}

TEST(Devices, UnknownCommandsOfTheNullDeviceAreNeverAnswered) {
  bench b;
  device_list_t list;
  // Any command other than identify sent to an empty slot gets no response and touches no memory.
  for (uint8_t cmd : {0, 1, 17, 254}) list.handle_command(b.command(3, cmd, 0x1234));
  EXPECT_TRUE(b.responses.empty());
  EXPECT_TRUE(b.mem.calls.empty());
}

TEST(Devices, AtMost255DevicesAndSlot255StaysNull) {
  bench b;
  device_list_t list;
  // Slot 255 stays reserved, so the 256th registration throws while slot 254 holds the last
  // console.
  std::vector<bcd_t> consoles(256);
  for (int i = 0; i < 255; i++) list.register_device(&consoles[i]);
  EXPECT_THROW(list.register_device(&consoles[255]), std::runtime_error);
  EXPECT_EQ(b.identify(list, 254, 255), padded("bcd"));
  EXPECT_EQ(b.identify(list, 255, 255), padded(""));
}

TEST(Console, ReadsAreAnsweredOneCharacterPerTickOldestFirst) {
  bench b;
  redirect in(0);
  device_list_t list;
  bcd_t console;
  list.register_device(&console);
  list.tick();  // nothing pending: no character is taken
  ASSERT_EQ(write(in.ends[1], "A", 1), 1);
  list.tick();
  // Responses come only from tick, never from handle_command, and one tick answers at most one
  // read.
  list.handle_command(b.command(0, 0, 0x11));
  list.handle_command(b.command(0, 0, 0x22));
  EXPECT_TRUE(b.responses.empty());
  list.tick();
  list.tick();  // no second character: the newer read waits
  ASSERT_EQ(b.responses.size(), 1u);
  // The read's payload (0x11) is not echoed: 0x100 is ORed with the character, so 'A' (0x41) gives
  // 0x141.
  EXPECT_EQ(b.responses[0], (0x0000ull << 48) | 0x141);
  ASSERT_EQ(write(in.ends[1], "\xff", 1), 1);
  list.tick();
  ASSERT_EQ(b.responses.size(), 2u);
  // The byte is zero-extended, so 0xff gives 0x1ff.
  EXPECT_EQ(b.responses[1], 0x1ff);
}

TEST(Console, WaitingReadsAreBoundedDroppingTheOldestSaidOnce) {
  bench b;
  redirect in(0), err(2);
  device_list_t list;
  bcd_t console;
  list.register_device(&console);
  // Read n answers into answered[n] (the response carries no payload).
  const size_t extra = 5, total = bcd_t::MAX_PENDING_READS + extra;
  std::vector<int> answered(total, 0);
  // Each command word is just n, which means device 0, command 0 (read) and payload n.
  for (size_t n = 0; n < total; n++)
    list.handle_command(command_t(b.memif, n, [&answered, n](uint64_t) { answered[n]++; }));
  EXPECT_EQ(
      err.drain(),
      "bcd: more than 1024 console reads wait for input; the oldest are dropped unanswered\n");
  list.handle_command(command_t(b.memif, 0, [](uint64_t) {}));
  EXPECT_EQ(err.drain(), "") << "said once";
  // The oldest extra + 1 reads are gone; the next one is answered first.
  ASSERT_EQ(write(in.ends[1], "xy", 2), 2);
  list.tick();
  list.tick();
  // Counting the read at 367, 1030 reads reach a 1024-entry queue, so reads 0 to 5 are dropped and
  // reads 6 and 7 take 'x' and 'y'.
  for (size_t n = 0; n < total; n++)
    EXPECT_EQ(answered[n], n == extra + 1 || n == extra + 2 ? 1 : 0) << n;
}

TEST(DevicesDeathTest, NamesOf64CharactersStopInEveryBuild) {
  // Registers command 3 under the given name. Names and identities must stay below IDENTITY_SIZE
  // so that a 63-character name plus its zero fills the 64-byte answer.
  struct long_name_t : device_t {
    explicit long_name_t(std::string id) : id(std::move(id)) {}
    const char* identity() override { return id.c_str(); }
    void add(const char* name) {
      register_command(
          3, [](command_t) {}, name);
    }
    std::string id;
  };
  const std::string name63(63, 'n'), name64(64, 'n');
  bench b;
  device_list_t list;
  long_name_t fits(name63);
  fits.add(name63.c_str());
  list.register_device(&fits);
  EXPECT_EQ(b.identify(list, 0, 255), name63 + '\0');
  EXPECT_EQ(b.identify(list, 0, 3), name63 + '\0');
  EXPECT_DEATH(long_name_t(name63).add(name64.c_str()),
               "Assertion `strlen\\(name\\) < IDENTITY_SIZE' failed");
  // The over-long identity is registered without complaint in this block; the assertion fires once
  // identify runs.
  EXPECT_DEATH(
      {
        long_name_t too_long(name64);
        device_list_t l;
        l.register_device(&too_long);
        b.identify(l, 0, 255);
      },
      "Assertion `name.size\\(\\) < IDENTITY_SIZE' failed");
}

TEST(Console, ResponseKeepsDeviceAndCommandBits) {
  bench b;
  redirect in(0);
  device_list_t list;
  bcd_t first, console;
  list.register_device(&first);
  list.register_device(&console);
  list.handle_command(b.command(1, 0, 0));
  ASSERT_EQ(write(in.ends[1], "A", 1), 1);
  list.tick();
  // The response keeps the console's slot (1) in bits 63-56 alongside the 0x100-tagged character.
  EXPECT_EQ(b.responses, std::vector<uint64_t>{(0x0100ull << 48) | 0x141});
}

TEST(Console, WritesGoToStandardOutputUnanswered) {
  bench b;
  redirect out(1);
  device_list_t list;
  bcd_t console;
  list.register_device(&console);
  list.handle_command(b.command(0, 1, 'h'));
  // Only the low byte of the payload is printed, so 0xffff00 | 'i' prints 'i'.
  list.handle_command(b.command(0, 1, 0xffff00 | 'i'));
  EXPECT_EQ(out.drain(), "hi");
  EXPECT_TRUE(b.responses.empty());
}

// SetUp writes a 4096-byte file where byte i is i * 7 truncated to 8 bits. request lays four words
// at the given address: target address, file offset, length and tag.
class Disk : public ::testing::Test {
 protected:
  void SetUp() override {
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string data(4096, '\0');
    for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7);
    ASSERT_EQ(write(fd, data.data(), data.size()), 4096);
    close(fd);
  }
  void TearDown() override { unlink(path); }
  void request(addr_t at, uint64_t addr, uint64_t offset, uint64_t len, uint64_t tag) {
    uint64_t rec[4] = {addr, offset, len, tag};
    b.mem.put(at, rec, sizeof rec);
  }
  // mkstemp replaces the X characters in place, so the path must be a writable array owned by each
  // fixture.
  char path[32] = "/tmp/frontend-disk-XXXXXX";
  bench b;
};

TEST_F(Disk, ReadsAndWritesThroughRequestRecords) {
  disk_t disk(path);
  device_list_t list;
  list.register_device(&disk);
  EXPECT_EQ(b.identify(list, 0, 255), padded("disk size=4096"));
  b.responses.clear();

  request(0x100, 0x8000, 10, 5, 0xabcdef123456789aull);
  list.handle_command(b.command(0, 0, 0x100));
  for (int i = 0; i < 5; i++) EXPECT_EQ(b.mem.get(0x8000 + i), static_cast<uint8_t>((10 + i) * 7));
  // Only the tag's low 48 bits come back, because the top 16 bits carry device 0 and command 0:
  // 0xabcdef123456789a gives 0xef123456789a.
  EXPECT_EQ(b.responses, std::vector<uint64_t>{0xef123456789aull});

  b.mem.put(0x9000, "wxyz", 4);
  // Offset 4094 plus 4 bytes ends at 4098, past the 4096-byte file.
  request(0x100, 0x9000, 4094, 4, 7);  // grows the file
  list.handle_command(b.command(0, 1, 0x100));
  char back[4];
  int fd = open(path, O_RDONLY);
  ASSERT_EQ(pread(fd, back, 4, 4094), 4);
  close(fd);
  EXPECT_EQ(std::string(back, 4), "wxyz");

  // A zero-length read touches no target memory and is answered.
  b.responses.clear();
  b.mem.calls.clear();
  request(0x100, 0xa000, 0, 0, 9);
  list.handle_command(b.command(0, 0, 0x100));
  EXPECT_EQ(b.responses, std::vector<uint64_t>{9});
  // Only the request record near 0x100 may be read; nothing at 0xa000 is accessed.
  for (const chunk_call& c : b.mem.calls) EXPECT_LT(c.addr, 0x200u);
}

TEST_F(Disk, FailuresAreReportedAndLeaveTheCommandUnanswered) {
  disk_t disk(path);
  device_list_t list;
  list.register_device(&disk);
  b.responses.clear();
  // 4090 + 16 = 4106 runs past 4096, so the read throws with the disk identity and the offset in
  // its message.
  request(0x100, 0x8000, 4090, 16, 1);  // runs past the end of the file
  try {
    list.handle_command(b.command(0, 0, 0x100));
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "could not read disk size=4096 @ 4090");
  }
  // A length of 2^63 is rejected with std::length_error, and neither failing request is answered.
  request(0x100, 0x8000, 0, 1ull << 63, 1);
  EXPECT_THROW(list.handle_command(b.command(0, 0, 0x100)), std::length_error);
  EXPECT_TRUE(b.responses.empty());
  try {
    // The constructor throws when the path cannot be opened.
    disk_t missing("/nonexistent/disk");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "could not open /nonexistent/disk");
  }
}

}  // namespace
