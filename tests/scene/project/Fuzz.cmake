# The reader fuzz target. Every build replays the seed corpus (tests/scene/project/corpus) through it as
# an ordinary test; a clang build also makes the libFuzzer program scene_reader_fuzzer, which
# scripts/fuzz.sh builds (with the libraries instrumented as well) and runs:
#   scripts/fuzz.sh 600 scene_reader_fuzzer
lumerin_fuzz_target(scene scene_reader_fuzzer
                    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ReaderFuzzTarget.cpp"
                    LIBS lumerin_scene INCLUDES "${CMAKE_CURRENT_SOURCE_DIR}/..")
