# The table editors, end to end.
kaltomod_add_test(editors_e2e_test E2E SOURCES editors_e2e_test.cpp support/editor_screens.cpp)
