// CSR field masks as the RISC-V privileged architecture manual places them,
// written out here so that tests check the simulator's fields against the
// manual rather than against its own tables.
#pragma once

#include <cstdint>

namespace isa_bits {
// mstatus / sstatus / vsstatus
constexpr uint64_t MSTATUS_SIE = 0x2;              // bit 1
constexpr uint64_t MSTATUS_MIE = 0x8;              // bit 3
constexpr uint64_t MSTATUS_SPIE = 0x20;            // bit 5
constexpr uint64_t MSTATUS_MPIE = 0x80;            // bit 7
constexpr uint64_t MSTATUS_SPP = 0x100;            // bit 8
constexpr uint64_t MSTATUS_VS = 0x600;             // bits 10:9
constexpr uint64_t MSTATUS_MPP = 0x1800;           // bits 12:11
constexpr uint64_t MSTATUS_FS = 0x6000;            // bits 14:13
constexpr uint64_t MSTATUS_MPRV = 0x20000;         // bit 17
constexpr uint64_t MSTATUS_SUM = 0x40000;          // bit 18
constexpr uint64_t MSTATUS_MXR = 0x80000;          // bit 19
constexpr uint64_t MSTATUS_TVM = 0x100000;         // bit 20
constexpr uint64_t MSTATUS_TW = 0x200000;          // bit 21
constexpr uint64_t MSTATUS_TSR = 0x400000;         // bit 22
constexpr uint64_t MSTATUS_SPELP = 0x800000;       // bit 23
constexpr uint64_t MSTATUS_SDT = 0x1000000;        // bit 24
constexpr uint64_t MSTATUS_GVA = 0x4000000000;     // bit 38
constexpr uint64_t MSTATUS_MPV = 0x8000000000;     // bit 39
constexpr uint64_t MSTATUS_MPELP = 0x20000000000;  // bit 41
constexpr uint64_t MSTATUS_MDT = 0x40000000000;    // bit 42
// mnstatus
constexpr uint64_t MNSTATUS_NMIE = 0x8;     // bit 3
constexpr uint64_t MNSTATUS_MNPV = 0x80;    // bit 7
constexpr uint64_t MNSTATUS_MNPP = 0x1800;  // bits 12:11
// mip / mie
constexpr uint64_t MIP_SSIP = 0x2;       // bit 1
constexpr uint64_t MIP_VSSIP = 0x4;      // bit 2
constexpr uint64_t MIP_MSIP = 0x8;       // bit 3
constexpr uint64_t MIP_STIP = 0x20;      // bit 5
constexpr uint64_t MIP_VSTIP = 0x40;     // bit 6
constexpr uint64_t MIP_MTIP = 0x80;      // bit 7
constexpr uint64_t MIP_SEIP = 0x200;     // bit 9
constexpr uint64_t MIP_VSEIP = 0x400;    // bit 10
constexpr uint64_t MIP_MEIP = 0x800;     // bit 11
constexpr uint64_t MIP_SGEIP = 0x1000;   // bit 12
constexpr uint64_t MIP_LCOFIP = 0x2000;  // bit 13
// hstatus
constexpr uint64_t HSTATUS_GVA = 0x40;       // bit 6
constexpr uint64_t HSTATUS_SPV = 0x80;       // bit 7
constexpr uint64_t HSTATUS_SPVP = 0x100;     // bit 8
constexpr uint64_t HSTATUS_HU = 0x200;       // bit 9
constexpr uint64_t HSTATUS_VTVM = 0x100000;  // bit 20
constexpr uint64_t HSTATUS_VTW = 0x200000;   // bit 21
constexpr uint64_t HSTATUS_VTSR = 0x400000;  // bit 22
// menvcfg / senvcfg / henvcfg
constexpr uint64_t ENVCFG_LPE = 0x4;                   // bit 2
constexpr uint64_t ENVCFG_SSE = 0x8;                   // bit 3
constexpr uint64_t ENVCFG_CBIE = 0x30;                 // bits 5:4
constexpr uint64_t ENVCFG_CBCFE = 0x40;                // bit 6
constexpr uint64_t ENVCFG_CBZE = 0x80;                 // bit 7
constexpr uint64_t ENVCFG_PMM = 0x300000000;           // bits 33:32
constexpr uint64_t ENVCFG_DTE = 0x0800000000000000;    // bit 59
constexpr uint64_t ENVCFG_ADUE = 0x2000000000000000;   // bit 61
constexpr uint64_t ENVCFG_PBMTE = 0x4000000000000000;  // bit 62
constexpr uint64_t ENVCFG_STCE = 0x8000000000000000;   // bit 63
}  // namespace isa_bits
