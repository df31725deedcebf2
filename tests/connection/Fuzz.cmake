# The notification dispatcher's fuzz target. Every build replays the seed corpus
# (tests/connection/corpus) through it as an ordinary test; a clang build also makes the
# libFuzzer program connection_notification_fuzzer:
#   cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#     -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
#     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
#   cmake --build build/fuzz --target connection_notification_fuzzer
#   build/fuzz/tests/connection/connection_notification_fuzzer -max_total_time=600 \
#     tests/connection/corpus
lumerin_fuzz_target(connection connection_notification_fuzzer
                    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/NotificationFuzzTarget.cpp"
                    LIBS lumerin_connection)
