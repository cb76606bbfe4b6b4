/* A flat DOS .COM: one 64 KiB segment, loaded at 100h after the PSP. The
   heap, where the driver image goes, lies between the data and the stack. */
OUTPUT_FORMAT(binary)
ENTRY(_start)

STACK_SIZE = 0x1000;
HEAP_SIZE = 0x8000;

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
  __heap_start = __bss_end;
  __heap_end = 0x10000 - STACK_SIZE;
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
/* The largest driver file must fit (see kMaxSize in driver_image.cpp). */
ASSERT(__heap_end - __heap_start >= HEAP_SIZE, "no room for a 32 KiB driver image")
/* Nothing runs static constructors. */
ASSERT(__ctors_end == __ctors_start, "a static object needs a constructor")
ASSERT(SIZEOF(.text) + SIZEOF(.rodata) + SIZEOF(.data) <= 0x8000, "KALTOMOD.COM is over 32 KiB")
