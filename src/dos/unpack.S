/* The start of the packed KALTOMOD.COM: moves the decoder and the packed
   image (pack.cpp's stream) to the top of the segment, unpacks the image to
   100h and runs it there, as if DOS had loaded it. 8086 code, so that an
   older processor still reaches the unpacked start-up's own message.
   PACKED: the packed file. Linked by unpack.ld. */
  .code16
  .section .text, "ax"

/* The moved bytes end here, 4 KiB below the stack at FFFEh. */
#define HIGH_END 0xF000
  .globl high_end, moved, moved_end
  .set high_end, HIGH_END
#define ORG 0x100
#define HIGH(x) (HIGH_END - (moved_end - (x)))

  .globl _start
_start:
  cld
  /* The move needs the whole segment: the PSP's word at 2 is the segment
     just past the memory DOS gave us. */
  mov 2, %ax
  mov %cs, %bx
  sub %bx, %ax
  cmp $0x1000, %ax
  jb no_memory

  /* Upwards, so from the end down. */
  mov $(ORG + moved_end - _start - 2), %si
  mov $(HIGH_END - 2), %di
  mov $((moved_end - moved) / 2), %cx
  std
  rep movsw
  cld
  mov $HIGH(packed), %si
  mov $ORG, %di
  mov $0x80, %dl
  mov $HIGH(unpack), %ax
  jmp *%ax

no_memory:
  mov $(ORG + no_memory_text - _start), %dx
  mov $0x09, %ah
  int $0x21
  mov $0x4C01, %ax
  int $0x21
no_memory_text:
  .ascii "kaltomod needs 64 KiB of free memory.\r\n$"

  .p2align 1
moved:
/* SI: the stream, DI: where the image goes, DL: the flag bits left, with a
   1 below them; 80h at first, so the first bit reads a flag byte. Only
   relative jumps from here on: this runs at its moved address. */
unpack:
  call flag
  jnc match
  movsb
  jmp unpack
match:
  lodsw
  mov %ah, %bl
  mov $4, %cx
  shr %cl, %bl
  and $0x0FFF, %ax
  jz done
  push %si
  mov %di, %si
  sub %ax, %si
  mov %bl, %cl
  add $3, %cl
  /* Byte by byte, forwards: a match may overlap what it writes. */
  rep movsb
  pop %si
  jmp unpack
done:
  mov $ORG, %ax
  jmp *%ax

/* The next flag in CF. */
flag:
  add %dl, %dl
  jnz 1f
  lodsb
  mov %al, %dl
  adc %dl, %dl
1:
  ret

packed:
  .incbin PACKED
  .p2align 1
moved_end:

