// The platform's device tree: its source text, conversion to a blob and back
// through the device-tree compiler, and the readers that take values out of
// a blob.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "riscv/abstract_device.h"
#include "riscv/reg.h"

class cfg_t;

// Reader results besides 0 (success) and libfdt's own negative codes.
constexpr int FDT_READ_UNREADABLE = -19;  // a property or cell count missing or too short
constexpr int FDT_READ_INVALID = -22;     // not a request the reader can serve

// Source text of the platform: the harts of cfg, the memories of mems and
// device_nodes (the factories' node texts) inside the soc node.
std::string make_dts(size_t insns_per_rtc_tick, size_t cpu_hz, const cfg_t* cfg,
                     const std::vector<std::pair<reg_t, abstract_mem_t*>>& mems,
                     const std::string& device_nodes);

// The blob dtc makes from source text, and the source text it makes from a
// blob.  Any failure prints one line on standard error and ends the process
// with status 1.
std::string dts_to_dtb(const std::string& dts);
std::string dtb_to_dts(const std::string& dtb);

int fdt_get_offset(const void* fdt, const char* path);
int fdt_get_first_subnode(const void* fdt, int node);
int fdt_get_next_subnode(const void* fdt, int node);

// Address and size from property prop_name of a node, with the cell counts
// of its parent; addr and size may be null.
int fdt_get_node_addr_size(const void* fdt, int node, reg_t* addr, reg_t* size,
                           const char* prop_name);

// The first node compatible with the string: its base address and, for the
// interrupt controller and the UART, its device properties.
int fdt_parse_clint(const void* fdt, reg_t* base, const char* compatible);
int fdt_parse_plic(const void* fdt, reg_t* base, uint32_t* ndev, const char* compatible);
int fdt_parse_ns16550(const void* fdt, reg_t* base, uint32_t* reg_shift, uint32_t* reg_io_width,
                      uint32_t* irq, const char* compatible);

// Properties of a cpu node.  The strings point into the blob.
int fdt_parse_pmp_num(const void* fdt, int cpu_node, reg_t* pmp_num);
int fdt_parse_pmp_alignment(const void* fdt, int cpu_node, reg_t* pmp_align);
int fdt_parse_mmu_type(const void* fdt, int cpu_node, const char** mmu_type);
int fdt_parse_isa(const void* fdt, int cpu_node, const char** isa);
int fdt_parse_hartid(const void* fdt, int cpu_node, uint32_t* hartid);
