// Build options of the interpreter.
//
// One header holds the option sets of the three library builds. A build
// selects its set by defining exactly one of VOREL_BUILD_DEFAULT,
// VOREL_BUILD_BMC or VOREL_BUILD_FAST on the compiler command line (the
// default set applies when none is defined). Options that are off are left
// undefined, so code tests them with #ifdef; valued options are plain
// integer or string constants. Nothing here changes at run time.
#ifndef VOREL_CONFIG_H
#define VOREL_CONFIG_H

#if defined(VOREL_BUILD_BMC) + defined(VOREL_BUILD_FAST) + defined(VOREL_BUILD_DEFAULT) > 1
#error "select at most one interpreter build"
#endif
#if !defined(VOREL_BUILD_BMC) && !defined(VOREL_BUILD_FAST) && !defined(VOREL_BUILD_DEFAULT)
#define VOREL_BUILD_DEFAULT 1
#endif

/* ---- options shared by every build ---------------------------------- */
#define CONFIG_MBASE 0x80000000ULL
#define CONFIG_MMIO_SPACE_LOW 0x0ULL
#define CONFIG_MMIO_SPACE_HIGH 0x7FFFFFFFULL
#define CONFIG_MMIO_RESET_VECTOR 0x10000000ULL
#define CONFIG_PC_RESET_OFFSET 0
#define CONFIG_FLASH_START_ADDR 0x10000000ULL
#define CONFIG_FLASH_SIZE 0x100000ULL
#define CONFIG_FLASH_PRESET_CONTENT "0x0010029b,0x01f29293,0x00028067"
#define CONFIG_CLINT_MMIO 0x38000000ULL
#define CONFIG_DISABLE_HOST_ALARM 1

#define CONFIG_RESERVATION_SET_WIDTH 6
#define CONFIG_BR_LOG_SIZE 50000000
#define CONFIG_GEILEN 5
#define CONFIG_TRIGGER_NUM 4

#define CONFIG_RV_PMP_NUM 16
#define CONFIG_RV_PMP_ACTIVE_NUM 16
#define CONFIG_PMP_GRANULARITY 12
#define CONFIG_RV_PMA_NUM 16
#define CONFIG_RV_PMA_ACTIVE_NUM 16
#define CONFIG_PMA_GRANULARITY 12

/* ---- documented facts ------------------------------------------------
 * Options of the build description that no code tests. What they name is
 * built into every build (the extensions, the devices, guided execution,
 * the store records, ...) or is written where it is used, so they are
 * facts about the interpreter rather than switches: they are listed here
 * and not defined, and leaving one out would change nothing.  The default
 * build's trace text (CONFIG_DEBUG) is the disassembly-style text that
 * CONFIG_TRACE_INST_DASM names.
 *
 *   CONFIG_ISA64                        1
 *   CONFIG_MODE_SYSTEM                  1
 *   CONFIG_ENGINE_INTERPRETER           1
 *   CONFIG_SHARE                        1
 *   CONFIG_PADDRBITS                    48
 *   CONFIG_USE_MMAP                     1
 *   CONFIG_ENABLE_CONFIG_MMIO_SPACE     1
 *   CONFIG_MMIO_SPACE_RANGE             "0x0, 0x7FFFFFFF"
 *   CONFIG_RESET_FROM_MMIO              1
 *   CONFIG_HAS_FLASH                    1
 *   CONFIG_FLASH_IMG_PATH               ""
 *   CONFIG_HAS_CLINT                    1
 *   CONFIG_CYCLES_PER_MTIME_TICK        128
 *   CONFIG_WFI_TIMEOUT_TICKS            8192
 *   CONFIG_DEVICE                       1
 *   CONFIG_TIMER_GETTIMEOFDAY           1
 *   CONFIG_AC_NONE                      1
 *   CONFIG_MMIO_AC_SOFT                 1
 *   CONFIG_AMO_AC_SOFT                  1
 *   CONFIG_COSIM_STORE_COMMIT           1
 *   CONFIG_COSIM_STORE_QUEUE_SIZE       64
 *   CONFIG_GUIDED_EXEC                  1
 *   CONFIG_GUIDED_TVAL                  1
 *   CONFIG_QUERY_REF                    1
 *   CONFIG_LARGE_COPY                   1
 *   CONFIG_COSIM_REF_NAME               "none"
 *   CONFIG_COSIM_REF_PATH               "none"
 *   CONFIG_ENABLE_INSTR_CNT             1
 *   CONFIG_INSTR_CNT_BY_INSTR           1
 *   CONFIG_INSTR_CNT_BY_INSTR_NORMAL    1
 *   CONFIG_FPU_SOFT                     1
 *   CONFIG_ILEN_MIN                     2
 *   CONFIG_RVB                          1
 *   CONFIG_RVH                          1
 *   CONFIG_RVK                          1
 *   CONFIG_RVV                          1
 *   CONFIG_RVV_AGNOSTIC                 1
 *   CONFIG_RV_ZACAS                     1
 *   CONFIG_RV_ZCB                       1
 *   CONFIG_RV_ZCMOP                     1
 *   CONFIG_RV_ZFA                       1
 *   CONFIG_RV_ZFH                       1
 *   CONFIG_RV_ZFH_MIN                   1
 *   CONFIG_RV_ZICNTR                    1
 *   CONFIG_RV_ZICOND                    1
 *   CONFIG_RV_ZIHINTPAUSE               1
 *   CONFIG_RV_ZIHPM                     1
 *   CONFIG_RV_ZIMOP                     1
 *   CONFIG_RV_ZVFH                      1
 *   CONFIG_RV_ZVFH_MIN                  1
 *   CONFIG_RV_CBO                       1
 *   CONFIG_RV_SVINVAL                   1
 *   CONFIG_RV_SVNAPOT                   1
 *   CONFIG_RV_SVPBMT                    1
 *   CONFIG_RV_SV48                      1
 *   CONFIG_RV_AIA                       1
 *   CONFIG_RV_IMSIC                     1
 *   CONFIG_RV_SDTRIG                    1
 *   CONFIG_TDATA1_MCONTROL6             1
 *   CONFIG_RV_DEBUG                     1
 *   CONFIG_RV_SMRNMI                    1
 *   CONFIG_NMIE_INIT                    1
 *   CONFIG_RV_SMDBLTRP                  1
 *   CONFIG_RV_SSDBLTRP                  1
 *   CONFIG_RV_SMSTATEEN                 1
 *   CONFIG_RV_SSCOFPMF                  1
 *   CONFIG_RV_SHLCOFIDELEG              1
 *   CONFIG_RV_SMCSRIND                  1
 *   CONFIG_RV_SMCSRIND_SUB              1
 *   CONFIG_RV_SMMPM                     1
 *   CONFIG_RV_SMNPM                     1
 *   CONFIG_RV_SSNPM                     1
 *   CONFIG_RV_SSTC                      1
 *   CONFIG_RV_CSR_TIME                  1
 *   CONFIG_RV_CSR_MCOUNTINHIBIT         1
 *   CONFIG_RV_CSR_MCOUNTINHIBIT_CNTR    1
 *   CONFIG_RV_CSR_MCOUNTINHIBIT_HPM     1
 *   CONFIG_USE_KLY_ARCH_CSRS            1
 *   CONFIG_MISA_UNCHANGEABLE            1
 *   CONFIG_FS_CLEAN_STATE               1
 *   CONFIG_XTVEC_VECTORED_MODE          1
 *   CONFIG_TVAL_EX_II                   1
 *   CONFIG_RV_PMP_CSR                   1
 *   CONFIG_RV_PMP_ENTRY_16              1
 *   CONFIG_RV_PMA_CSR                   1
 *   CONFIG_RV_PMA_ENTRY_16              1
 *   CONFIG_DETERMINISTIC                1
 *   CONFIG_RT_CHECK                     1
 *   CONFIG_PROFILING_SIMPLIFIED_MODEL   1
 *   CONFIG_LIBCHECKPOINT_ALPHA_RESTORER 1
 *   CONFIG_BBL_OFFSET_WITH_CPT          0x100000
 */

