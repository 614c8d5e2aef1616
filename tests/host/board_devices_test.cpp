/*
 * Tests the board's keyboard, UART, SD card and frame-buffer devices through their global state
 * and C entry points. Each test resets the globals it reads, such as the key ring and its indices
 * or the perf-count arrays. Tests that expect printed warnings turn sim_verbose on and capture
 * stdout, then put the saved sim_verbose back.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/common.h"
#include "common/device.h"
#include "common/keyboard.h"
#include "common/perfcnt.h"
#include "common/sdcard.h"
#include "common/uart.h"
#include "common/vga.h"

namespace {

// Empties the key ring and sets both indices to 0, so a test does not depend on keys left by an
// earlier one.
void clear_keys() {
  memset(key_queue, 0, sizeof(key_queue));
  key_f = key_r = 0;
}

// The table checks chosen usages, including ones that map to 0. The loop after it checks that
// codes 1 to 82 each come from exactly one usage; code 0 marks unmapped usages and is not counted.
TEST(KeyboardTest, KeyCodesFollowUsbUsageIds) {
  // USB HID usage ID -> key code, counted along the keyboard's rows.
  struct Case {
    uint8_t usage;
    uint32_t code;
  } cases[] = {
      {0x29, 1},  {0x3A, 2},  {0x45, 13}, {0x35, 14}, {0x1E, 15}, {0x27, 24},
      {0x2A, 27}, {0x14, 29}, {0x31, 41}, {0x39, 42}, {0x04, 43}, {0x28, 54},
      {0xE1, 55}, {0x1D, 56}, {0x38, 65}, {0xE5, 66}, {0xE0, 67}, {0x2C, 70},
      {0xE4, 72}, {0x52, 73}, {0x4F, 76}, {0x49, 77}, {0x4E, 82},
      {0x00, 0},  {0x01, 0},  {0x03, 0},  {0x46, 0},  {0xE3, 0},  {0xFF, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keymap[c.usage], c.code) << "usage 0x" << std::hex << int(c.usage);
  }
  // Each of the 82 codes belongs to exactly one usage ID.
  int seen[83] = {};
  // The bound check comes before the count so that seen, with 83 entries, is never indexed past
  // its end.
  for (uint32_t code : keymap) {
    ASSERT_LE(code, 82u);
    seen[code]++;
  }
  for (int code = 1; code <= 82; code++) EXPECT_EQ(seen[code], 1) << code;
}

TEST(KeyboardTest, EventsQueueInOrder) {
  clear_keys();
  send_key(0x29, true);   // Escape down
  send_key(0x00, true);   // no key: ignored
  send_key(0x2C, false);  // Space up
  // A key-down event reads back as its code with bit 15 set (Escape, code 1, gives 0x8001), and a
  // release reads back as the bare code (Space, 70). Usage 0x00 maps to 0, queues nothing, and an
  // empty ring reads as 0.
  EXPECT_EQ(read_key(), 0x8001u);
  EXPECT_EQ(read_key(), 70u);
  EXPECT_EQ(read_key(), 0u);
  EXPECT_EQ(read_key(), 0u);
}

TEST(KeyboardTest, FullRingDropsWithWarning) {
  clear_keys();
  // Both indices start far from zero, so the ring positions wrap while it fills.
  key_f = key_r = 1000;  // the ring wraps while it fills
  bool verbose = sim_verbose;
  sim_verbose = true;
  // The ring holds KEY_QUEUE_LEN - 1 events, so the send after these is dropped. Even i sends a
  // release and odd i a press, giving 43 and 43|0x8000 when read back.
  for (int i = 0; i < KEY_QUEUE_LEN - 1; i++) send_key(0x04, i % 2);  // A
  testing::internal::CaptureStdout();
  send_key(0x29, true);  // one more than the ring holds
  std::string out = testing::internal::GetCapturedStdout();
  sim_verbose = verbose;
  EXPECT_NE(out.find("key queue full"), std::string::npos) << out;

  for (int i = 0; i < KEY_QUEUE_LEN - 1; i++) {
    // Events come back in the order sent, and the dropped press never shows.
    ASSERT_EQ(read_key(), 43u | ((i % 2) << 15)) << i;
  }
  EXPECT_EQ(read_key(), 0u);  // the dropped Escape never arrives
  send_key(0x29, true);       // room again
  EXPECT_EQ(read_key(), 0x8001u);
}

TEST(UartTest, LegacyReaderWaitsFourHoursThenReadsRingOrPreset) {
  uart_reset_readers();  // as at the start of a process
  // Start-up queues the preset text "root\n" in the UART ring: front 0, rear 5.
  init_device();
  EXPECT_EQ(uart_queue.front, 0);
  EXPECT_EQ(uart_queue.rear, 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(uart_queue.data), 5), "root\n");

  bool verbose = sim_verbose;
  sim_verbose = true;
  uint8_t ch = 0;
  testing::internal::CaptureStdout();
  // Times are in milliseconds: at 14400000 the legacy reader still returns 0xFF and prints the
  // time once. At 14400001 it delivers 'r', the first ring byte, which becomes the first char of
  // got.
  uart_getc_legacy_at(14400000, &ch);
  EXPECT_EQ(ch, 0xFF);
  uart_getc_legacy_at(14400001, &ch);  // within the minute: no time line
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\33[31mnow = 14400s\n\33[0m");
  sim_verbose = verbose;

  // The ring first: the preset input queued at start-up, then new bytes.
  std::string got(1, char(ch));
  ASSERT_TRUE(uart_enqueue('x'));
  // Five more reads drain "oot\n" and then the 'x' queued after start-up.
  for (int i = 0; i < 5; i++) {
    uart_getc_legacy_at(14400002, &ch);
    got += char(ch);
  }
  EXPECT_EQ(got, "root\nx");
  // Then the preset text again and again.
  got.clear();
  // With the ring empty, the legacy reader cycles through the preset text, so seven reads give
  // "root\nro".
  for (int i = 0; i < 7; i++) {
    uart_getc_legacy_at(14400003, &ch);
    got += char(ch);
  }
  EXPECT_EQ(got, "root\nro");
  EXPECT_EQ(uart_getc_at(14400003), 0xFF);
  // finish_device empties the ring back to indices 0 and 0.
  finish_device();
  EXPECT_EQ(uart_queue.front, 0);
  EXPECT_EQ(uart_queue.rear, 0);
}

TEST(SdCardTest, AccessesCountAndWarn) {
  memset(cosim_calls, 0, sizeof(cosim_calls));
  memset(cosim_bytes, 0, sizeof(cosim_bytes));
  bool verbose = sim_verbose;
  sim_verbose = true;
  uint32_t word = 0x12345678;
  testing::internal::CaptureStdout();
  // Without an image, four of these calls print the missing-image warning. sd_read leaves the word
  // unchanged.
  init_sd();
  sd_setaddr(0x40);
  sd_read(&word);
  sd_read(&word);
  check_sdcard();
  finish_sd();
  std::string out = testing::internal::GetCapturedStdout();
  sim_verbose = verbose;

  const std::string warning = "\33[35m[warning] sdcard img not found\n";
  EXPECT_EQ(out, warning + warning + warning + warning);
  EXPECT_EQ(word, 0x12345678u);
  // Each access is counted with four bytes: one address set gives 4, and two reads give 8.
  EXPECT_EQ(cosim_calls[perf_sd_set_addr], 1);
  EXPECT_EQ(cosim_bytes[perf_sd_set_addr], 4);
  EXPECT_EQ(cosim_calls[perf_sd_read], 2);
  EXPECT_EQ(cosim_bytes[perf_sd_read], 8);
}

// Pixel writes, vmem syncs and event polling add nothing to any perf row.
TEST(FrameBufferTest, PixelsAreNotCounted) {
  memset(cosim_calls, 0, sizeof(cosim_calls));
  memset(cosim_bytes, 0, sizeof(cosim_bytes));
  put_pixel(0xFFFFFF);
  vmem_sync(0x100, 0xFF00FF);
  poll_event();
  for (int row = 0; row < perf_row_count; row++) {
    EXPECT_EQ(cosim_calls[row], 0) << row;
    EXPECT_EQ(cosim_bytes[row], 0) << row;
  }
}

}  // namespace
