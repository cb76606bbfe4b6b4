# The commands beside the interactive program: the table text format, the
# built-in presets (checked against Python's codecs and the reference
# tables), and each command end to end.
kaltomod_add_test(table_text_test SOURCES table_text_test.cpp LIBS kaltomod_screens kaltomod_memory_terminal)
kaltomod_add_test(presets_test SOURCES presets_test.cpp LIBS kaltomod_screens kaltomod_memory_terminal)
target_compile_definitions(presets_test PRIVATE
  PRESETS_REFERENCE="${CMAKE_SOURCE_DIR}/../shared/presets.md")
kaltomod_add_test(commands_e2e_test E2E SOURCES commands_e2e_test.cpp)
