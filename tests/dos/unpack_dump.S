/* A test image for the unpacker: writes its own unpacked bytes, from 100h
   to its end, to standard output, then ends. BODY: a file to fill it with,
   so that the stream is like the program's own. */
  .code16
  .section .text, "ax"
  .globl _start
_start:
  mov $0x40, %ah
  mov $1, %bx
  mov $(end - _start), %cx
  mov $0x100, %dx
  int $0x21
  mov $0x4C00, %ax
  int $0x21
  .incbin BODY
end:
