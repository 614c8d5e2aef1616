// Host calls: the one door through which handlers reach run control, port
// I/O, the floating-point engines and the privileged operations.
#include "cpu/cpu.h"
#include "cpu/decode_seam.h"
#include "device/map.h"
#include "intr.h"

word_t rtl_hostcall(Decode *s, uint32_t id, rtlreg_t *dest, const rtlreg_t *src1,
                    const rtlreg_t *src2, word_t imm) {
  switch (id) {
    case HOSTCALL_EXIT: set_vorel_state(VOREL_END, s->pc, (int)(uint32_t)*src1); return 0;
    case HOSTCALL_INV: longjmp_exception(EX_II);
    case HOSTCALL_PIO: {
      int len = imm & 0xf;
      if (imm < 16)
        pio_write((ioaddr_t)(*dest & 0xffff), len, (uint32_t)*src1);
      else
        *dest = pio_read((ioaddr_t)(*src1 & 0xffff), len);
      return 0;
    }
    case HOSTCALL_FP: rtl_fpcall(s, dest, src1, src2, imm); return 0;
    case HOSTCALL_VFP: rtl_vfpcall(s, dest, src1, src2, imm); return 0;
    default: return isa_hostcall(id, dest, src1, src2, imm);
  }
}
