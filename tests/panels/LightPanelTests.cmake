# The light-node fakes of the scene tests.
target_include_directories(panels_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests/scene")
