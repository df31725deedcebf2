# One file and limit get one answer on one processor and on many: a program of its own, run alone,
# since it measures the decoder's processor time first and sizes its picture by it.
add_executable(pictures_processors_tests "${CMAKE_CURRENT_SOURCE_DIR}/processors/ProcessorsTest.cpp")
target_link_libraries(pictures_processors_tests PRIVATE OpenImageIO::OpenImageIO GTest::gtest
                      GTest::gtest_main)
target_include_directories(pictures_processors_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(pictures_processors_tests PRIVATE DECODE_ONE="$<TARGET_FILE:decode_one>")
lumerin_warnings(pictures_processors_tests)
add_dependencies(pictures_processors_tests decode_one lumerin5-picture-decoder)
add_test(NAME pictures_processors_tests
         COMMAND /bin/sh "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 "$<TARGET_FILE:pictures_processors_tests>")
set_tests_properties(pictures_processors_tests PROPERTIES TIMEOUT ${LUMERIN_TEST_TIMEOUT}
                     RUN_SERIAL TRUE)
