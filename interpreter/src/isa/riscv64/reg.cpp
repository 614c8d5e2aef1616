// Register display, register lookup by name, privilege-mode text and the
// write-back of an incoming register block into the CSR image.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "csr.h"
#include "csr_ops.h"
#include "isa.h"

const char *isa_get_privilege_mode_str() {
  // With v set, only U and S have virtual names; M or any other mode prints "Reserved".
  if (cpu.v == 1) {
    switch (cpu.mode) {
      case MODE_U: return "VU";
      case MODE_S: return "VS";
      default: return "Reserved";
    }
  }
  switch (cpu.mode) {
    case MODE_U: return "U";
    case MODE_S: return "S";
    case MODE_M: return "M";
    default: return "Reserved";
  }
}

// True in every mode except machine mode.
bool able_to_take_cpt() { return cpu.mode != MODE_M; }

static void display_section(const char *name) {
  printf("---------------- %s ----------------\n", name);
}

struct CsrItem {
  // The value is taken when the list is built, so each row shows the state at the moment of the
  // call.
  const char *name;
  word_t value;
};

static void display_csr_line(std::initializer_list<CsrItem> items) {
  // Each entry prints its name right-aligned in 9 columns and its value as 16 hex digits; one line
  // per call.
  for (const CsrItem &it : items) printf(" %9s: 0x%016lx", it.name, (unsigned long)it.value);
  printf("\n");
}

// Reads the value from the csr_array image by CSR number, while other entries take cpu fields or
// getters directly.
#define IMG(name, num) \
  CsrItem { name, csr_array[num] }

