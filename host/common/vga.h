// Frame-buffer back-end of a simulated board: accepts pixels and drops them.
#pragma once

#include <cstdint>

extern "C" {
void put_pixel(uint32_t pixel);
void vmem_sync(uint32_t vaddr, uint32_t pixel);
void poll_event();
}
