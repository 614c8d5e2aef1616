/*
 * The REF API: the one interface between the host and a reference model.
 *
 * A reference model is a shared library that exports the plain C functions
 * listed in COSIM_API_FUNCTIONS below.  The host opens one such library per
 * run, looks the functions up by name in slot order and drives the model
 * through them.  This header is shared by the host and by every REF library,
 * so it compiles as C17 and as C++20.
 *
 * Records are plain little-endian layouts with natural alignment; every size
 * and offset is pinned so that a change shows up at compile time on both
 * sides.
 */
#ifndef BOARDCHECK_COSIM_API_H
#define BOARDCHECK_COSIM_API_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
#define COSIM_API_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define COSIM_API_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* A REF library built with hidden visibility exports its API through the
 * prototypes below, which carry default visibility. */
#define COSIM_EXPORT __attribute__((visibility("default")))

/* The dlopen flag that lets a REF library bind its own symbols first
 * (<dlfcn.h> names it).  AddressSanitizer refuses RTLD_DEEPBIND: its build
 * opens the library without it. */
#ifdef BOARDCHECK_SANITIZE_ADDRESS
#define COSIM_REF_DEEPBIND 0
#else
#define COSIM_REF_DEEPBIND RTLD_DEEPBIND
#endif

/* ---- direction of the copy functions ------------------------------------ */

/* From the REF into the caller's buffer. */
#define COSIM_TO_DUT 0
/* From the caller's buffer into the REF. */
#define COSIM_TO_REF 1

/* ---- register block ------------------------------------------------------ */

/* Sizes of the pieces of a register block, in bytes. */
#define COSIM_BASE_SIZE (8 * (32 + 32 + 1 + 6 + 11 + 1 + 1)) /* gpr fpr mode csrs pc fcsr */
#define COSIM_RVH_EXT_REG_SIZE (8 * (1 + 16))                /* v, hypervisor csrs */
#define COSIM_RVV_EXT_REG_SIZE (8 * (64 + 7))                /* vr, vector csrs */
#define COSIM_TRIGGER_REG_SIZE (8 * 3)                       /* tselect tdata1 tinfo */

/* The host's form: 832 bytes, 104 words. */
#define COSIM_HOST_REG_SIZE (COSIM_BASE_SIZE + COSIM_RVH_EXT_REG_SIZE + COSIM_TRIGGER_REG_SIZE)
/* The vector form of the default interpreter builds: 1,400 bytes. */
#define COSIM_VEC_REG_SIZE (COSIM_HOST_REG_SIZE + COSIM_RVV_EXT_REG_SIZE)

/* Words 0 to 99, common to both forms. */
#define COSIM_REG_BLOCK_COMMON_FIELDS \
  uint64_t gpr[32]; \
  uint64_t fpr[32]; \
  uint64_t mode; \
  uint64_t mstatus, sstatus, mepc, sepc, mtval, stval, mtvec, stvec, mcause, scause, satp, mip, \
      mie, mscratch, sscratch, mideleg, medeleg; \
  uint64_t pc; \
  uint64_t v; \
  uint64_t mtval2, mtinst, hstatus, hideleg, hedeleg, hcounteren, htval, htinst, hgatp, vsstatus, \
      vstvec, vsepc, vscause, vstval, vsatp, vsscratch;

/* Host form of the register block. */
typedef struct CosimRegBlock {
  COSIM_REG_BLOCK_COMMON_FIELDS
  uint64_t fcsr;
  uint64_t tselect, tdata1, tinfo;
} CosimRegBlock;

/* Vector form: the vector registers and CSRs sit before fcsr. */
typedef struct CosimVecRegBlock {
  COSIM_REG_BLOCK_COMMON_FIELDS
  uint64_t vr[32][2]; /* 32 vector registers of 16 bytes */
  uint64_t vstart, vxsat, vxrm, vcsr, vl, vtype, vlenb;
  uint64_t fcsr;
  uint64_t tselect, tdata1, tinfo;
} CosimVecRegBlock;

