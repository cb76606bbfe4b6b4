# Start-up and the main menu, end to end.
kaltomod_add_test(startup_e2e_test E2E SOURCES startup_e2e_test.cpp)
