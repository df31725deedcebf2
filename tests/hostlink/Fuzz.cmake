# The request decoder's fuzz target. Every build replays the seed corpus (tests/hostlink/corpus)
# through it as an ordinary test; a clang build also makes the libFuzzer program
# hostlink_decoder_fuzzer (build it as tests/connection/Fuzz.cmake describes, then run
#   build/fuzz/tests/hostlink/hostlink_decoder_fuzzer -max_total_time=600 tests/hostlink/corpus).
lumerin_fuzz_target(hostlink hostlink_decoder_fuzzer
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/DecoderFuzzTarget.cpp"
  LIBS lumerin_hostlink)