/* ---- options that differ between the builds --------------------------- */
#if defined(VOREL_BUILD_DEFAULT)
#define VOREL_LIBRARY_NAME "riscv64-vorel-interpreter-so"
#define CONFIG_MSIZE 0x200000000ULL
#define CONFIG_MULTICORE_DIFF 1
#define CONFIG_SHARE_OUTPUT_LOG_TO_FILE 1
#define CONFIG_SIMPLE_LOG 1
#define CONFIG_DEBUG 1
#define CONFIG_RV_ZAWRS 1
#define CONFIG_RV_PMP_CHECK 1
#define CONFIG_RV_PMA_CHECK 1
#define CONFIG_REGCPY_VECTOR 1
#elif defined(VOREL_BUILD_BMC)
#define VOREL_LIBRARY_NAME "riscv64-vorel-bmc-so"
#define CONFIG_MSIZE 0x7ff80000000ULL
#define CONFIG_RV_PMP_CHECK 1
#define CONFIG_RV_PMA_CHECK 1
#define CONFIG_STORE_LOG 1
#define CONFIG_RV_MBMC 1
#define CONFIG_REGCPY_VECTOR 1
#elif defined(VOREL_BUILD_FAST)
#define VOREL_LIBRARY_NAME "riscv64-vorel-fast-so"
#define CONFIG_MSIZE 0x7ff80000000ULL
#define CONFIG_RV_ZAWRS 1
#define CONFIG_STORE_LOG 1
#define CONFIG_TCACHE 1
#define CONFIG_STRICT_REF 1
#endif

/* ---- derived constants ------------------------------------------------ */
#define VLEN 128
#define VLENB (VLEN / 8)
#define PAGE_SHIFT 12
#define PAGE_SIZE (1ULL << PAGE_SHIFT)
#define PAGE_MASK (PAGE_SIZE - 1)
#define CONTEXT_STACK_SIZE 5
#define NR_MAP 16
#define IO_SPACE_MAX (128 * 1024 * 1024)
#define HOSTTLB_SIZE 4096
/* Fixed host addresses of the guest RAM and of the flash backing bytes.
 * AddressSanitizer keeps its shadow memory below 0x10007fff8000 and its heap
 * from 0x600000000000: its build places both in between. */
#ifdef BOARDCHECK_SANITIZE_ADDRESS
#define PMEMBASE 0x200000000000ULL
#define FLASH_HOST_ADDR 0x1ff000000000ULL
#else
#define PMEMBASE 0x100000000ULL
#define FLASH_HOST_ADDR 0xf0000000ULL
#endif

/* Size of the register block that cosim_regcpy moves in this build. */
#ifdef CONFIG_REGCPY_VECTOR
#define VOREL_REGCPY_WORDS 175
#else
#define VOREL_REGCPY_WORDS 104
#endif

#endif /* VOREL_CONFIG_H */
