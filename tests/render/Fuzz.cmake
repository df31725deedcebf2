# The Radiance reader fuzz target. Every build replays the seed corpus (tests/render/corpus)
# through it as an ordinary test; a clang build also makes the libFuzzer program
# render_rgbe_fuzzer. The target compiles the reader itself, so it needs no other library:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build/fuzz --target render_rgbe_fuzzer
#   build/fuzz/tests/render/render_rgbe_fuzzer -max_total_time=600 -rss_limit_mb=4096 \
#     -malloc_limit_mb=4096 tests/render/corpus
set(_lumerin_rgbe_sources "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/RgbeFuzzTarget.cpp"
    "${CMAKE_SOURCE_DIR}/src/render/CPicFile_Load.cpp")

add_executable(render_rgbe_fuzz_replay ${_lumerin_rgbe_sources}
               "${CMAKE_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp")
target_include_directories(render_rgbe_fuzz_replay PRIVATE "${CMAKE_SOURCE_DIR}/src")
lumerin_warnings(render_rgbe_fuzz_replay)
add_test(NAME render_rgbe_fuzz_corpus_replay
         COMMAND /bin/sh "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 $<TARGET_FILE:render_rgbe_fuzz_replay> "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
set_tests_properties(render_rgbe_fuzz_corpus_replay PROPERTIES TIMEOUT 600)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(render_rgbe_fuzzer ${_lumerin_rgbe_sources})
  target_compile_options(render_rgbe_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(render_rgbe_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_include_directories(render_rgbe_fuzzer PRIVATE "${CMAKE_SOURCE_DIR}/src")
  lumerin_warnings(render_rgbe_fuzzer)
endif()
