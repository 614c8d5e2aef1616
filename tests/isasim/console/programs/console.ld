/* The console test program: code from 0x80000000, the host-target words
   at 0x80001000, the data the tests inspect at 0x80002000, four bytes without a
   NUL at the end of the 64 KiB RAM. */
OUTPUT_ARCH(riscv)
ENTRY(_start)
SECTIONS
{
  . = 0x80000000;
  .text : { *(.text.init) *(.text .text.*) }
  . = 0x80001000;
  .tohost : { *(.tohost) }
  . = 0x80002000;
  .data : { *(.data .data.*) }
  . = 0x8000fffc;
  .tail : { *(.tail) }
  _end = .;
}
