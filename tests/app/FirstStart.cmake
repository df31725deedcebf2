# The first start with presets shipped beside the program: a program in a folder of its own, so
# that only it finds presets to copy.
lumerin_test(first_start_tests
             SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/firststart/FirstStartTest.cpp"
                     "${CMAKE_CURRENT_SOURCE_DIR}/firststart/PresetsDockTest.cpp"
             LIBS lumerin_app Qt5::Test QT)
set_target_properties(first_start_tests PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/firststart")
target_include_directories(first_start_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(first_start_tests PRIVATE
  TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/grabs")
lumerin_ship_host_presets(first_start_tests)
lumerin_ship_ocio_configs(first_start_tests)
lumerin_ship_presets(first_start_tests)
