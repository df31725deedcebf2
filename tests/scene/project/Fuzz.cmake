# The reader fuzz target. Every build replays the seed corpus (tests/scene/project/corpus) through it as
# an ordinary test; a clang build also makes the libFuzzer program scene_reader_fuzzer. For a
# useful fuzzing build, instrument the libraries as well:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
#   cmake --build build/fuzz --target scene_reader_fuzzer
#   build/fuzz/tests/scene/project/scene_reader_fuzzer -max_total_time=600 tests/scene/project/corpus
set(_lumerin_fuzz_dir "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")

add_executable(scene_fuzz_replay "${_lumerin_fuzz_dir}/ReaderFuzzTarget.cpp"
               "${_lumerin_fuzz_dir}/ReplayMain.cpp")
target_link_libraries(scene_fuzz_replay PRIVATE lumerin_scene)
target_include_directories(scene_fuzz_replay PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/..")
lumerin_warnings(scene_fuzz_replay)
add_test(NAME scene_fuzz_corpus_replay
         COMMAND /bin/sh "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 $<TARGET_FILE:scene_fuzz_replay> "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
set_tests_properties(scene_fuzz_corpus_replay PROPERTIES TIMEOUT 600)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(scene_reader_fuzzer "${_lumerin_fuzz_dir}/ReaderFuzzTarget.cpp")
  target_compile_options(scene_reader_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(scene_reader_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(scene_reader_fuzzer PRIVATE lumerin_scene)
  target_include_directories(scene_reader_fuzzer PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/..")
  lumerin_warnings(scene_reader_fuzzer)
endif()
