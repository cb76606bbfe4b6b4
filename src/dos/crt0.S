/* Start-up of a DOS .COM built from 16-bit-mode C++: the code in CS, the
   PSP at 0; the data in a segment of its own above it (src/dos/com.ld),
   DS = ES = SS. Checks for a 386 and the memory for both, moves the stack
   to the data segment's top, zeroes the BSS, copies the command tail, then
   runs dos_start (DOS version, memory, arguments) and main. */
  .code16
  .section .startup, "ax"
  .globl _start
_start:
  cld
  /* A 386 or later: on an 8086 FLAGS bits 12-15 stay set, on a 286 in
     real mode bits 12-14 stay clear. Nothing 32-bit runs before this. */
  pushf
  pop %ax
  mov %ax, %cx
  and $0x0FFF, %ax
  push %ax
  popf
  pushf
  pop %ax
  and $0xF000, %ax
  cmp $0xF000, %ax
  je no_386
  mov %cx, %ax
  or $0x7000, %ax
  push %ax
  popf
  pushf
  pop %ax
  push %cx
  popf
  test $0x7000, %ax
  jz no_386

  /* The PSP's word at 2 is the segment just past the memory DOS gave us. */
  mov 2, %ax
  mov %cs, %bx
  sub %bx, %ax
  cmp $dos_program_paragraphs, %ax
  jb no_memory

  /* The stack leaves DOS's, at the top of the PSP's segment, which may lie
     over the BSS, before the BSS is zeroed. */
  add $dos_data_paragraph, %bx
  mov %bx, %es
  mov %bx, %ss
  mov $dos_stack_top, %sp
  movzwl %sp, %esp
  xorl %ebp, %ebp
  /* The BSS zeroed four bytes at a time, then the odd bytes. */
  mov $__bss_start, %di
  mov $__bss_end, %cx
  sub %di, %cx
  mov %cx, %dx
  shr $2, %cx
  xorl %eax, %eax
  rep stosl
  mov %dx, %cx
  and $3, %cx
  rep stosb
  /* The command tail, the PSP's last 128 bytes, is read from a copy. */
  mov $0x80, %si
  mov $dos_command_tail, %di
  mov $64, %cx
  rep movsw
  mov %bx, %ds

  calll dos_start
  pushl dos_argv
  pushl dos_argc
  /* Its arguments in registers too, for code built with -mregparm=3. */
  movl dos_argc, %eax
  movl dos_argv, %edx
  /* main(int, char**): freestanding C++ gives it no C name. */
  calll _Z4mainiPPc
  mov $0x4C, %ah
  int $0x21

no_386:
  mov $no_386_text, %dx
  jmp fail
no_memory:
  /* The figure, in KiB, written into the text in front of its words. */
  mov $dos_program_kib, %ax
  mov $no_memory_words, %di
  mov $10, %cl
next_digit:
  div %cl
  add $'0', %ah
  dec %di
  mov %ah, (%di)
  xor %ah, %ah
  test %al, %al
  jnz next_digit
  mov $no_memory_text, %dx
  mov $0x09, %ah
  int $0x21
  mov %di, %dx
fail:
  mov $0x09, %ah
  int $0x21
  mov $0x4C01, %ax
  int $0x21

no_386_text:
  .ascii "kaltomod needs a 386 or later.\r\n$"
no_memory_text:
  .ascii "kaltomod needs $"
  .ascii "000"
no_memory_words:
  .ascii " KiB of free memory.\r\n$"
