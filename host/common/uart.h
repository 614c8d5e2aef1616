// UART input of a simulated board, read from the ring of common/device.h.
#pragma once

#include <cstdint>

// Four hours of run time: before that the legacy reader hands out nothing.
constexpr uint32_t kUartLegacyQuietMs = 14400000;

uint8_t uart_getc();

extern "C" void uart_getc_legacy(uint8_t* ch);

// The two readers at an explicit run-clock value (milliseconds).
uint8_t uart_getc_at(uint32_t now_ms);
void uart_getc_legacy_at(uint32_t now_ms, uint8_t* ch);

// Puts the readers' last times shown and the preset position back to their
// start values, which the process otherwise keeps to its end (for tests
// that run the readers more than once in a process).
void uart_reset_readers();
