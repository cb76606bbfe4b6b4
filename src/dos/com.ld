/* A DOS .COM in two segments. The code is loaded at 100h after the PSP and
   runs in CS; the data segment (DS = ES = SS) starts at the paragraph after
   it and holds the read-only data, the data, the BSS and, at its top, the
   16 KiB of stack. The data's bytes follow the code in the file, already
   where that segment puts them, so nothing is copied at start-up. The
   driver image and the copy of the file as read get blocks of their own.
   Linked by ld.lld into an ELF file; objcopy makes the .COM of it.

   The code segment (the PSP's)       The data segment
     0000h  the PSP                     0000h  null, nothing there
     0100h  the code                    0010h  read-only data, data, BSS
            the data's bytes, loaded            (they end at or below 8000h)
     FE00h  end of the image at most    8000h  16 KiB kept free
     FFFEh  DOS's stack, until start-up C000h  the stack, 16 KiB
                                        FFFEh  its top

   These numbers are named once, below; crt0.S, scripts/build-dos and
   tests/dos/link-guard take them from the link's symbols. */
ENTRY(_start)

/* Where the stack begins in either segment, DOS's and ours. */
dos_stack_top = 0xFFFE;
/* The stack's budget, at the top of the data segment. */
dos_stack_bytes = 0x4000;
dos_stack_base = 0x10000 - dos_stack_bytes;
/* What the data segment keeps free below the stack, for what is to come. */
dos_data_reserve = 0x4000;
dos_data_limit = dos_stack_base - dos_data_reserve;
/* DOS loads the image below its stack, which the 386 check and any
   interrupt before it use: 512 bytes are left them. */
dos_image_limit = 0xFE00;

SECTIONS {
  . = 0x100;
  .text : { KEEP(*(.startup)) *(.text .text.*) }
  dos_code_end = .;
  /* Offset 0 of the data segment is the null pointer: the data starts at
     10h, and its segment one paragraph before. */
  dos_data_load = ALIGN(16);
  dos_data_paragraph = (dos_data_load >> 4) - 1;
  .rodata 0x10 : AT(dos_data_load) { *(.rodata .rodata.*) }
  .data : {
    *(.data .data.*)
    __ctors_start = .;
    *(.init_array*) *(.ctors*)
    __ctors_end = .;
  }
  dos_image_end = LOADADDR(.data) + SIZEOF(.data);
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(2);
    __bss_end = .;
  }
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
/* What start-up asks DOS to keep: the code's paragraphs and a whole 64 KiB
   data segment above them. */
dos_program_paragraphs = dos_data_paragraph + 0x1000;
dos_program_kib = (dos_program_paragraphs + 63) / 64;

ASSERT(dos_image_end <= dos_image_limit, "the code and initialised data are too long for a .COM")
ASSERT(__bss_end <= dos_data_limit, "the data segment has less than 16 KiB free below the stack")
/* Nothing runs static constructors. */
ASSERT(__ctors_end == __ctors_start, "a static object needs a constructor")
