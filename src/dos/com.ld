/* A flat DOS .COM: one 64 KiB segment, loaded at 100h after the PSP, the
   stack at its top. The driver image gets a block of its own. Linked by
   ld.lld with --oformat=binary. */
ENTRY(_start)

SECTIONS {
  . = 0x100;
  .text : { KEEP(*(.startup)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
    __ctors_start = .;
    *(.init_array*) *(.ctors*)
    __ctors_end = .;
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(2);
    __bss_end = .;
  }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
/* Room for the stack above the data. */
ASSERT(__bss_end <= 0xC000, "no room left for the stack")
/* Nothing runs static constructors. */
ASSERT(__ctors_end == __ctors_start, "a static object needs a constructor")
/* The program's own bytes, the file DOS loads: its buffers and the stack
   need the rest of the segment. */
ASSERT(SIZEOF(.text) + SIZEOF(.rodata) + SIZEOF(.data) <= 0xA000, "the program is over 40 KiB")
