# The notification dispatcher's fuzz target. Every build replays the seed corpus
# (tests/connection/corpus) through it as an ordinary test; a clang build also makes the
# libFuzzer program connection_notification_fuzzer:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
#   cmake --build build/fuzz --target connection_notification_fuzzer
#   build/fuzz/tests/connection/connection_notification_fuzzer -max_total_time=600 \
#     tests/connection/corpus
set(_connection_fuzz_dir "${CMAKE_CURRENT_SOURCE_DIR}/fuzz")

add_executable(connection_fuzz_replay "${_connection_fuzz_dir}/NotificationFuzzTarget.cpp"
               "${CMAKE_SOURCE_DIR}/tests/scene/fuzz/ReplayMain.cpp")
target_link_libraries(connection_fuzz_replay PRIVATE lumerin_connection)
lumerin_warnings(connection_fuzz_replay)
add_test(NAME connection_fuzz_corpus_replay
         COMMAND /bin/sh "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 $<TARGET_FILE:connection_fuzz_replay> "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
set_tests_properties(connection_fuzz_corpus_replay PROPERTIES TIMEOUT 600)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_executable(connection_notification_fuzzer "${_connection_fuzz_dir}/NotificationFuzzTarget.cpp")
  target_compile_options(connection_notification_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(connection_notification_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(connection_notification_fuzzer PRIVATE lumerin_connection)
  lumerin_warnings(connection_notification_fuzzer)
endif()
