#include "common/device.h"

#include <cstring>

#include "common/sdcard.h"

UartQueue uart_queue = {};

namespace {
constexpr char kUartPreset[] = "root\n";
}

bool uart_enqueue(uint8_t ch) {
  const int next = (uart_queue.rear + 1) % kUartQueueSize;
  if (next == uart_queue.front) return false;
  uart_queue.data[uart_queue.rear] = ch;
  uart_queue.rear = next;
  return true;
}

void init_uart() {
  for (size_t i = 0; i < sizeof(kUartPreset) - 1; i++)
    uart_enqueue(static_cast<uint8_t>(kUartPreset[i]));
}

void finish_uart() {
  memset(uart_queue.data, 0, sizeof(uart_queue.data));
  uart_queue.front = 0;
  uart_queue.rear = 0;
}

// Each back-end that needs start-up or shut-down work adds its call here,
// after the UART's.
void init_device() {
  init_uart();
  init_sd();
}

void finish_device() {
  finish_uart();
  finish_sd();
}
