# The picture header fuzz target: the format naming, the claim checks and the TIFF directory
# reader. Every build replays the seed corpus (tests/pictures/corpus: tiny files of each format
# the checks read) through it as an ordinary test; a clang build also makes the libFuzzer
# program pictures_header_fuzzer, which scripts/fuzz.sh builds and runs:
#   scripts/fuzz.sh 600 pictures_header_fuzzer
lumerin_fuzz_target(pictures_header pictures_header_fuzzer
                    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/HeaderFuzzTarget.cpp"
                    LIBS lumerin_picture_decoding lumerin_pictures)
