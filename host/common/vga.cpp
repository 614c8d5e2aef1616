/*
 * Frame-buffer, sync and event entry points that each do nothing.
 */
#include "common/vga.h"

extern "C" void put_pixel(uint32_t) {}

extern "C" void vmem_sync(uint32_t, uint32_t) {}

extern "C" void poll_event() {}
