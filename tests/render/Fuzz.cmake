# The Radiance reader fuzz target. Every build replays the seed corpus (tests/render/corpus)
# through it as an ordinary test; a clang build also makes the libFuzzer program
# render_rgbe_fuzzer, which scripts/fuzz.sh builds and runs. The target compiles the reader
# itself, so it needs no other library:
#   scripts/fuzz.sh 600 render_rgbe_fuzzer
lumerin_fuzz_target(render_rgbe render_rgbe_fuzzer
                    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RgbeFuzzTarget.cpp"
                            "${CMAKE_SOURCE_DIR}/tests/support/RadianceLoad.cpp"
                            "${CMAKE_SOURCE_DIR}/src/pictures/decoder/CRadianceReader.cpp"
                            "${CMAKE_SOURCE_DIR}/src/pictures/decoder/CFileBytes.cpp"
                    INCLUDES "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests/support")
