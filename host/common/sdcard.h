// SD-card back-end of a simulated board.  No card image is ever opened, so
// every access warns.
#pragma once

#include <cstdint>
#include <cstdio>

extern FILE* fp;  // the SD card image; stays null

void init_sd();
void finish_sd();
void check_sdcard();

extern "C" {
void sd_setaddr(uint32_t addr);
void sd_read(uint32_t* data);
}
