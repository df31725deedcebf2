# The reader fuzz target. Every build replays the seed corpus (tests/scene/project/corpus) through it as
# an ordinary test; a clang build also makes the libFuzzer program scene_reader_fuzzer. For a
# useful fuzzing build, instrument the libraries as well:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
#   cmake --build build/fuzz --target scene_reader_fuzzer
#   build/fuzz/tests/scene/project/scene_reader_fuzzer -max_total_time=600 tests/scene/project/corpus
lumerin_fuzz_target(scene scene_reader_fuzzer
                    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/ReaderFuzzTarget.cpp"
                    LIBS lumerin_scene INCLUDES "${CMAKE_CURRENT_SOURCE_DIR}/..")
