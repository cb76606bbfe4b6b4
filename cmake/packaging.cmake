# Installation and the Debian package: the program and its manual page.
include(GNUInstallDirs)

# Loading the shared C++ runtime (libstdc++, libm, libgcc_s) took longer than
# everything else kaltomod does before its menu, and doubled its resident
# memory; the few parts it uses cost about 200 KiB linked in. The sanitizers
# bring runtimes of their own, so they keep the shared one.
# Linked in, the runtime brings the C library symbol versions of the system
# it was built on (a runtime built against glibc 2.36 needs arc4random and
# more from it): scripts/release therefore builds against Debian 11's.
option(KALTOMOD_STATIC_CXX_RUNTIME "Link the C++ runtime into kaltomod" ON)
if(KALTOMOD_STATIC_CXX_RUNTIME AND NOT KALTOMOD_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_link_options(kaltomod PRIVATE -static-libstdc++ -static-libgcc)
endif()

install(TARGETS kaltomod RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The Windows build installs kaltomod.exe alone: its manual travels as text in
# the release zip. The POSIX build installs, as a Debian package wants them,
# the manual page compressed, the licence and changelog, and bash completion.
if(NOT WIN32)
  # A stripped program keeps no build tool identification either.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kaltomod\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")

  # The manual page made from its template, man/kaltomod.1.in, with the
  # version filled in (build/man/kaltomod.1, the one the tests lint), and
  # both it and the changelog compressed with no name or time inside, so
  # that the package is the same on every build.
  find_program(KALTOMOD_GZIP gzip REQUIRED)
  # The lists of the presets in it and in the Windows README.txt are made
  # from presets/ (tools/embed_presets.cpp --list).
  configure_file(man/kaltomod.1.in man/kaltomod.1.in @ONLY)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/man/kaltomod.1
    COMMAND embed_presets --list manual ${CMAKE_CURRENT_BINARY_DIR}/man/kaltomod.1.in
            ${CMAKE_CURRENT_BINARY_DIR}/man/kaltomod.1 ${preset_files}
    DEPENDS embed_presets ${kaltomod_embed_presets} ${CMAKE_CURRENT_BINARY_DIR}/man/kaltomod.1.in ${preset_files}
    VERBATIM)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/README.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows
    COMMAND embed_presets --list text ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/README.txt
            ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/README.txt ${preset_files}
    DEPENDS embed_presets ${kaltomod_embed_presets} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows/README.txt
            ${preset_files}
    VERBATIM)
  set(kaltomod_gz ${CMAKE_CURRENT_BINARY_DIR}/gz)
  add_custom_command(OUTPUT ${kaltomod_gz}/kaltomod.1.gz ${kaltomod_gz}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kaltomod_gz}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/man/kaltomod.1
            ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog ${kaltomod_gz}
    COMMAND ${KALTOMOD_GZIP} -9nf ${kaltomod_gz}/kaltomod.1 ${kaltomod_gz}/changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/kaltomod.1 packaging/debian/changelog
    VERBATIM)
  add_custom_target(kaltomod_docs ALL DEPENDS ${kaltomod_gz}/kaltomod.1.gz ${kaltomod_gz}/changelog.gz
    ${CMAKE_CURRENT_BINARY_DIR}/packaging/windows/README.txt)

  install(FILES ${kaltomod_gz}/kaltomod.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/debian/copyright ${kaltomod_gz}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES packaging/bash-completion/kaltomod
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kaltomod)
endif()

# The Debian package is for the POSIX build; a Windows build installs
# kaltomod.exe and makes no package.
if(NOT WIN32)
  set(CPACK_PACKAGE_NAME kaltomod)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_VENDOR "the kaltomod developers")
  set(KALTOMOD_MAINTAINER "kaltomod developers <developers@kaltomod.invalid>"
      CACHE STRING "Maintainer field of the Debian package")
  set(CPACK_PACKAGE_CONTACT "${KALTOMOD_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "change the character tables of the KALTO III console driver")
  set(CPACK_PACKAGE_DESCRIPTION
      "kaltomod adjusts two tables inside KALTO3.COD, the console driver file of\n"
      "the KALTO III application: the printer character set and the ten screen\n"
      "block graphics codes. It reads the whole file, checks its version, lets the\n"
      "user change entries through a one-key menu and short hexadecimal replies,\n"
      "and on request writes the file back in place, every other byte untouched.")
  string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)

  set(CPACK_DEBIAN_PACKAGE_NAME kaltomod)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The libraries it links, worked out by dpkg-shlibdeps.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  set(CPACK_GENERATOR DEB)
  include(CPack)
endif()