void isa_reg_display() {
  // It runs before any csr_array value is read, so every image-based entry below is read after it.
  csr_prepare();

  display_section("Intger Registers");
  for (int i = 0; i < 32; i++) {
    printf("%4s: 0x%016lx ", regsl[i], (unsigned long)cpu.gpr[i]._64);
    // Four registers per line: a newline follows indices 3, 7, 11 and so on.
    if (i % 4 == 3) printf("\n");
  }
  display_section("Float Registers");
  for (int i = 0; i < 32; i++) {
    printf("%4s: 0x%016lx ", fpregsl[i], (unsigned long)cpu.fpr[i]._64);
    if (i % 4 == 3) printf("\n");
  }
  // fcsr comes from the cpu field, while fflags and frm come from the CSR image.
  printf(" %s: 0x%016lx", "fcsr", (unsigned long)cpu.fcsr);
  printf(" %s: 0x%016lx", "fflags", (unsigned long)csr_array[CSR_FFLAGS]);
  printf(" %s: 0x%016lx", "frm", (unsigned long)csr_array[CSR_FRM]);
  printf("\n");

  display_section("Privileged CSRs");
  // The debug value is always printed as 0.
  printf("pc: 0x%016lx  privilege mode: %s (mode: %ld  v: %ld  debug: %d)\n", (unsigned long)cpu.pc,
         isa_get_privilege_mode_str(), (long)cpu.mode, (long)cpu.v, 0);
  display_csr_line(
      {{"mstatus", cpu.mstatus}, {"sstatus", cpu.sstatus}, {"vsstatus", cpu.vsstatus}});
  display_csr_line({{"hstatus", cpu.hstatus}, IMG("mnstatus", CSR_MNSTATUS)});
  display_csr_line({IMG("mcause", CSR_MCAUSE), IMG("mepc", CSR_MEPC), IMG("mtval", CSR_MTVAL)});
  display_csr_line({IMG("scause", CSR_SCAUSE), IMG("sepc", CSR_SEPC), IMG("stval", CSR_STVAL)});
  display_csr_line(
      {IMG("vscause", CSR_VSCAUSE), IMG("vsepc", CSR_VSEPC), IMG("vstval", CSR_VSTVAL)});
  display_csr_line(
      {IMG("mncause", CSR_MNCAUSE), IMG("mnepc", CSR_MNEPC), IMG("mnscratch", CSR_MNSCRATCH)});
  display_csr_line({IMG("mtval2", CSR_MTVAL2), IMG("htval", CSR_HTVAL)});
  display_csr_line({IMG("mtinst", CSR_MTINST), IMG("htinst", CSR_HTINST)});
  display_csr_line({IMG("mscratch", CSR_MSCRATCH), IMG("sscratch", CSR_SSCRATCH),
                    IMG("vsscratch", CSR_VSSCRATCH)});
  display_csr_line({IMG("mtvec", CSR_MTVEC), IMG("stvec", CSR_STVEC), IMG("vstvec", CSR_VSTVEC)});
  // mip and hideleg come from getters rather than the image.
  display_csr_line({{"mip", get_mip()}, IMG("mie", CSR_MIE)});
  display_csr_line({IMG("mideleg", CSR_MIDELEG), IMG("medeleg", CSR_MEDELEG)});
  display_csr_line({{"hideleg", get_hideleg()}, IMG("hedeleg", CSR_HEDELEG)});
  display_csr_line({IMG("satp", CSR_SATP), IMG("hgatp", CSR_HGATP), IMG("vsatp", CSR_VSATP)});
  display_csr_line({IMG("mcounteren", CSR_MCOUNTEREN), IMG("scounteren", CSR_SCOUNTEREN),
                    IMG("hcounteren", CSR_HCOUNTEREN)});
  display_csr_line({IMG("miselect", CSR_MISELECT), IMG("siselect", CSR_SISELECT),
                    IMG("vsiselect", CSR_VSISELECT)});
  display_csr_line({IMG("mireg", CSR_MIREG), IMG("sireg", CSR_SIREG), IMG("vsireg", CSR_VSIREG)});
  display_csr_line({IMG("mtopi", CSR_MTOPI), IMG("stopi", CSR_STOPI), IMG("vstopi", CSR_VSTOPI)});
  display_csr_line({IMG("mvien", CSR_MVIEN), IMG("hvien", CSR_HVIEN), IMG("mvip", CSR_MVIP)});
  display_csr_line(
      {IMG("mtopei", CSR_MTOPEI), IMG("stopei", CSR_STOPEI), IMG("vstopei", CSR_VSTOPEI)});
  display_csr_line(
      {IMG("hvictl", CSR_HVICTL), IMG("hviprio1", CSR_HVIPRIO1), IMG("hviprio2", CSR_HVIPRIO2)});
#ifdef CONFIG_RV_MBMC
  display_csr_line({IMG("mbmc", CSR_MBMC)});
#endif

  display_section("PMP CSRs");
  printf("pmp: %d entries active, details:\n", CONFIG_RV_PMP_ACTIVE_NUM);
  // All CONFIG_RV_PMP_NUM entries are printed, not only the active ones; even indices end with "|"
  // and odd ones with a newline, so two go on each line.
  for (int i = 0; i < CONFIG_RV_PMP_NUM; i++) {
    printf("%2d: cfg:0x%02x addr:0x%016lx", i, pmpcfg_from_index(i),
           (unsigned long)pmpaddr_from_index(i));
    printf(i % 2 == 0 ? "|" : "\n");
  }
#ifndef CONFIG_RV_PMP_CHECK
  // Printed only when PMP checking is compiled out.
  printf("pmp csr rw: enable, pmp check: disable\n");
#endif
  display_section("PMA CSRs");
  printf("pma: %d entries active, details:\n", CONFIG_RV_PMA_ACTIVE_NUM);
  // The PMA table uses the same two-per-line layout as PMP.
  for (int i = 0; i < CONFIG_RV_PMA_NUM; i++) {
    printf("%2d: cfg:0x%02x addr:0x%016lx", i, pmacfg_from_index(i),
           (unsigned long)pmaaddr_from_index(i));
    printf(i % 2 == 0 ? "|" : "\n");
  }
#ifndef CONFIG_RV_PMA_CHECK
  printf("pma csr rw: enable, pma check: disable\n");
#endif

  display_section("Vector Registers");
  for (int i = 0; i < 32; i++) {
    printf("%s: ", vregsl[i]);
    // Only the words _64[1] and _64[0] are printed, high word first, joined by an underscore.
    printf("0x%016lx_%016lx  ", (unsigned long)cpu.vr[i]._64[1], (unsigned long)cpu.vr[i]._64[0]);
    if (i % 2 == 1) printf("\n");
  }
  printf(" %6s: 0x%016lx", "vtype", (unsigned long)csr_array[CSR_VTYPE]);
  printf(" %6s: 0x%016lx", "vstart", (unsigned long)csr_array[CSR_VSTART]);
  printf(" %6s: 0x%016lx", "vxsat", (unsigned long)csr_array[CSR_VXSAT]);
  printf("\n");
  printf(" %6s: 0x%016lx", "vxrm", (unsigned long)csr_array[CSR_VXRM]);
  printf(" %6s: 0x%016lx", "vl", (unsigned long)csr_array[CSR_VL]);
  printf(" %6s: 0x%016lx", "vcsr", (unsigned long)csr_array[CSR_VCSR]);
  printf("\n");

  display_section("Triggers");
  printf(" %6s: 0x%016lx", "tselect", (unsigned long)csr_array[CSR_TSELECT]);
  printf("\n");
  for (int i = 0; i < TRIGGER_ENTRIES; i++) {
    // Without a trigger module every trigger is shown as zeros.
    word_t t1 = cpu.TM ? cpu.TM->triggers[i].tdata1 : 0;
    word_t t2 = cpu.TM ? cpu.TM->triggers[i].tdata2 : 0;
    printf("%2d: tdata1: 0x%016lx tdata2: 0x%016lx\n", i, (unsigned long)t1, (unsigned long)t2);
  }
  // Flushing makes the dump appear at once, even when stdout is buffered.
  fflush(stdout);
}

