# The request decoder's fuzz target. Every build replays the seed corpus (tests/hostlink/corpus)
# through it as an ordinary test; a clang build also makes the libFuzzer program
# hostlink_decoder_fuzzer, which scripts/fuzz.sh builds and runs:
#   scripts/fuzz.sh 600 hostlink_decoder_fuzzer
lumerin_fuzz_target(hostlink hostlink_decoder_fuzzer
  SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/DecoderFuzzTarget.cpp"
  LIBS lumerin_hostlink)
