# The studio on a 1280 x 768 screen in its layout for that screen, under Xvfb without a window
# manager. Grabs of the screen go to grabs/ in the build folder.
add_executable(small_screen_tests "${CMAKE_CURRENT_SOURCE_DIR}/layouts/SmallScreenTest.cpp")
target_link_libraries(small_screen_tests PRIVATE lumerin_app lumerin_qt_test_main GTest::gtest Qt5::Test)
lumerin_warnings(small_screen_tests)
# A folder of its own: the presets shipped beside it are not the other app tests'.
set_target_properties(small_screen_tests PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/smallscreen")
target_compile_definitions(small_screen_tests PRIVATE
  TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/grabs")
lumerin_ship_ocio_configs(small_screen_tests)
lumerin_ship_host_presets(small_screen_tests)
lumerin_ship_presets(small_screen_tests)
add_test(NAME small_screen_tests
         COMMAND xvfb-run -a -s "-screen 0 1280x768x24" /bin/sh
                 "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 $<TARGET_FILE:small_screen_tests>)
set_tests_properties(small_screen_tests PROPERTIES TIMEOUT 300
                     ENVIRONMENT "QT_QPA_PLATFORM=xcb")
