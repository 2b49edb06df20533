# The conversion fuzz target and the replay of its committed corpus.
#
# The replay runs in every build with tests: it feeds each file under
# fuzz/corpus once to the same entry point the fuzzer uses, so the plain
# and the sanitizer builds check the corpus deterministically.
#
# -DTURNCONV_FUZZ=ON (clang only) also builds turnconv_fuzzer, a libFuzzer
# binary with AddressSanitizer and UndefinedBehaviorSanitizer; `make fuzz`
# runs an open-ended session with it.

option(TURNCONV_FUZZ "Build the libFuzzer target (clang only)" OFF)

set(TURNCONV_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)

if(TURNCONV_TESTS)
  add_executable(turnconv_corpus_replay
                 ${TURNCONV_FUZZ_DIR}/corpus_replay.cc ${TURNCONV_FUZZ_DIR}/fuzz_conversion.cc)
  target_include_directories(turnconv_corpus_replay PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(turnconv_corpus_replay PRIVATE turnconv_core)
  add_test(NAME fuzz_corpus_replay
           COMMAND turnconv_corpus_replay ${TURNCONV_FUZZ_DIR}/corpus)
  set_tests_properties(fuzz_corpus_replay PROPERTIES TIMEOUT 600)
endif()

if(TURNCONV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TURNCONV_FUZZ needs clang (CXX=clang++)")
  endif()
  # The conversion core once more, with coverage for the fuzzing engine.
  set(TURNCONV_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                          -fno-omit-frame-pointer -g)
  add_library(turnconv_fuzz_core STATIC ${TURNCONV_CORE_SOURCES})
  target_include_directories(turnconv_fuzz_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_compile_options(turnconv_fuzz_core PRIVATE ${TURNCONV_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
  add_executable(turnconv_fuzzer
                 ${TURNCONV_FUZZ_DIR}/conversion_fuzzer.cc ${TURNCONV_FUZZ_DIR}/fuzz_conversion.cc)
  target_include_directories(turnconv_fuzzer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(turnconv_fuzzer PRIVATE ${TURNCONV_FUZZ_FLAGS} -fsanitize=fuzzer)
  target_link_libraries(turnconv_fuzzer PRIVATE turnconv_fuzz_core)
  target_link_options(turnconv_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
