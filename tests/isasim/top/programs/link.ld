/* Standalone test programs: everything in RAM from 0x80000000, the
   host-target words in a section of their own, the signature between
   begin_signature and end_signature. */
OUTPUT_ARCH(riscv)
ENTRY(_start)
SECTIONS
{
  . = 0x80000000;
  .text : { *(.text.init) *(.text .text.*) }
  . = ALIGN(0x1000);
  .tohost : { *(.tohost) }
  . = ALIGN(0x1000);
  .data : { *(.rodata .rodata.*) *(.data .data.*) *(.sdata .sdata.*) }
  . = ALIGN(16);
  begin_signature = .;
  .signature : { *(.signature) }
  . = ALIGN(16);
  end_signature = .;
  .bss : { *(.sbss .sbss.*) *(.bss .bss.*) *(COMMON) }
  _end = .;
}
