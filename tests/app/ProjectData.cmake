# The render view's default model beside the test program (the controller looks for it in the
# program's folder), and the built-in presets to build user preset files from.
add_custom_command(TARGET app_tests POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${GLOWVEX_DEFAULT_MODEL}"
          "$<TARGET_FILE_DIR:app_tests>/"
  VERBATIM)
target_compile_definitions(app_tests PRIVATE
  LUMERIN_PRESETS_DIR="${CMAKE_SOURCE_DIR}/resources/presets")
