# The colour pipeline tests run on the shipped colour configuration and drive widgets with QTest.
target_compile_definitions(render_tests PRIVATE
  LUMERIN_OCIO_CONFIG="${CMAKE_SOURCE_DIR}/resources/OCIOConfigs/nuke-default/config.ocio")
target_link_libraries(render_tests PRIVATE Qt5::Test)
