// Board device back-ends.  Start-up and shut-down call init_device and
// finish_device, which bring up and clear every back-end in turn.
#pragma once

#include <cstdint>

constexpr int kUartQueueSize = 1024;

// The UART input ring: empty when front == rear, full when
// (rear + 1) % 1024 == front.
struct UartQueue {
  uint8_t data[kUartQueueSize];
  int32_t front;
  int32_t rear;
};
extern UartQueue uart_queue;

// Appends one byte; a byte that finds the ring full is dropped (false).
bool uart_enqueue(uint8_t ch);

void init_uart();    // queues the preset input "root\n"
void finish_uart();  // zeroes the ring and both indices

void init_device();
void finish_device();
