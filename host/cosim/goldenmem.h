// Golden memory: the host's second copy of guest RAM with one flag byte per
// data byte, filled with the loaded image at start-up; and the page-walk and
// atomic-operation helpers a simulated board asks for.
#pragma once

#include <cstdint>

extern uint8_t* pmem;
extern uint8_t* pmem_flag;
extern uint64_t pmem_size;
extern uint8_t* ref_golden_mem;
extern bool lr_valid;
extern uint64_t lr_addr;

// Commands of amo_helper.
enum AmoCommand : uint8_t {
  AMO_SWAP = 4,
  AMO_LR = 6,
  AMO_SC = 7,
  AMO_ADD = 8,
  AMO_XOR = 9,
  AMO_OR = 10,
  AMO_AND = 11,
  AMO_MIN = 12,
  AMO_MAX = 13,
  AMO_MINU = 14,
  AMO_MAXU = 15,
};

// Maps golden memory as large as the RAM image and copies the image in.
// Stops the program when the mapping cannot be had.
void init_goldenmem();
void goldenmem_finish();

bool in_pmem(uint64_t addr);
uint8_t* guest_to_host(uint64_t offset);

extern "C" {
void update_goldenmem(uint64_t addr, const void* data, uint64_t mask, int32_t len, uint8_t flag);
void read_goldenmem(uint64_t addr, uint64_t* data, int32_t len, uint64_t* flag);
uint8_t pte_helper(uint64_t satp_ppn, uint64_t vpn, uint64_t* pte, uint8_t* level);
uint64_t amo_helper(uint8_t cmd, uint64_t addr, uint64_t wdata, uint8_t mask);
}