/* Number of 64-bit words in the CSR image of cosim_csrcpy (indexed by CSR
 * number). */
#define COSIM_CSR_IMAGE_WORDS 4096

/* ---- records --------------------------------------------------------------- */

/* Input of cosim_guided_exec. */
typedef struct ExecutionGuide {
  bool force_raise_exception;
  uint64_t exception_num;
  uint64_t mtval;
  uint64_t stval;
  uint64_t mtval2;
  uint64_t htval;
  uint64_t vstval;
  bool force_set_jump_target;
  uint64_t jump_target;
} ExecutionGuide;

/* Levels of interrupt sources that no CSR shows. */
typedef struct NonRegInterruptPending {
  bool platform_irp_meip;
  bool platform_irp_mtip;
  bool platform_irp_msip;
  bool platform_irp_seip;
  bool platform_irp_stip;
  bool platform_irp_vseip;
  bool platform_irp_vstip;
  bool from_aia_meip;
  bool from_aia_seip;
  bool lcofi_req;
} NonRegInterruptPending;

/* Delegation of the interrupt raised next, as the design chose it. */
typedef struct InterruptDelegate {
  bool interrupt_to_hs;
  bool interrupt_to_vs;
} InterruptDelegate;

/* Switches set through update_dynamic_config. */
typedef struct DynamicConfig {
  bool ignore_illegal_mem_access;
  bool debug_cosim;
  bool enable_store_log;
} DynamicConfig;

/* Load-reservation state exchanged by cosim_uarchstatus_sync / _cpy. */
typedef struct SyncState {
  uint64_t lrscValid;
  uint64_t lrscAddr;
} SyncState;

/* Interrupt-controller state pushed by cosim_sync_aia. */
typedef struct FromAIA {
  uint64_t mtopei;
  uint64_t stopei;
  uint64_t vstopei;
  uint64_t hgeip;
} FromAIA;

/* Query types of cosim_query_ref. */
#define REF_QUERY_MEM_EVENT 0

/* Answer of cosim_query_ref(REF_QUERY_MEM_EVENT). */
typedef struct MemEventQueryResult {
  uint64_t pc;
  bool mem_access;
  bool mem_access_is_load;
  uint64_t mem_access_vaddr;
} MemEventQueryResult;

/* ---- the functions, in slot order ------------------------------------------ */

/* What the host does when a function is missing from the library. */
#define COSIM_OPTIONAL 0     /* falls back or leaves the step out */
#define COSIM_REQUIRED 1     /* start-up stops */
#define COSIM_REQUIRED_RAM 2 /* start-up stops while the RAM size is not 0 */

/*
 * What the host does without an optional function:
 *   cosim_load_flash / _v2     uses the other (v2 preferred); without both the
 *                              first commit stops
 *   cosim_status               records without a trap never end the run
 *   cosim_close                nothing is called before the library closes
 *   cosim_skip_one             a cosim_regcpy pair (out, then in with pc moved)
 *   cosim_guided_exec          cosim_exec(1)
 *   cosim_memcpy_init          cosim_memcpy
 *   cosim_raise_nmi_intr,
 *   cosim_virtual_interrupt_is_hvictl_inject   a notice is printed
 *   cosim_interrupt_delegate, cosim_non_reg_interrupt_pending,
 *   cosim_raise_mhpmevent_overflow             the step is left out
 *   cosim_raise_critical_error                 the answer counts as false
 *   cosim_disambiguation_state                 the answer counts as false
 *   the rest                                   never called by this host
 *
 * X(slot, name, member, need, result, host_params, ref_params)
 *   name         exported symbol
 *   member       the host proxy's field for it (used in failure messages)
 *   need         COSIM_OPTIONAL, COSIM_REQUIRED or COSIM_REQUIRED_RAM
 *   host_params  parameter list as the host calls it
 *   ref_params   parameter list a REF library defines it with
 */
