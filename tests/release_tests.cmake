# The informational options, installation, the manual page and the package.
kaltomod_add_test(release_test E2E SOURCES release_test.cpp)

# The POSIX build's manual page, installation and Debian package; the
# Windows build makes no package.
if(NOT WIN32)
  add_test(NAME release.install
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/release_install.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  add_test(NAME release.man_page COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/release_man.sh ${CMAKE_SOURCE_DIR})
  set_tests_properties(release.man_page PROPERTIES SKIP_RETURN_CODE 77)
  add_test(NAME release.package
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/release_package.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  # cpack and cmake --install both run the install rules of this build tree.
  set_tests_properties(release.install release.package PROPERTIES RESOURCE_LOCK build_tree_install LABELS e2e)
endif()
