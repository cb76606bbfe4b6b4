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
/* The segment's one limit: the program and its buffers below C000h, the
   16 KiB above for the stack. */
ASSERT(__bss_end <= 0xC000, "no room left for the 16 KiB of stack")
/* Nothing runs static constructors. */
ASSERT(__ctors_end == __ctors_start, "a static object needs a constructor")
