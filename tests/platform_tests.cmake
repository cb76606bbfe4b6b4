# The platform layer, whichever one is built: its file services as a unit
# (natively, or under Wine for the Windows build) and what it gives the
# screens end to end.
kaltomod_add_test(platform_file_test SOURCES platform_file_test.cpp
                  LIBS kaltomod_platform sample_driver)
kaltomod_add_test(platform_e2e_test E2E SOURCES platform_e2e_test.cpp)

# The Windows build on Wine's console, through tmux: keys taken without Enter.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_test(NAME windows_console_keys
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/windows_console_keys.sh
                   ${CMAKE_BINARY_DIR}/kaltomod-wine ${CMAKE_CROSSCOMPILING_EMULATOR}
                   $<TARGET_FILE:make_sample_driver>)
  set_tests_properties(windows_console_keys PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
# DOS's own console under DOSBox, for the DOS build's tests (skips elsewhere).
kaltomod_add_test(dos_console_test E2E SOURCES dos_console_test.cpp support/editor_screens.cpp)
