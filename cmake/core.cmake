# The conversion core as both builds compile it, the command line's
# (CMakeLists.txt) and the page's (web/CMakeLists.txt): its source files
# and the options its arithmetic needs. Each build includes this file once,
# where it sets its compile options.
include_guard(GLOBAL)

set(TURNCONV_CORE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src)
get_filename_component(TURNCONV_CORE_DIR ${TURNCONV_CORE_DIR} ABSOLUTE)

# Every source file of the conversion core; main.cc is the command alone.
file(GLOB TURNCONV_CORE_SOURCES CONFIGURE_DEPENDS
     ${TURNCONV_CORE_DIR}/base/*.cc
     ${TURNCONV_CORE_DIR}/text/*.cc
     ${TURNCONV_CORE_DIR}/catalogue/*.cc
     ${TURNCONV_CORE_DIR}/sections/*.cc
     ${TURNCONV_CORE_DIR}/driver/*.cc)
list(FILTER TURNCONV_CORE_SOURCES EXCLUDE REGEX "/src/driver/main\\.cc$")
# Each system's disk workspace is built where it runs: the other one's file
# is left out.
if(WIN32)
  list(FILTER TURNCONV_CORE_SOURCES EXCLUDE REGEX "/src/driver/disk_workspace_posix\\.cc$")
else()
  list(FILTER TURNCONV_CORE_SOURCES EXCLUDE REGEX "/src/driver/disk_workspace_windows\\.cc$")
endif()

# The double-precision estimates of report numbers must round at every
# step: no multiply and add fused into one, which some compilers do on
# some processors unless told not to.
set(TURNCONV_ARITHMETIC_OPTIONS -ffp-contract=off)

# The core changes a number's type only where it says so.
set(TURNCONV_CONVERSION_WARNINGS -Wconversion -Wsign-conversion)
