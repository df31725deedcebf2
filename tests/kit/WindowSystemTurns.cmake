# The person's wait as the X window system tells it: a program of its own, run under Xvfb, with
# input made through the server's test extension and a drag source of another process.
pkg_check_modules(XCB_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)
add_executable(kit_drag_source "${CMAKE_CURRENT_SOURCE_DIR}/windowsystem/DragSource.cpp")
target_link_libraries(kit_drag_source PRIVATE Qt5::Widgets Qt5::Test)
lumerin_warnings(kit_drag_source)
add_executable(window_system_turns_tests
               "${CMAKE_CURRENT_SOURCE_DIR}/windowsystem/WindowSystemTurnsTest.cpp")
target_link_libraries(window_system_turns_tests PRIVATE lumerin_kit lumerin_qt_test_main
                      GTest::gtest Qt5::Test PkgConfig::XCB PkgConfig::XCB_XTEST)
target_compile_definitions(window_system_turns_tests PRIVATE
                           DRAG_SOURCE="$<TARGET_FILE:kit_drag_source>")
add_dependencies(window_system_turns_tests kit_drag_source)
lumerin_warnings(window_system_turns_tests)
add_test(NAME window_system_turns_tests
         COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" /bin/sh
                 "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 $<TARGET_FILE:window_system_turns_tests>)
set_tests_properties(window_system_turns_tests PROPERTIES TIMEOUT 300
                     ENVIRONMENT "QT_QPA_PLATFORM=xcb")