#define COSIM_API_FUNCTIONS(X) \
  X(0, cosim_init, ref_init, COSIM_REQUIRED, void, (void), (void)) \
  X(1, cosim_regcpy, ref_regcpy, COSIM_REQUIRED, void, \
    (void *dut, bool direction, bool on_demand), (void *dut, bool direction, bool on_demand)) \
  X(2, cosim_csrcpy, ref_csrcpy, COSIM_REQUIRED, void, (void *dut, bool direction), \
    (void *dut, bool direction)) \
  X(3, cosim_memcpy, ref_memcpy, COSIM_REQUIRED, void, \
    (uint64_t addr, void *buf, uint64_t n, bool direction), \
    (uint64_t addr, void *buf, uint64_t n, bool direction)) \
  X(4, cosim_exec, ref_exec, COSIM_REQUIRED, void, (uint64_t n), (uint64_t n)) \
  X(5, cosim_display, ref_reg_display, COSIM_REQUIRED, void, (void), (void)) \
  X(6, update_dynamic_config, update_config, COSIM_REQUIRED, void, (DynamicConfig * config), \
    (DynamicConfig * config)) \
  X(7, cosim_uarchstatus_sync, uarchstatus_sync, COSIM_REQUIRED, void, (SyncState * sync), \
    (SyncState * sync)) \
  X(8, cosim_store_commit, store_commit, COSIM_REQUIRED, int32_t, \
    (uint64_t * saddr, uint64_t * sdata, uint8_t * smask), \
    (uint64_t * saddr, uint64_t * sdata, uint8_t * smask)) \
  X(9, cosim_raise_intr, raise_intr, COSIM_REQUIRED, void, (uint64_t no), (uint64_t no)) \
  X(10, cosim_load_flash, load_flash_bin, COSIM_OPTIONAL, void, (const char *path, uint64_t size), \
    (const char *path, uint64_t size)) \
  X(11, cosim_load_flash_v2, load_flash_bin_v2, COSIM_OPTIONAL, void, \
    (const void *bytes, uint64_t size), (const void *bytes, uint64_t size)) \
  X(12, cosim_status, ref_status, COSIM_OPTIONAL, int32_t, (void), (void)) \
  X(13, cosim_close, ref_close, COSIM_OPTIONAL, void, (void), (void)) \
  X(14, cosim_set_ramsize, ref_set_ramsize, COSIM_REQUIRED_RAM, void, (uint64_t size), \
    (uint64_t size)) \
  X(15, cosim_set_mhartid, ref_set_mhartid, COSIM_OPTIONAL, void, (int32_t hartid), \
    (int32_t hartid)) \
  X(16, cosim_put_gmaddr, ref_put_gmaddr, COSIM_OPTIONAL, void, (void *addr), (void *addr)) \
  X(17, cosim_skip_one, ref_skip_one, COSIM_OPTIONAL, void, \
    (bool is_rvc, bool wen, uint32_t dest, uint64_t data), \
    (bool is_rvc, bool wen, uint32_t dest, uint64_t data)) \
  X(18, cosim_guided_exec, ref_guided_exec, COSIM_OPTIONAL, void, (ExecutionGuide * guide), \
    (ExecutionGuide * guide)) \
  X(19, cosim_memcpy_init, ref_memcpy_init, COSIM_OPTIONAL, void, \
    (uint64_t addr, void *buf, uint64_t n, bool direction), \
    (uint64_t addr, void *buf, uint64_t n, bool direction)) \
  X(20, cosim_raise_nmi_intr, raise_nmi_intr, COSIM_OPTIONAL, void, (bool has_nmi), \
    (bool has_nmi)) \
  X(21, cosim_virtual_interrupt_is_hvictl_inject, virtual_interrupt_is_hvictl_inject, \
    COSIM_OPTIONAL, void, (bool inject), (bool inject)) \
  X(22, cosim_interrupt_delegate, interrupt_delegate, COSIM_OPTIONAL, void, \
    (InterruptDelegate * delegate), (InterruptDelegate * delegate)) \
  X(23, cosim_disambiguation_state, disambiguation_state, COSIM_OPTIONAL, int32_t, (void), (void)) \
  X(24, cosim_non_reg_interrupt_pending, non_reg_interrupt_pending, COSIM_OPTIONAL, void, \
    (NonRegInterruptPending * pending), (NonRegInterruptPending * pending)) \
  X(25, cosim_raise_mhpmevent_overflow, raise_mhpmevent_overflow, COSIM_OPTIONAL, void, \
    (uint64_t vec), (uint64_t vec)) \
  X(26, cosim_raise_critical_error, raise_critical_error, COSIM_OPTIONAL, bool, (void), (void)) \
  X(27, cosim_get_store_event_other_info, get_store_event_other_info, COSIM_OPTIONAL, void, \
    (void *info), (void *info)) \
  X(28, cosim_sync_aia, sync_aia, COSIM_OPTIONAL, void, (FromAIA * src), (FromAIA * src)) \
  X(29, cosim_sync_custom_mflushpwr, sync_custom_mflushpwr, COSIM_OPTIONAL, void, \
    (bool l2_flush_done), (bool l2_flush_done)) \
  X(30, cosim_get_vec_load_vdNum, get_vec_load_vdNum, COSIM_OPTIONAL, int32_t, (void), (void)) \
  X(31, cosim_get_vec_load_dual_goldenmem_reg, get_vec_load_dual_goldenmem_reg, COSIM_OPTIONAL, \
    void *, (void), (void *reg_ptr)) \
  X(32, cosim_update_vec_load_pmem, update_vec_load_pmem, COSIM_OPTIONAL, void, (void), (void))

