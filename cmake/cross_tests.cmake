# Tests of a cross build (Windows, built on Linux). The system's GoogleTest
# is built for the host, so it is built here from the sources that Debian's
# googletest package installs. The test programs run under Wine, in this
# build's own Wine prefix; kaltomod-wine, beside kaltomod.exe, runs the
# cross-built kaltomod for the host's end-to-end tests (KALTOMOD_BINARY).
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${KALTOMOD_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: no warnings of its own, so that -Werror spares it.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)

# Test cases are listed when ctest runs, not at build time: building needs
# no Wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

if(WIN32 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(KALTOMOD_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/kaltomod-wine
       CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:kaltomod>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endif()
