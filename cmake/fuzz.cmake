# Fuzz targets (fuzz/). Their seed corpora and regression cases in
# fuzz/corpus run as ordinary tests in every build; KALTOMOD_FUZZ=ON (clang
# only) builds the targets themselves for libFuzzer, with ASan and UBSan.
option(KALTOMOD_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(fuzz_targets load session table_text keys)
# The session target checks each table write as it happens: the editors'
# calls of the two writers reach it first.
set(fuzz_wrapped_writes
  "LINKER:--wrap=_Z17set_graphics_codeR11DriverImageih"
  "LINKER:--wrap=_Z17set_printer_entryR11DriverImageih")

add_executable(make_fuzz_corpus fuzz/make_corpus.cpp)
target_link_libraries(make_fuzz_corpus PRIVATE sample_driver)

if(BUILD_TESTING)
  foreach(target ${fuzz_targets})
    add_executable(${target}_fuzzer_replay fuzz/${target}_fuzzer.cpp fuzz/replay_main.cpp)
    target_link_libraries(${target}_fuzzer_replay PRIVATE
      kaltomod_core kaltomod_memory_terminal kaltomod_memory_file)
    add_test(NAME fuzz_${target}_corpus
      COMMAND ${target}_fuzzer_replay ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${target})
  endforeach()
  target_link_options(session_fuzzer_replay PRIVATE ${fuzz_wrapped_writes})
endif()

if(KALTOMOD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KALTOMOD_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(fuzz_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  # The program's code again, instrumented for coverage, on the in-memory
  # terminal and file.
  add_library(kaltomod_fuzz_code STATIC ${kaltomod_core_sources}
    src/console/terminal_memory.cpp src/files/file_memory.cpp src/files/output_memory.cpp
    src/files/file_buffers_hosted.cpp)
  target_include_directories(kaltomod_fuzz_code PUBLIC ${kaltomod_include_dirs})
  target_compile_options(kaltomod_fuzz_code PRIVATE ${fuzz_flags})
  foreach(target ${fuzz_targets})
    add_executable(${target}_fuzzer fuzz/${target}_fuzzer.cpp)
    target_compile_options(${target}_fuzzer PRIVATE ${fuzz_flags})
    target_link_options(${target}_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${target}_fuzzer PRIVATE kaltomod_fuzz_code)
  endforeach()
  target_link_options(session_fuzzer PRIVATE ${fuzz_wrapped_writes})
endif()
