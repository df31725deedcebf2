# In a program of its own, in a folder of its own: its operator new fails on request. The colour
# configurations, the host presets and the render view's default model beside it, as beside the
# program.
lumerin_test(project_memory_tests SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/ProjectMemory.cpp"
             "${CMAKE_SOURCE_DIR}/tests/support/FailingOperatorNew.cpp"
             LIBS lumerin_app Qt5::Test QT)
set_target_properties(project_memory_tests PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/projectmemory")
# Alone: which allocation a failure hits inside Qt's own widget code follows the timing of the
# other processes' load, and Qt is not made to survive a failed allocation.
set(serial_file "${CMAKE_CURRENT_BINARY_DIR}/project_memory_tests_serial.cmake")
file(WRITE "${serial_file}"
  "if(EXISTS [==[${CMAKE_CURRENT_BINARY_DIR}/project_memory_tests_tests.cmake]==])\n"
  "  set_tests_properties(project_memory_tests PROPERTIES RUN_SERIAL TRUE)\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${serial_file}")
lumerin_ship_ocio_configs(project_memory_tests)
lumerin_ship_host_presets(project_memory_tests)
add_custom_command(TARGET project_memory_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${GLOWVEX_DEFAULT_MODEL}"
          "$<TARGET_FILE_DIR:project_memory_tests>/"
  VERBATIM)
