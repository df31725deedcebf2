# Every dialog the main window's commands open, tried in a program of its own (it walks them all
# one after the other); the links the program would open are kept (UrlLog.h).
qt5_wrap_cpp(_url_log_moc "${CMAKE_CURRENT_SOURCE_DIR}/turns/UrlLog.h")
lumerin_test(dialog_turns_tests
             SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/turns/DialogTurnsTest.cpp" ${_url_log_moc}
             LIBS lumerin_app QT)
set_target_properties(dialog_turns_tests PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/turns")
target_include_directories(dialog_turns_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}"
                                                      "${CMAKE_CURRENT_SOURCE_DIR}/turns")
lumerin_ship_ocio_configs(dialog_turns_tests)
lumerin_ship_host_presets(dialog_turns_tests)
