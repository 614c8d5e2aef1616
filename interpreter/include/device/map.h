// Device space: registries of memory-mapped and port-I/O ranges, the device
// backing store, the flash and the core-local timer.
#ifndef VOREL_DEVICE_MAP_H
#define VOREL_DEVICE_MAP_H

#include "common.h"

typedef void (*io_callback_t)(uint32_t offset, int len, bool is_write);

enum { SKIP_FREE = 0, MMIO_READ = 1, MMIO_WRITE = 2, MMIO_EXEC = 4 };

typedef struct IOMap {
  const char *name;
  paddr_t low;
  paddr_t high;
  uint8_t *space;
  int mmio_diff_type;
  io_callback_t callback;
} IOMap;

uint8_t *new_space(int size);

void add_mmio_map(const char *name, paddr_t addr, void *space, uint32_t len,
                  io_callback_t callback);
void add_mmio_map_with_diff(const char *name, paddr_t addr, void *space, uint32_t len,
                            int diff_type, io_callback_t callback);
void add_pio_map(const char *name, ioaddr_t addr, void *space, uint32_t len,
                 io_callback_t callback);
void add_pio_map_with_diff(const char *name, ioaddr_t addr, void *space, uint32_t len,
                           int diff_type, io_callback_t callback);

bool is_in_mmio(paddr_t addr);
bool mmio_is_real_device(paddr_t addr);
word_t mmio_read(paddr_t addr, int len);
void mmio_write(paddr_t addr, int len, word_t data);
uint32_t pio_read(ioaddr_t port, int len);
void pio_write(ioaddr_t port, int len, uint32_t data);

word_t map_read(paddr_t addr, int len, IOMap *map);
void map_write(paddr_t addr, int len, word_t data, IOMap *map);

void init_device();
// Per-instruction hook of the execution loop. No device of these builds
// advances by itself, so it does nothing, inline so that it costs nothing.
inline void device_update() {}
void set_device_update_flag();
void sdl_clear_event_queue();
void dev_raise_intr();

// Flash.
void init_flash();
void load_flash_contents(const char *path);
uint8_t *get_flash_base();
uint64_t get_flash_size();

// Core-local timer.
#define CLINT_MTIMECMP 0x4000
#define CLINT_MTIME 0xBFF8
void init_clint();
void init_riscv_timer();
void init_mtimer_regs(void *mtime, void *mtimecmp);
uint64_t get_mtime();
uint64_t get_htime();
void set_mtime(uint64_t value);
// Brings the timer up to date, around every instruction and on timer
// accesses. Time advances only through guest stores to mtime, so there is
// nothing to do; inline, the calls cost nothing.
inline void update_riscv_timer() {}
void timer_wait_for_interrupt();
int get_riscv_timer_interrupt();

// Host alarm.
typedef void (*alarm_handler_t)();
void add_alarm_handle(alarm_handler_t h);
void init_alarm();

#endif
