# One loadable segment of 4 GiB from 0x80000000, twice the RAM the driver
# gives by default: 4 bytes of code, then zero fill (see past_ram.ld).
	.text
	.globl _start
_start:
	j _start

	.bss
	.space 0x100000000 - 0x1000
