# The notification dispatcher's fuzz target. Every build replays the seed corpus
# (tests/connection/corpus) through it as an ordinary test; a clang build also makes the
# libFuzzer program connection_notification_fuzzer, which scripts/fuzz.sh builds and runs:
#   scripts/fuzz.sh 600 connection_notification_fuzzer
lumerin_fuzz_target(connection connection_notification_fuzzer
                    SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/fuzz/NotificationFuzzTarget.cpp"
                    LIBS lumerin_connection)
