# The built-in window layouts measured on a real main window: under Xvfb with a screen large
# enough for the largest layout, without a window manager. Grabs of the arranged window go to
# grabs/ in the build folder.
add_executable(builtin_layout_tests "${CMAKE_CURRENT_SOURCE_DIR}/layouts/BuiltInLayoutsTest.cpp")
target_link_libraries(builtin_layout_tests PRIVATE lumerin_app lumerin_qt_test_main
                      GTest::gtest)
lumerin_warnings(builtin_layout_tests)
target_compile_definitions(builtin_layout_tests PRIVATE
  TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/grabs"
  OCIO_CONFIG="${CMAKE_SOURCE_DIR}/resources/OCIOConfigs/nuke-default/config.ocio")
add_test(NAME builtin_layout_tests
         COMMAND xvfb-run -a -s "-screen 0 2560x1440x24" /bin/sh
                 "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 $<TARGET_FILE:builtin_layout_tests>)
set_tests_properties(builtin_layout_tests PROPERTIES TIMEOUT 300
                     ENVIRONMENT "QT_QPA_PLATFORM=xcb")
