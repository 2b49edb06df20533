# Installation and packages.
#
#   cmake --install build/release --prefix /usr/local --strip
#       puts turnconv under bin/, its manual page turnconv.1.gz under
#       share/man/man1/, and the README, the copyright file and the example
#       game (the reports, the galaxy size typed at the first run and the
#       expected results) under share/doc/turnconv/ (GNUInstallDirs decides
#       the exact directories). --strip leaves out the debug information
#       and the symbols; the install of a Release or MinSizeRel build
#       strips without being asked.
#   make deb
#       builds turnconv_<version>-<revision>_<arch>.deb as Debian builds a
#       package (see the Makefile): the same files, stripped, and the Debian
#       changelog.
#
# The maintainer in the package's control file, changelog and copyright
# file is TURNCONV_MAINTAINER.
#
# This is the only file that includes CPack: the generator is DEB on Linux
# and ZIP for Windows builds, whose archive-specific settings go in the
# WIN32 branch below.

include(GNUInstallDirs)

set(TURNCONV_MAINTAINER "turnconv developers <turnconv-dev@users.noreply.example.org>"
    CACHE STRING "Name and mail address of the maintainer of the turnconv packages")
# The revision of the Debian package of this version: a new package of the
# same sources counts it up.
set(TURNCONV_DEB_REVISION 1 CACHE STRING "Revision of the Debian package of this version")

if(NOT WIN32)  # the Windows layout is in cmake/windows.cmake
  # Release builds carry no debug information, so nothing is lost when
  # their install strips; the other types keep what they were built with
  # unless --strip is given.
  install(CODE [[
    if(CMAKE_INSTALL_CONFIG_NAME MATCHES "^(Release|MinSizeRel)$")
      set(CMAKE_INSTALL_DO_STRIP TRUE)
    endif()
  ]])
  install(TARGETS turnconv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  set(TURNCONV_DEBIAN_FILES ${CMAKE_BINARY_DIR}/debian-files)
  set(TURNCONV_DEB_VERSION ${PROJECT_VERSION}-${TURNCONV_DEB_REVISION})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in
                 ${TURNCONV_DEBIAN_FILES}/copyright @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
                 ${TURNCONV_DEBIAN_FILES}/changelog @ONLY)

  # Manual pages and changelogs are installed compressed, without the file
  # name and time in the gzip header, so that a rebuild gives the same bytes.
  find_program(TURNCONV_GZIP gzip NO_CMAKE_FIND_ROOT_PATH)
  if(TURNCONV_GZIP)
    add_custom_command(
      OUTPUT ${TURNCONV_DEBIAN_FILES}/turnconv.1.gz
      COMMAND ${TURNCONV_GZIP} -n -9 -c ${CMAKE_CURRENT_SOURCE_DIR}/doc/turnconv.1
              > ${TURNCONV_DEBIAN_FILES}/turnconv.1.gz
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/turnconv.1
      COMMENT "Compressing the manual page"
      VERBATIM)
    add_custom_command(
      OUTPUT ${TURNCONV_DEBIAN_FILES}/changelog.Debian.gz
      COMMAND ${TURNCONV_GZIP} -n -9 -c ${TURNCONV_DEBIAN_FILES}/changelog
              > ${TURNCONV_DEBIAN_FILES}/changelog.Debian.gz
      DEPENDS ${TURNCONV_DEBIAN_FILES}/changelog
      COMMENT "Compressing the Debian changelog"
      VERBATIM)
    add_custom_target(turnconv_compressed_docs ALL
      DEPENDS ${TURNCONV_DEBIAN_FILES}/turnconv.1.gz ${TURNCONV_DEBIAN_FILES}/changelog.Debian.gz)
    install(FILES ${TURNCONV_DEBIAN_FILES}/turnconv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # Only the Debian package has a Debian changelog (see below).
    install(FILES ${TURNCONV_DEBIAN_FILES}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  else()
    # man reads the page either way; the Debian package cannot be built.
    message(STATUS "gzip was not found: the manual page is installed uncompressed")
    install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/doc/turnconv.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()

  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${TURNCONV_DEBIAN_FILES}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Beside the README, so that its links to them hold where it is installed.
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/examples/turn1.rep
                ${CMAKE_CURRENT_SOURCE_DIR}/examples/turn2.rep
                ${CMAKE_CURRENT_SOURCE_DIR}/examples/galaxy-size.txt
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  # The results that converting the example game must give, turn by turn.
  install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/examples/expected
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME turnconv
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME turnconv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "turnconv developers")
set(CPACK_PACKAGE_CONTACT "${TURNCONV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "converts Nebrix turn reports from the Trevalor to the KOVA layout")
# Debian shows the long description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "turnconv reads one Trevalor turn report of the space strategy game Nebrix\n\
and writes the KOVA report of the same turn, section by section. It keeps a\n\
map file per game in the working directory so that every planet keeps its\n\
number from turn to turn.")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_STRIP_FILES ON)
else()
  set(CPACK_GENERATOR DEB)
  # The files that every install gets, and the Debian component.
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
      "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")

  # A statically linked binary is one that Debian's updates of the C and
  # C++ libraries never reach; cpack says so, and make deb links them
  # shared.
  get_target_property(TURNCONV_LINK_OPTIONS turnconv LINK_OPTIONS)
  if("-static" IN_LIST TURNCONV_LINK_OPTIONS)
    set(CPACK_PROJECT_CONFIG_FILE ${TURNCONV_DEBIAN_FILES}/static-warning.cmake)
    file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
         "if(CPACK_GENERATOR STREQUAL \"DEB\")\n"
         "  message(WARNING \"turnconv is linked statically in this build, which lintian \"\n"
         "          \"refuses in a Debian package: make deb builds the package linked against \"\n"
         "          \"the shared libraries (-DTURNCONV_STATIC=OFF).\")\n"
         "endif()\n")
  endif()

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${TURNCONV_DEB_REVISION})
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TURNCONV_MAINTAINER}")
  set(CPACK_STRIP_FILES ON)
  # A tool for the game's players, not a game itself (those go in games,
  # under /usr/games).
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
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
