# A light properties panel edit end to end through the real connection library and the studio
# program of tests/app (studio/), beside a canvas edit and the bare channel.
if(TARGET canvas_studio)
  add_executable(bench_panel_edit BenchPanelEdit.cpp)
  target_link_libraries(bench_panel_edit PRIVATE lumerin_core ${CMAKE_DL_LIBS} Threads::Threads)
  add_dependencies(bench_panel_edit canvas_studio canvas_studio_layout)
  target_include_directories(bench_panel_edit PRIVATE "${CMAKE_SOURCE_DIR}/connection"
                             "${CMAKE_SOURCE_DIR}/bench/support")
  target_compile_definitions(bench_panel_edit PRIVATE
    STUDIO_LIBRARY="${CMAKE_BINARY_DIR}/tests/app/studio/lib/libLumerin5Connection.so.1")
  lumerin_warnings(bench_panel_edit)
endif()
