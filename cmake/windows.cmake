# The Windows release ZIP (cmake/install.cmake chooses the generator):
# turnconv.exe, README.txt and the manual page as turnconv.txt, side by
# side at the top of the archive. The two text files get CR LF line ends,
# as every Windows editor shows them.
#
#   cd build/windows && cpack -G ZIP
#
# Run as a script, this file writes such a text file:
#   cmake -DIN=<file> -DOUT=<file> -P cmake/windows.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${IN}" text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${OUT}" "${text}")
  return()
endif()

if(NOT WIN32)
  return()
endif()

find_program(TURNCONV_GROFF groff NO_CMAKE_FIND_ROOT_PATH)
if(NOT TURNCONV_GROFF)
  message(FATAL_ERROR "The Windows package renders the manual page with groff "
                      "(apt-get install groff-base).")
endif()

set(TURNCONV_WINDOWS_DOCS ${CMAKE_BINARY_DIR}/windows-docs)
set(TURNCONV_TEXT_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Plain ASCII: no bold or underline by overstriking, no escape sequences.
add_custom_command(
  OUTPUT ${TURNCONV_WINDOWS_DOCS}/turnconv.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TURNCONV_WINDOWS_DOCS}
  COMMAND ${TURNCONV_GROFF} -man -Tascii -P-cbou ${CMAKE_SOURCE_DIR}/doc/turnconv.1
          > ${TURNCONV_WINDOWS_DOCS}/turnconv-lf.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${TURNCONV_WINDOWS_DOCS}/turnconv-lf.txt
          -DOUT=${TURNCONV_WINDOWS_DOCS}/turnconv.txt -P ${TURNCONV_TEXT_SCRIPT}
  DEPENDS ${CMAKE_SOURCE_DIR}/doc/turnconv.1 ${TURNCONV_TEXT_SCRIPT}
  COMMENT "Manual page as text for the Windows package"
  VERBATIM)
add_custom_command(
  OUTPUT ${TURNCONV_WINDOWS_DOCS}/README.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/README.md
          -DOUT=${TURNCONV_WINDOWS_DOCS}/README.txt -P ${TURNCONV_TEXT_SCRIPT}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${TURNCONV_TEXT_SCRIPT}
  COMMENT "README as text for the Windows package"
  VERBATIM)
add_custom_target(turnconv_windows_docs ALL
  DEPENDS ${TURNCONV_WINDOWS_DOCS}/turnconv.txt ${TURNCONV_WINDOWS_DOCS}/README.txt)

install(TARGETS turnconv RUNTIME DESTINATION .)
install(FILES ${TURNCONV_WINDOWS_DOCS}/README.txt ${TURNCONV_WINDOWS_DOCS}/turnconv.txt
        DESTINATION .)
