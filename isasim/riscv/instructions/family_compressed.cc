// Compressed instructions (Zca, with the Zcf and Zcd register loads and
// stores and the RV32 Zclsd register pairs): the eight builds of every row of
// the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/c_add.h"
#include "riscv/instructions/c_addi.h"
#include "riscv/instructions/c_addi4spn.h"
#include "riscv/instructions/c_addw.h"
#include "riscv/instructions/c_and.h"
#include "riscv/instructions/c_andi.h"
#include "riscv/instructions/c_beqz.h"
#include "riscv/instructions/c_bnez.h"
#include "riscv/instructions/c_ebreak.h"
#include "riscv/instructions/c_fld.h"
#include "riscv/instructions/c_fldsp.h"
#include "riscv/instructions/c_flw.h"
#include "riscv/instructions/c_flwsp.h"
#include "riscv/instructions/c_fsd.h"
#include "riscv/instructions/c_fsdsp.h"
#include "riscv/instructions/c_fsw.h"
#include "riscv/instructions/c_fswsp.h"
#include "riscv/instructions/c_j.h"
#include "riscv/instructions/c_jal.h"
#include "riscv/instructions/c_jalr.h"
#include "riscv/instructions/c_jr.h"
#include "riscv/instructions/c_ld.h"
#include "riscv/instructions/c_ldsp.h"
#include "riscv/instructions/c_li.h"
#include "riscv/instructions/c_lui.h"
#include "riscv/instructions/c_lw.h"
#include "riscv/instructions/c_lwsp.h"
#include "riscv/instructions/c_mv.h"
#include "riscv/instructions/c_or.h"
#include "riscv/instructions/c_sd.h"
#include "riscv/instructions/c_sdsp.h"
#include "riscv/instructions/c_slli.h"
#include "riscv/instructions/c_srai.h"
#include "riscv/instructions/c_srli.h"
#include "riscv/instructions/c_sub.h"
#include "riscv/instructions/c_subw.h"
#include "riscv/instructions/c_sw.h"
#include "riscv/instructions/c_swsp.h"
#include "riscv/instructions/c_xor.h"

#define COMPRESSED_ROWS(X) \
  X(c_flw) \
  X(c_flwsp) \
  X(c_fsw) \
  X(c_fswsp) \
  X(c_ebreak) \
  X(c_jalr) \
  X(c_jr) \
  X(c_add) \
  X(c_addi) \
  X(c_addi4spn) \
  X(c_addw) \
  X(c_and) \
  X(c_andi) \
  X(c_beqz) \
  X(c_bnez) \
  X(c_fld) \
  X(c_fldsp) \
  X(c_fsd) \
  X(c_fsdsp) \
  X(c_j) \
  X(c_jal) \
  X(c_li) \
  X(c_lui) \
  X(c_ld) \
  X(c_ldsp) \
  X(c_lw) \
  X(c_lwsp) \
  X(c_mv) \
  X(c_or) \
  X(c_slli) \
  X(c_srai) \
  X(c_srli) \
  X(c_sub) \
  X(c_subw) \
  X(c_sd) \
  X(c_sdsp) \
  X(c_sw) \
  X(c_swsp) \
  X(c_xor)

INSN_FAMILY(compressed, COMPRESSED_ROWS)
