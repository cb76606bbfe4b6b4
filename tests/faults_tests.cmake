# Saving under injected system-call failures (strace), end to end.
kaltomod_add_test(faults_test E2E SOURCES faults_test.cpp)
# The driver file kept whole whatever happens around the program, end to end.
kaltomod_add_test(safety_e2e_test E2E SOURCES safety_e2e_test.cpp)
