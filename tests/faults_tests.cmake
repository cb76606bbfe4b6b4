# Saving under injected system-call failures (strace), end to end.
kaltomod_add_test(faults_test E2E SOURCES faults_test.cpp)
