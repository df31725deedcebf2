# The Radiance reader fuzz target. Every build replays the seed corpus (tests/render/corpus)
# through it as an ordinary test; a clang build also makes the libFuzzer program
# render_rgbe_fuzzer. The target compiles the reader itself, so it needs no other library:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build/fuzz --target render_rgbe_fuzzer
#   build/fuzz/tests/render/render_rgbe_fuzzer -max_total_time=600 -rss_limit_mb=4096 \
#     -malloc_limit_mb=4096 tests/render/corpus
lumerin_fuzz_target(render_rgbe render_rgbe_fuzzer
                    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RgbeFuzzTarget.cpp"
                            "${CMAKE_SOURCE_DIR}/src/render/CPicFile_Load.cpp"
                    INCLUDES "${CMAKE_SOURCE_DIR}/src")
