/* The DOS floor: writes the records of FLOOR.DAT (a 16-bit length, then
   that many bytes) to standard output, one int 21h write per record, as
   if each were one of kaltomod's screens. Reading costs DOSBox next to
   nothing, so what is left is the cost of the bytes and the calls. */
  .code16
  .section .text, "ax"
  .globl _start
_start:
  mov $0x3D00, %ax          /* open FLOOR.DAT for reading */
  mov $name, %dx
  int $0x21
  jc done
  mov %ax, %bx
next:
  mov $0x3F, %ah            /* the record's length */
  mov $2, %cx
  mov $length, %dx
  int $0x21
  jc done
  cmp $2, %ax
  jne done
  mov $0x3F, %ah            /* its bytes */
  mov length, %cx
  mov $buffer, %dx
  int $0x21
  jc done
  mov %ax, %cx              /* one write of them */
  push %bx
  mov $1, %bx
  mov $0x40, %ah
  int $0x21
  pop %bx
  jmp next
done:
  mov $0x4C00, %ax
  int $0x21
name:
  .asciz "FLOOR.DAT"
length:
  .word 0
  .balign 16
buffer:
