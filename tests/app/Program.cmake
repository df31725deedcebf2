# The studio program through real processes, and a grab of its main window under Xvfb.
add_executable(mainwindow_grab "${CMAKE_CURRENT_SOURCE_DIR}/grab/MainWindowGrab.cpp")
target_link_libraries(mainwindow_grab PRIVATE lumerin_app)
lumerin_warnings(mainwindow_grab)
# In a folder of its own with the shipped presets, so that its first start shows them as the
# program's does and no other test finds them.
set_target_properties(mainwindow_grab PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/grabstudio")
lumerin_ship_ocio_configs(mainwindow_grab)
lumerin_ship_host_presets(mainwindow_grab)
lumerin_ship_presets(mainwindow_grab)
# The render view's default model beside it, as beside the program.
add_custom_command(TARGET mainwindow_grab POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${GLOWVEX_DEFAULT_MODEL}"
          "$<TARGET_FILE_DIR:mainwindow_grab>/default.mi" VERBATIM)

lumerin_test(program_tests SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/ProgramProcesses.cpp"
             LIBS Qt5::Gui SPLIT STUDIOS)
add_dependencies(program_tests Lumerin5 mainwindow_grab)
target_compile_definitions(program_tests PRIVATE
  LUMERIN5_PROGRAM="$<TARGET_FILE:Lumerin5>"
  MAINWINDOW_GRAB="$<TARGET_FILE:mainwindow_grab>"
  PROJECT_SAMPLE="${CMAKE_SOURCE_DIR}/tests/scene/project/corpus/v20-gradient-background.qmb")
if(TARGET hostsim AND TARGET Lumerin5Connection)
  add_dependencies(program_tests hostsim Lumerin5Connection)
  target_compile_definitions(program_tests PRIVATE HOSTSIM="$<TARGET_FILE:hostsim>"
                             CONNECTION_LIBRARY="$<TARGET_FILE:Lumerin5Connection>")
endif()
