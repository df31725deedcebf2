# The menu tests save a grab of the main window with its toolbars here, for inspection.
target_compile_definitions(app_tests PRIVATE
  TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/grabs")
