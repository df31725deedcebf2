# The canvas on the real controller's render managers.
add_executable(bench_canvas BenchCanvas.cpp)
target_link_libraries(bench_canvas PRIVATE lumerin_app)
target_compile_definitions(bench_canvas PRIVATE
  LUMERIN_OCIO_CONFIG="${CMAKE_SOURCE_DIR}/resources/OCIOConfigs/nuke-default/config.ocio")
lumerin_warnings(bench_canvas)
target_include_directories(bench_canvas PRIVATE "${CMAKE_SOURCE_DIR}/bench/support")
# The controller's start-up reads the host presets and colour configurations beside the program.
lumerin_ship_host_presets(bench_canvas)
lumerin_ship_ocio_configs(bench_canvas)
