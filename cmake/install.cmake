# Installation and packages.
#
#   cmake --install build/release --prefix /usr/local
#       puts turnconv under bin/ and its manual page turnconv.1 under
#       share/man/man1/ (GNUInstallDirs decides the exact directories).
#   cd build/release && cpack -G DEB
#       builds turnconv_<version>_<arch>.deb with the same files, plus the
#       README and the example game under share/doc/turnconv/.
#
# This is the only file that includes CPack: the generator is DEB on Linux
# and ZIP for Windows builds, whose archive-specific settings go in the
# WIN32 branch below.

include(GNUInstallDirs)

if(NOT WIN32)  # the Windows layout is in cmake/windows.cmake
  install(TARGETS turnconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/turnconv.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME turnconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "turnconv developers")
set(CPACK_PACKAGE_CONTACT "turnconv developers <turnconv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts Nebrix turn reports from the Trevalor to the KOVA layout")
set(CPACK_PACKAGE_DESCRIPTION
    "turnconv reads one Trevalor turn report of the space strategy game Nebrix and writes\n\
the KOVA report of the same turn, section by section. It keeps a map file per\n\
game in the working directory so that every planet keeps its number from turn\n\
to turn.")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
else()
  set(CPACK_GENERATOR DEB)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/examples/turn1.rep
                ${CMAKE_CURRENT_SOURCE_DIR}/examples/turn2.rep
                ${CMAKE_CURRENT_SOURCE_DIR}/examples/galaxy-size.txt
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The library dependencies are read off the binary where the Debian tool
  # for it exists (it cannot judge a cross-compiled binary).
  find_program(TURNCONV_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(TURNCONV_DPKG_SHLIBDEPS AND NOT CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
  endif()
endif()

include(CPack)
