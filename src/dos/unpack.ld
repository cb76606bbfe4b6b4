/* The packed KALTOMOD.COM: unpack.S at 100h. IMAGE_SIZE, the unpacked
   image's length, is given by --defsym. */
ENTRY(_start)

SECTIONS {
  . = 0x100;
  .text : { *(.text) }
  /DISCARD/ : { *(.comment) *(.note*) }
}
/* The image unpacks below the moved bytes, so none is overwritten before
   it has been read. */
ASSERT(0x100 + IMAGE_SIZE <= high_end - (moved_end - moved), "the unpacked image would reach the packed one")
