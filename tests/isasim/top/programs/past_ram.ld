/* past_ram.S as one segment: its code at 0x80000000, its zero fill from
   the next page up to 0x180000000. */
OUTPUT_ARCH(riscv)
ENTRY(_start)
PHDRS { all PT_LOAD FLAGS(6); }
SECTIONS
{
  . = 0x80000000;
  .text : { *(.text) } :all
  . = ALIGN(0x1000);
  .bss : { *(.bss) } :all
}