// Names are tried in order: integer registers, FP registers, "pc", then vector halves written as
// name_0 or name_1; on every failure success stays false and 0 is returned.
word_t isa_reg_str2val(const char *name, bool *success) {
  *success = false;
  // A null name fails without touching any register.
  if (name == nullptr) return 0;
  for (int i = 0; i < 32; i++)
    if (strcmp(name, regsl[i]) == 0) {
      *success = true;
      return cpu.gpr[i]._64;
    }
  for (int i = 0; i < 32; i++)
    if (strcmp(name, fpregsl[i]) == 0) {
      *success = true;
      return cpu.fpr[i]._64;
    }
  if (strcmp(name, "pc") == 0) {
    *success = true;
    return cpu.pc;
  }
  const char *us = strchr(name, '_');
  // A leading underscore (us == name) is not taken as a vector name.
  if (us != nullptr && us != name) {
    size_t n = us - name;
    char *end = nullptr;
    long half = strtol(us + 1, &end, 10);
    // Only the lower (0) and upper (1) halves exist.
    if (end == us + 1 || *end != '\0' || half < 0 || half > 1) return 0;
    for (int i = 0; i < 32; i++)
      if (strncmp(name, vregsl[i], n) == 0) {
        *success = true;
        return cpu.vr[i]._64[half];
      }
  }
  return 0;
}

void csr_writeback() {
  // mstatus and vsstatus are stored with the SD bit cleared; every other field is copied as it is.
  csr_array[CSR_MSTATUS] = cpu.mstatus & ~MSTATUS_SD;
  csr_array[CSR_MCAUSE] = cpu.mcause;
  csr_array[CSR_MEPC] = cpu.mepc;
  csr_array[CSR_SCAUSE] = cpu.scause;
  csr_array[CSR_SEPC] = cpu.sepc;
  csr_array[CSR_SATP] = cpu.satp;
  csr_array[CSR_MIP] = cpu.mip;
  csr_array[CSR_MIE] = cpu.mie;
  csr_array[CSR_MSCRATCH] = cpu.mscratch;
  csr_array[CSR_SSCRATCH] = cpu.sscratch;
  csr_array[CSR_MIDELEG] = cpu.mideleg;
  csr_array[CSR_MEDELEG] = cpu.medeleg;
  csr_array[CSR_MTVAL] = cpu.mtval;
  csr_array[CSR_STVAL] = cpu.stval;
  csr_array[CSR_MTVEC] = cpu.mtvec;
  csr_array[CSR_STVEC] = cpu.stvec;
  csr_array[CSR_VSTART] = cpu.vstart;
  csr_array[CSR_VXSAT] = cpu.vxsat;
  csr_array[CSR_VXRM] = cpu.vxrm;
  csr_array[CSR_VCSR] = cpu.vcsr;
  csr_array[CSR_VL] = cpu.vl;
  csr_array[CSR_VTYPE] = cpu.vtype;
  csr_array[CSR_VLENB] = cpu.vlenb;
  csr_array[CSR_MTVAL2] = cpu.mtval2;
  csr_array[CSR_MTINST] = cpu.mtinst;
  csr_array[CSR_HSTATUS] = cpu.hstatus;
  csr_array[CSR_HIDELEG] = cpu.hideleg;
  csr_array[CSR_HEDELEG] = cpu.hedeleg;
  csr_array[CSR_HCOUNTEREN] = cpu.hcounteren;
  csr_array[CSR_HTVAL] = cpu.htval;
  csr_array[CSR_HTINST] = cpu.htinst;
  csr_array[CSR_HGATP] = cpu.hgatp;
  csr_array[CSR_VSSTATUS] = cpu.vsstatus & ~MSTATUS_SD;
  csr_array[CSR_VSTVEC] = cpu.vstvec;
  csr_array[CSR_VSEPC] = cpu.vsepc;
  csr_array[CSR_VSCAUSE] = cpu.vscause;
  csr_array[CSR_VSTVAL] = cpu.vstval;
  csr_array[CSR_VSATP] = cpu.vsatp;
  csr_array[CSR_VSSCRATCH] = cpu.vsscratch;
  // tselect is copied even when it names no trigger.
  csr_array[CSR_TSELECT] = cpu.tselect;
  csr_array[CSR_TINFO] = cpu.tinfo;
  // fcsr is copied whole into its own slot, and the fflags and frm slots are not set here.
  csr_array[CSR_FCSR] = cpu.fcsr;
  // Only triggers 0 to CONFIG_TRIGGER_NUM - 1 exist; a tselect beyond them
  // is stored but selects no data word to write.
  if (cpu.TM != nullptr && cpu.tselect < CONFIG_TRIGGER_NUM)
    cpu.TM->triggers[cpu.tselect].tdata1 = cpu.tdata1;
}
