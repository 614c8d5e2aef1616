// Keyboard back-end: a ring of key events for a simulated board.
#pragma once

#include <array>
#include <cstdint>

constexpr int KEY_QUEUE_LEN = 1024;

// Ring of pending events: bits 0-14 key code, bit 15 key-down.  Empty when
// key_f == key_r; at most KEY_QUEUE_LEN - 1 events are pending.
extern uint32_t key_queue[KEY_QUEUE_LEN];
extern int key_f;
extern int key_r;

// Key code (1-82) of each USB HID keyboard usage ID; 0 = not a key.
extern const std::array<uint32_t, 256> keymap;

// Queues the event of a key; scan codes without a key code are ignored, and
// an event that finds the ring full is dropped with a warning.
void send_key(uint8_t scancode, bool key_down);
// The oldest pending event, 0 when none.
uint32_t read_key();
