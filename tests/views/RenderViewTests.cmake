# The render view tests use the render controller's fakes and the scene's project fakes, the
# shipped colour configuration and the renderer's default model.
target_include_directories(views_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests/render"
                                               "${CMAKE_SOURCE_DIR}/tests/scene")
target_compile_definitions(views_tests PRIVATE
  RENDERVIEW_TEST_OCIO_CONFIG="${CMAKE_SOURCE_DIR}/resources/OCIOConfigs/nuke-default/config.ocio"
  RENDERVIEW_TEST_MODEL="${GLOWVEX_DEFAULT_MODEL}")
target_link_libraries(views_tests PRIVATE Qt5::Test)
