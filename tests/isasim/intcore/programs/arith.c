/* Integer corners worked from the ISA, checked by the program itself.
   Built for RV64 and RV32 (long is XLEN bits), with and without E. */
typedef unsigned long ulong;

static long check_id;
#define CHECK(cond)       \
  do {                    \
    check_id++;           \
    if (!(cond)) return check_id; \
  } while (0)

#define OP2(insn, a, b)                                                  \
  ({                                                                     \
    long r_;                                                             \
    __asm__ volatile(insn " %0, %1, %2" : "=r"(r_) : "r"(a), "r"(b));    \
    r_;                                                                  \
  })

static volatile long vmin, vneg1, vzero, v7, vneg7;

long main(void) {
  const int xlen = sizeof(long) * 8;
  vmin = (long)((ulong)1 << (xlen - 1));
  vneg1 = -1;
  vzero = 0;
  v7 = 7;
  vneg7 = -7;

  /* division by zero and overflow */
  CHECK(OP2("div", v7, vzero) == -1);
  CHECK(OP2("divu", v7, vzero) == -1);
  CHECK(OP2("rem", vneg7, vzero) == -7);
  CHECK(OP2("remu", v7, vzero) == 7);
  CHECK(OP2("div", vmin, vneg1) == vmin);
  CHECK(OP2("rem", vmin, vneg1) == 0);
  CHECK(OP2("div", vneg7, (long)2) == -3);
  CHECK(OP2("rem", vneg7, (long)2) == -1);
  /* high products */
  CHECK(OP2("mulhu", vneg1, vneg1) == -2);
  CHECK(OP2("mulh", vmin, vmin) == (long)((ulong)1 << (xlen - 2)));
  CHECK(OP2("mulhsu", vneg1, vneg1) == -1);
  /* shifts by XLEN - 1 and wrapping */
  CHECK(OP2("sll", (long)1, (long)(xlen - 1)) == vmin);
  CHECK(OP2("sra", vmin, (long)(xlen - 1)) == -1);
  CHECK(OP2("srl", vmin, (long)(xlen - 1)) == 1);
  CHECK(OP2("sll", (long)1, (long)(2 * xlen - 1)) == vmin); /* amount from the low bits */
  CHECK(OP2("add", vmin, vneg1) == (long)(((ulong)1 << (xlen - 1)) - 1)); /* wraps to the maximum */
  CHECK(OP2("slt", vmin, vzero) == 1);
  CHECK(OP2("sltu", vmin, vzero) == 0);
#if __riscv_xlen == 64
  /* W forms sign-extend their 32-bit results */
  CHECK(OP2("addw", (long)0x7fffffff, (long)1) == (long)0xffffffff80000000);
  CHECK(OP2("divw", (long)0x80000000, (long)0xffffffff) == (long)0xffffffff80000000);
  CHECK(OP2("remw", (long)0x80000000, (long)0xffffffff) == 0);
  CHECK(OP2("divw", (long)5, (long)0x100000000) == -1);
  CHECK(OP2("remw", (long)0xfffffffe, (long)0x100000000) == -2);
  CHECK(OP2("divuw", (long)0xffffffff, (long)0) == -1);
  CHECK(OP2("mulw", (long)0x7fffffff, (long)2) == -2);
  CHECK(OP2("sraw", (long)0x80000000, (long)31) == -1);
#endif
  /* a loop gcc compiles to compressed code: sum, xor and a table walk */
  static const unsigned char table[] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9};
  unsigned sum = 0;
  for (unsigned i = 0; i < sizeof table; i++) sum += table[i] * (i + 1);
  CHECK(sum == 3 + 2 + 12 + 4 + 25 + 54 + 14 + 48 + 45 + 30 + 55 + 96 + 117 + 98 + 135);
  return 0;
}
