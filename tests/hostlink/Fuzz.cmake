# The request decoder's fuzz target. Every build replays the seed corpus (tests/hostlink/corpus)
# through it as an ordinary test; a clang build also makes the libFuzzer program
# hostlink_decoder_fuzzer (build it as tests/connection/Fuzz.cmake describes, then run
#   build/fuzz/tests/hostlink/hostlink_decoder_fuzzer -max_total_time=600 tests/hostlink/corpus).
set(_hostlink_fuzz_dir "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")

add_executable(hostlink_fuzz_replay "${_hostlink_fuzz_dir}/DecoderFuzzTarget.cpp"
               "${CMAKE_SOURCE_DIR}/tests/scene/fuzz/ReplayMain.cpp")
target_link_libraries(hostlink_fuzz_replay PRIVATE lumerin_hostlink)
lumerin_warnings(hostlink_fuzz_replay)
add_test(NAME hostlink_fuzz_corpus_replay
         COMMAND /bin/sh "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 $<TARGET_FILE:hostlink_fuzz_replay> "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
set_tests_properties(hostlink_fuzz_corpus_replay PROPERTIES TIMEOUT 600)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(hostlink_decoder_fuzzer "${_hostlink_fuzz_dir}/DecoderFuzzTarget.cpp")
  target_compile_options(hostlink_decoder_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(hostlink_decoder_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(hostlink_decoder_fuzzer PRIVATE lumerin_hostlink)
  lumerin_warnings(hostlink_decoder_fuzzer)
endif()
