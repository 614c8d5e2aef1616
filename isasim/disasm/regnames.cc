// Register names (the ABI names of the calling convention) and CSR names.
#include "disasm/disasm.h"

// Indexed by the x register number 0 to 31. For example, x8 prints as "s0" and x10 as "a0".
const char* const xpr_name[32] = {"zero", "ra", "sp",  "gp",  "tp", "t0", "t1", "t2",
                                  "s0",   "s1", "a0",  "a1",  "a2", "a3", "a4", "a5",
                                  "a6",   "a7", "s2",  "s3",  "s4", "s5", "s6", "s7",
                                  "s8",   "s9", "s10", "s11", "t3", "t4", "t5", "t6"};

// Indexed by f register number, so f8 prints as "fs0" and f10 as "fa0".
const char* const fpr_name[32] = {"ft0", "ft1", "ft2",  "ft3",  "ft4", "ft5", "ft6",  "ft7",
                                  "fs0", "fs1", "fa0",  "fa1",  "fa2", "fa3", "fa4",  "fa5",
                                  "fa6", "fa7", "fs2",  "fs3",  "fs4", "fs5", "fs6",  "fs7",
                                  "fs8", "fs9", "fs10", "fs11", "ft8", "ft9", "ft10", "ft11"};

// The vector names are just the register numbers.
const char* const vr_name[32] = {"v0",  "v1",  "v2",  "v3",  "v4",  "v5",  "v6",  "v7",
                                 "v8",  "v9",  "v10", "v11", "v12", "v13", "v14", "v15",
                                 "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23",
                                 "v24", "v25", "v26", "v27", "v28", "v29", "v30", "v31"};

const char* csr_name(int which) {
  switch (which) {
// Each DEFINE_CSR row of csr_list.h becomes one case that returns its name as a string. Two rows
// with the same number would be duplicate case labels and fail to compile.
#define DEFINE_CSR(name, number) \
  case number: \
    return #name;
#include "riscv/csr_list.h"
#undef DEFINE_CSR
  }
  // Reached for any number that no row names, negative numbers included.
  return "unknown-csr";
}
