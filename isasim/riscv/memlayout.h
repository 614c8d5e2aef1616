// Memory-layout and hart-id option text to configuration records, the
// memories of a layout, file reading into memory and the simulator's usage
// text.  Every function that rejects its input prints a message on standard
// error and ends the process (the size-only overflow of parse_mem_layout
// throws instead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "riscv/abstract_device.h"
#include "riscv/cfg.h"

// Base of a size-only layout.
constexpr reg_t DRAM_BASE = 0x80000000;
// The last byte of a memory region must lie below 2^MAX_PADDR_BITS.
constexpr int MAX_PADDR_BITS = 32;

// (base, new mem_t(size)) for every region, in order; the caller owns them.
std::vector<std::pair<reg_t, abstract_mem_t*>> make_mems(const std::vector<mem_cfg_t>& layout);

// The region widened to whole 4 KiB pages (with a warning when that changed
// it); ends the process when the result is empty, wraps or reaches 2^32.
mem_cfg_t create_mem_region(unsigned long long base, unsigned long long size);

// Leading zero bits of x (0 for x = 0).
int clz(uint64_t x);

// "<MiB>" (at DRAM_BASE) or "<base>:<size>,<base>:<size>..." with
// overlapping regions merged.
std::vector<mem_cfg_t> parse_mem_layout(const char* arg);
// "<id>,<id>,..." sorted ascending; no id, a negative or a repeated id ends
// the process.
std::vector<size_t> parse_hartids(const char* arg);

bool sort_mem_region(const mem_cfg_t& a, const mem_cfg_t& b);
bool check_mem_overlap(const mem_cfg_t& L, const mem_cfg_t& R);
bool check_if_merge_covers_64bit_space(const mem_cfg_t& L, const mem_cfg_t& R);
mem_cfg_t merge_mem_regions(const mem_cfg_t& L, const mem_cfg_t& R);
std::vector<mem_cfg_t> merge_overlapping_memory_regions(std::vector<mem_cfg_t> mems);

// Decimal value of the whole text; anything after the digits prints the
// usage text and ends with status 1.
unsigned long atoul_safe(const char* s);
// As atoul_safe; 0 is refused the same way.
unsigned long atoul_nonzero_safe(const char* s);

bool check_file_exists(const char* path);
// Size in bytes, or -1 when the file cannot be opened.
long get_file_size(const char* path);
// length bytes from file_offset into mem at mem_offset; a short file leaves
// the rest zero.
void read_file_bytes(const char* path, size_t file_offset, abstract_mem_t* mem, size_t mem_offset,
                     size_t length);

[[noreturn]] void help(int exit_code = 1);
[[noreturn]] void suggest_help();
