/* Start-up of a DOS .COM built from 16-bit-mode C++: CS = DS = ES = SS,
   the PSP at 0. Checks for a 386 and a whole 64 KiB segment, zeroes the
   BSS, then runs dos_start (DOS version, command tail) and main. */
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
  cmp $0x1000, %ax
  jb no_memory

  mov $0xFFFE, %sp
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
  mov $no_memory_text, %dx
fail:
  mov $0x09, %ah
  int $0x21
  mov $0x4C01, %ax
  int $0x21

no_386_text:
  .ascii "kaltomod needs a 386 or later.\r\n$"
no_memory_text:
  .ascii "kaltomod needs 64 KiB of free memory.\r\n$"
