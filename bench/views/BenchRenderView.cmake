# The render view: picture refresh, camera navigation over our renderer, backplate conversion.
add_executable(bench_render_view "${CMAKE_CURRENT_LIST_DIR}/BenchRenderView.cpp")
target_link_libraries(bench_render_view PRIVATE lumerin_views)
target_include_directories(bench_render_view PRIVATE "${CMAKE_SOURCE_DIR}/tests/views"
                           "${CMAKE_SOURCE_DIR}/tests/render" "${CMAKE_SOURCE_DIR}/tests/scene")
target_compile_definitions(bench_render_view PRIVATE
  RENDERVIEW_TEST_OCIO_CONFIG="${CMAKE_SOURCE_DIR}/resources/OCIOConfigs/nuke-default/config.ocio"
  RENDERVIEW_TEST_MODEL="${GLOWVEX_DEFAULT_MODEL}")
lumerin_warnings(bench_render_view)
