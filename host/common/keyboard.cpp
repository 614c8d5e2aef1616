#include "common/keyboard.h"

#include <array>

#include "common/common.h"

uint32_t key_queue[KEY_QUEUE_LEN];
int key_f = 0;
int key_r = 0;

namespace {

// USB HID usage IDs of the keys in key-code order: the key at position n
// has code n + 1.
constexpr uint8_t kKeysInCodeOrder[] = {
    0x29,  // Escape
    0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44,
    0x45,                                                        // F1..F12
    0x35,                                                        // `
    0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,        // 1..9
    0x27, 0x2D, 0x2E, 0x2A,                                      // 0 - = Backspace
    0x2B,                                                        // Tab
    0x14, 0x1A, 0x08, 0x15, 0x17, 0x1C, 0x18, 0x0C, 0x12, 0x13,  // Q..P
    0x2F, 0x30, 0x31,                                            // [ ] backslash
    0x39,                                                        // Caps Lock
    0x04, 0x16, 0x07, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F,        // A..L
    0x33, 0x34, 0x28,                                            // ; ' Return
    0xE1,                                                        // left Shift
    0x1D, 0x1B, 0x06, 0x19, 0x05, 0x11, 0x10,                    // Z..M
    0x36, 0x37, 0x38,                                            // , . /
    0xE5,                                                        // right Shift
    0xE0, 0x65, 0xE2, 0x2C, 0xE6, 0xE4,                          // lCtrl App lAlt Space rAlt rCtrl
    0x52, 0x51, 0x50, 0x4F,                                      // Up Down Left Right
    0x49, 0x4C, 0x4A, 0x4D, 0x4B, 0x4E,                          // Ins Del Home End PgUp PgDn
};
static_assert(sizeof(kKeysInCodeOrder) == 82);

constexpr std::array<uint32_t, 256> make_keymap() {
  std::array<uint32_t, 256> map{};
  for (uint32_t i = 0; i < sizeof(kKeysInCodeOrder); i++) {
    map[kKeysInCodeOrder[i]] = i + 1;
  }
  return map;
}

}  // namespace

const std::array<uint32_t, 256> keymap = make_keymap();

void send_key(uint8_t scancode, bool key_down) {
  uint32_t code = keymap[scancode];
  if (code == 0) return;
  int next = (key_r + 1) % KEY_QUEUE_LEN;
  if (next == key_f) {
    if (sim_verbose) {
      eprintf("Warning: key queue full, dropped key event 0x%x\n",
              code | (uint32_t(key_down) << 15));
    }
    return;
  }
  key_queue[key_r] = code | (uint32_t(key_down) << 15);
  key_r = next;
}

uint32_t read_key() {
  if (key_f == key_r) return 0;
  uint32_t key = key_queue[key_f];
  key_f = (key_f + 1) % KEY_QUEUE_LEN;
  return key;
}
