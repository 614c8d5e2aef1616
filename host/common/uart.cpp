#include "common/uart.h"

#include "common/common.h"
#include "common/device.h"

namespace {

constexpr char kPreset[] = "root\n";
constexpr int kPresetLen = sizeof(kPreset) - 1;

// The readers' own state, kept for the life of the process.
uint32_t getc_last_shown = 0;
uint32_t legacy_last_shown = 0;
int legacy_last = 0;  // position in the preset text

// Prints the run time at most once a minute.
void show_time(uint32_t now_ms, uint32_t* last_shown) {
  if (now_ms - *last_shown >= 60001u) {
    if (sim_verbose) eprintf("\33[31mnow = %ds\n\33[0m", now_ms / 1000);
    *last_shown = now_ms;
  }
}

}  // namespace

uint8_t uart_getc_at(uint32_t now_ms) {
  show_time(now_ms, &getc_last_shown);
  return 0xFF;
}

uint8_t uart_getc() { return uart_getc_at(uptime()); }

void uart_getc_legacy_at(uint32_t now_ms, uint8_t* ch) {
  *ch = 0xFF;
  show_time(now_ms, &legacy_last_shown);
  if (now_ms <= kUartLegacyQuietMs) return;
  if (uart_queue.front == uart_queue.rear) {
    *ch = kPreset[legacy_last];
    legacy_last = (legacy_last + 1) % kPresetLen;
  } else {
    *ch = uart_queue.data[uart_queue.front];
    uart_queue.front = (uart_queue.front + 1) % kUartQueueSize;
  }
}

extern "C" void uart_getc_legacy(uint8_t* ch) { uart_getc_legacy_at(uptime(), ch); }

void uart_reset_readers() {
  getc_last_shown = 0;
  legacy_last_shown = 0;
  legacy_last = 0;
}
