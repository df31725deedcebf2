# The render view's dock floated and docked again on a real screen: under Xvfb without a window
# manager, with double clicks made through the server's test extension. Grabs of the screen go to
# grabs/ in the build folder.
pkg_check_modules(XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)
add_executable(render_view_dock_tests
               "${CMAKE_CURRENT_SOURCE_DIR}/layouts/RenderViewDockTest.cpp")
target_link_libraries(render_view_dock_tests PRIVATE lumerin_app lumerin_qt_test_main GTest::gtest
                      Qt5::Test PkgConfig::XCB PkgConfig::XCB_XTEST)
lumerin_warnings(render_view_dock_tests)
target_compile_definitions(render_view_dock_tests PRIVATE
  TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/grabs")
lumerin_ship_ocio_configs(render_view_dock_tests)
lumerin_ship_host_presets(render_view_dock_tests)
add_test(NAME render_view_dock_tests
         COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" /bin/sh
                 "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 $<TARGET_FILE:render_view_dock_tests>)
set_tests_properties(render_view_dock_tests PROPERTIES TIMEOUT 300
                     ENVIRONMENT "QT_QPA_PLATFORM=xcb")
