// CSR numbers used by the core and the operations on the CSR image that the
// core calls. The CSR set itself, its read and write rules, trap entry,
// translation, PMP/PMA, AIA and triggers live in src/isa/riscv64/system.
#ifndef VOREL_CSR_H
#define VOREL_CSR_H

#include "isa-def.h"

enum {
  CSR_FFLAGS = 0x001, CSR_FRM = 0x002, CSR_FCSR = 0x003,
  CSR_VSTART = 0x008, CSR_VXSAT = 0x009, CSR_VXRM = 0x00a, CSR_VCSR = 0x00f,
  CSR_SSTATUS = 0x100, CSR_SENVCFG = 0x10a, CSR_STVEC = 0x105,
  CSR_SCOUNTEREN = 0x106, CSR_SSCRATCH = 0x140, CSR_SEPC = 0x141,
  CSR_SCAUSE = 0x142, CSR_STVAL = 0x143, CSR_SIP = 0x144, CSR_STIMECMP = 0x14d,
  CSR_SISELECT = 0x150, CSR_SIREG = 0x151, CSR_STOPEI = 0x15c,
  CSR_SATP = 0x180,
  CSR_VSSTATUS = 0x200, CSR_VSTVEC = 0x205, CSR_VSSCRATCH = 0x240,
  CSR_VSEPC = 0x241, CSR_VSCAUSE = 0x242, CSR_VSTVAL = 0x243,
  CSR_VSTIMECMP = 0x24d, CSR_VSISELECT = 0x250, CSR_VSIREG = 0x251,
  CSR_VSTOPEI = 0x25c, CSR_VSATP = 0x280,
  CSR_MSTATUS = 0x300, CSR_MISA = 0x301, CSR_MEDELEG = 0x302,
  CSR_MIDELEG = 0x303, CSR_MIE = 0x304, CSR_MTVEC = 0x305,
  CSR_MCOUNTEREN = 0x306, CSR_MVIEN = 0x308, CSR_MVIP = 0x309,
  CSR_MENVCFG = 0x30a, CSR_MCOUNTINHIBIT = 0x320, CSR_MHPMEVENT3 = 0x323,
  CSR_MSCRATCH = 0x340, CSR_MEPC = 0x341, CSR_MCAUSE = 0x342,
  CSR_MTVAL = 0x343, CSR_MIP = 0x344, CSR_MTINST = 0x34a, CSR_MTVAL2 = 0x34b,
  CSR_MISELECT = 0x350, CSR_MIREG = 0x351, CSR_MTOPEI = 0x35c,
  CSR_PMPCFG0 = 0x3a0, CSR_PMPCFG2 = 0x3a2, CSR_PMPADDR0 = 0x3b0,
  CSR_HSTATUS = 0x600, CSR_HEDELEG = 0x602, CSR_HIDELEG = 0x603,
  CSR_HCOUNTEREN = 0x606, CSR_HVIEN = 0x608, CSR_HVICTL = 0x609,
  CSR_HENVCFG = 0x60a, CSR_HTIMEDELTA = 0x605, CSR_HVIPRIO1 = 0x646,
  CSR_HVIPRIO2 = 0x647, CSR_HTVAL = 0x643, CSR_HTINST = 0x64a,
  CSR_HGATP = 0x680,
  CSR_TSELECT = 0x7a0, CSR_TDATA1 = 0x7a1, CSR_TDATA2 = 0x7a2,
  CSR_TINFO = 0x7a4,
  CSR_MNSCRATCH = 0x740, CSR_MNEPC = 0x741, CSR_MNCAUSE = 0x742,
  CSR_MNSTATUS = 0x744,
  CSR_MCYCLE = 0xb00, CSR_MINSTRET = 0xb02, CSR_MHPMCOUNTER3 = 0xb03,
  CSR_MFLUSHPWR = 0xbc1,
  CSR_HPMCOUNTER3 = 0xc03, CSR_VL = 0xc20, CSR_VTYPE = 0xc21,
  CSR_VLENB = 0xc22,
  CSR_SCOUNTOVF = 0xda0, CSR_STOPI = 0xdb0,
  CSR_HGEIP = 0xe12, CSR_VSTOPI = 0xeb0,
  CSR_MVENDORID = 0xf11, CSR_MARCHID = 0xf12, CSR_MIMPID = 0xf13,
  CSR_MHARTID = 0xf14, CSR_MTOPI = 0xfb0,
};

// PMA configuration and address registers (custom numbers).
enum { CSR_PMACFG0 = 0x7c0, CSR_PMAADDR0 = 0x7c8 };

#define MSTATUS_SD (1ULL << 63)

/* ---- operations provided by src/isa/riscv64/system -------------------- */

// Marks the implemented CSRs and sets v := 0.
void init_csr();
// Sets the reset fields of the custom CSRs.
void init_custom_csr();
void init_smstateen();
// Refreshes the mirror words of `cpu` from the CSR image.
void csr_prepare();
// Value of mip as a CSR read composes it.
word_t get_mip();
// Value of hideleg as a CSR read composes it.
word_t get_hideleg();
// Recomputes the translation modes that decode depends on; true when the
// data-access decision changed.
bool update_mmu_state();
// Writes the default PMA regions.
void init_pma();
// Creates the trigger module (5 entries) and resets tselect and tinfo.
void init_trigger();
// AIA reset and top-interrupt recomputation.
void init_iprio();
void isa_update_mtopi();
void isa_update_stopi();
void isa_update_vstopi();
// Configuration byte and address register of PMP / PMA entry i.
uint8_t pmpcfg_from_index(int i);
word_t pmpaddr_from_index(int i);
uint8_t pmacfg_from_index(int i);
word_t pmaaddr_from_index(int i);

/* ---- operations of the core (src/isa/riscv64) ------------------------- */

// Writes the mirror words of `cpu` into the CSR image after a register
// block came in.
void csr_writeback();

// Keeps the cached dynamic rounding mode equal to frm (floating-point unit).
void fp_update_rm_cache(uint32_t rm);

#endif
