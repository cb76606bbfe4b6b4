# Cross-compiles kaltomod for DOS: clang compiles the sources as freestanding
# 16-bit-mode code for a 386, against the few headers of src/dos/include,
# optimised for size across the whole program (-Oz, arguments in registers
# and popped by the callee, a 4-byte stack alignment, which is all a 386
# needs, LTO), and ld.lld links the .COM files (src/dos/com.ld), their equal
# string tails shared (-O2), as ELF files that objcopy makes the .COM files
# of. scripts/build-dos configures build-dos with it.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(KALTOMOD_PLATFORM dos)

set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_LINKER ld.lld)
# binutils', which g++ brings.
find_program(KALTOMOD_OBJCOPY objcopy REQUIRED)
# Nothing here can be linked but by com.ld.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(kaltomod_dos_target "-m16 -march=i386")
cmake_path(ABSOLUTE_PATH CMAKE_CURRENT_LIST_DIR NORMALIZE OUTPUT_VARIABLE kaltomod_dos_root)
cmake_path(GET kaltomod_dos_root PARENT_PATH kaltomod_dos_root)
execute_process(COMMAND clang++ -print-resource-dir OUTPUT_VARIABLE kaltomod_clang_resources
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The flags are one command-line string: the paths quoted, for a tree under
# a directory whose name holds a blank.
string(JOIN " " CMAKE_CXX_FLAGS_INIT ${kaltomod_dos_target}
  -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-stack-protector -fno-threadsafe-statics -fno-asynchronous-unwind-tables
  -ffunction-sections -fdata-sections -Oz -mregparm=3 -mrtd -mstack-alignment=4 -fno-jump-tables -flto
  -nostdinc -nostdinc++ "-isystem \"${kaltomod_dos_root}/src/dos/include\""
  "-isystem \"${kaltomod_clang_resources}/include\"")
set(CMAKE_ASM_FLAGS_INIT ${kaltomod_dos_target})
# These flags are the whole of it: no build type adds its own.
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config} "" CACHE STRING "")
  set(CMAKE_ASM_FLAGS_${config} "" CACHE STRING "")
endforeach()

set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_LINKER> <LINK_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
# --no-check-sections: the data segment's offsets start again at 10h, below
# the code's, which lld would take for an overlap.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m elf_i386 -nostdlib --gc-sections --no-check-sections -O2")