#define COSIM_API_SLOT_COUNT 33

/* Pointer types as the host holds them: cosim_init_fn, cosim_regcpy_fn, ... */
#define COSIM_API_X_TYPEDEF(slot, name, member, need, result, host_params, ref_params) \
  typedef result(*name##_fn) host_params;
COSIM_API_FUNCTIONS(COSIM_API_X_TYPEDEF)
#undef COSIM_API_X_TYPEDEF

/* The exports as a REF library defines them.  The host binds them with
 * dlsym and never calls one by name; it has its own start-up function named
 * cosim_init with C++ linkage, so host code (COSIM_API_HOST_SIDE) does not
 * see these prototypes. */
#ifndef COSIM_API_HOST_SIDE
#define COSIM_API_X_DECLARE(slot, name, member, need, result, host_params, ref_params) \
  COSIM_EXPORT result name ref_params;
COSIM_API_FUNCTIONS(COSIM_API_X_DECLARE)
#undef COSIM_API_X_DECLARE

/* Further exports of the reference interpreter that the host does not look
 * up. */
COSIM_EXPORT void cosim_uarchstatus_cpy(SyncState *dut, bool direction);
COSIM_EXPORT void cosim_query_ref(void *result_buffer, uint32_t type);
COSIM_EXPORT void cosim_enable_debug(void);
COSIM_EXPORT void cosim_runahead_init(void);
COSIM_EXPORT void cosim_get_backed_memory(void *backed_pmem, size_t n);
#endif /* COSIM_API_HOST_SIDE */

/* ---- layout pins ------------------------------------------------------------ */

#define COSIM_API_AT(type, field, off) \
  COSIM_API_STATIC_ASSERT(offsetof(type, field) == (off), #type "." #field " offset")
#define COSIM_API_WORD(type, field, index) COSIM_API_AT(type, field, 8 * (index))

COSIM_API_STATIC_ASSERT(COSIM_BASE_SIZE == 672, "base size");
COSIM_API_STATIC_ASSERT(COSIM_HOST_REG_SIZE == 832, "host register block size");
COSIM_API_STATIC_ASSERT(COSIM_VEC_REG_SIZE == 1400, "vector register block size");
COSIM_API_STATIC_ASSERT(sizeof(CosimRegBlock) == COSIM_HOST_REG_SIZE, "CosimRegBlock size");
COSIM_API_STATIC_ASSERT(sizeof(CosimVecRegBlock) == COSIM_VEC_REG_SIZE, "CosimVecRegBlock size");

/* Words 0 to 99 of both forms. */
#define COSIM_API_PIN_COMMON(T) \
  COSIM_API_WORD(T, gpr, 0); \
  COSIM_API_WORD(T, fpr, 32); \
  COSIM_API_WORD(T, mode, 64); \
  COSIM_API_WORD(T, mstatus, 65); \
  COSIM_API_WORD(T, sstatus, 66); \
  COSIM_API_WORD(T, mepc, 67); \
  COSIM_API_WORD(T, sepc, 68); \
  COSIM_API_WORD(T, mtval, 69); \
  COSIM_API_WORD(T, stval, 70); \
  COSIM_API_WORD(T, mtvec, 71); \
  COSIM_API_WORD(T, stvec, 72); \
  COSIM_API_WORD(T, mcause, 73); \
  COSIM_API_WORD(T, scause, 74); \
  COSIM_API_WORD(T, satp, 75); \
  COSIM_API_WORD(T, mip, 76); \
  COSIM_API_WORD(T, mie, 77); \
  COSIM_API_WORD(T, mscratch, 78); \
  COSIM_API_WORD(T, sscratch, 79); \
  COSIM_API_WORD(T, mideleg, 80); \
  COSIM_API_WORD(T, medeleg, 81); \
  COSIM_API_WORD(T, pc, 82); \
  COSIM_API_WORD(T, v, 83); \
  COSIM_API_WORD(T, mtval2, 84); \
  COSIM_API_WORD(T, mtinst, 85); \
  COSIM_API_WORD(T, hstatus, 86); \
  COSIM_API_WORD(T, hideleg, 87); \
  COSIM_API_WORD(T, hedeleg, 88); \
  COSIM_API_WORD(T, hcounteren, 89); \
  COSIM_API_WORD(T, htval, 90); \
  COSIM_API_WORD(T, htinst, 91); \
  COSIM_API_WORD(T, hgatp, 92); \
  COSIM_API_WORD(T, vsstatus, 93); \
  COSIM_API_WORD(T, vstvec, 94); \
  COSIM_API_WORD(T, vsepc, 95); \
  COSIM_API_WORD(T, vscause, 96); \
  COSIM_API_WORD(T, vstval, 97); \
  COSIM_API_WORD(T, vsatp, 98); \
  COSIM_API_WORD(T, vsscratch, 99)

COSIM_API_PIN_COMMON(CosimRegBlock);
COSIM_API_WORD(CosimRegBlock, fcsr, 100);
COSIM_API_WORD(CosimRegBlock, tselect, 101);
COSIM_API_WORD(CosimRegBlock, tdata1, 102);
COSIM_API_WORD(CosimRegBlock, tinfo, 103);

COSIM_API_PIN_COMMON(CosimVecRegBlock);
COSIM_API_AT(CosimVecRegBlock, vr, 800);
COSIM_API_AT(CosimVecRegBlock, vstart, 1312);
COSIM_API_AT(CosimVecRegBlock, vxsat, 1320);
COSIM_API_AT(CosimVecRegBlock, vxrm, 1328);
COSIM_API_AT(CosimVecRegBlock, vcsr, 1336);
COSIM_API_AT(CosimVecRegBlock, vl, 1344);
COSIM_API_AT(CosimVecRegBlock, vtype, 1352);
COSIM_API_AT(CosimVecRegBlock, vlenb, 1360);
COSIM_API_AT(CosimVecRegBlock, fcsr, 1368);
COSIM_API_AT(CosimVecRegBlock, tselect, 1376);
COSIM_API_AT(CosimVecRegBlock, tdata1, 1384);
COSIM_API_AT(CosimVecRegBlock, tinfo, 1392);

COSIM_API_STATIC_ASSERT(sizeof(bool) == 1, "one-byte flags");

COSIM_API_STATIC_ASSERT(sizeof(ExecutionGuide) == 72, "ExecutionGuide size");
COSIM_API_AT(ExecutionGuide, force_raise_exception, 0);
COSIM_API_AT(ExecutionGuide, exception_num, 8);
COSIM_API_AT(ExecutionGuide, mtval, 16);
COSIM_API_AT(ExecutionGuide, stval, 24);
COSIM_API_AT(ExecutionGuide, mtval2, 32);
COSIM_API_AT(ExecutionGuide, htval, 40);
COSIM_API_AT(ExecutionGuide, vstval, 48);
COSIM_API_AT(ExecutionGuide, force_set_jump_target, 56);
COSIM_API_AT(ExecutionGuide, jump_target, 64);

COSIM_API_STATIC_ASSERT(sizeof(NonRegInterruptPending) == 10, "NonRegInterruptPending size");
COSIM_API_AT(NonRegInterruptPending, platform_irp_meip, 0);
COSIM_API_AT(NonRegInterruptPending, platform_irp_mtip, 1);
COSIM_API_AT(NonRegInterruptPending, platform_irp_msip, 2);
COSIM_API_AT(NonRegInterruptPending, platform_irp_seip, 3);
COSIM_API_AT(NonRegInterruptPending, platform_irp_stip, 4);
COSIM_API_AT(NonRegInterruptPending, platform_irp_vseip, 5);
COSIM_API_AT(NonRegInterruptPending, platform_irp_vstip, 6);
COSIM_API_AT(NonRegInterruptPending, from_aia_meip, 7);
COSIM_API_AT(NonRegInterruptPending, from_aia_seip, 8);
COSIM_API_AT(NonRegInterruptPending, lcofi_req, 9);

COSIM_API_STATIC_ASSERT(sizeof(InterruptDelegate) == 2, "InterruptDelegate size");
COSIM_API_AT(InterruptDelegate, interrupt_to_hs, 0);
COSIM_API_AT(InterruptDelegate, interrupt_to_vs, 1);

COSIM_API_STATIC_ASSERT(sizeof(DynamicConfig) == 3, "DynamicConfig size");
COSIM_API_AT(DynamicConfig, ignore_illegal_mem_access, 0);
COSIM_API_AT(DynamicConfig, debug_cosim, 1);
COSIM_API_AT(DynamicConfig, enable_store_log, 2);

COSIM_API_STATIC_ASSERT(sizeof(SyncState) == 16, "SyncState size");
COSIM_API_AT(SyncState, lrscValid, 0);
COSIM_API_AT(SyncState, lrscAddr, 8);

COSIM_API_STATIC_ASSERT(sizeof(FromAIA) == 32, "FromAIA size");
COSIM_API_AT(FromAIA, mtopei, 0);
COSIM_API_AT(FromAIA, stopei, 8);
COSIM_API_AT(FromAIA, vstopei, 16);
COSIM_API_AT(FromAIA, hgeip, 24);

COSIM_API_STATIC_ASSERT(sizeof(MemEventQueryResult) == 24, "MemEventQueryResult size");
COSIM_API_AT(MemEventQueryResult, pc, 0);
COSIM_API_AT(MemEventQueryResult, mem_access, 8);
COSIM_API_AT(MemEventQueryResult, mem_access_is_load, 9);
COSIM_API_AT(MemEventQueryResult, mem_access_vaddr, 16);

#undef COSIM_API_PIN_COMMON
#undef COSIM_API_WORD
#undef COSIM_API_AT

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* BOARDCHECK_COSIM_API_H */
