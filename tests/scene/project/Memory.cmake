# In a program of its own: its operator new fails on request.
lumerin_test(scene_project_memory_tests SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/NodeMemory.cpp"
             "${CMAKE_SOURCE_DIR}/tests/support/FailingOperatorNew.cpp" LIBS lumerin_scene)
target_include_directories(scene_project_memory_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/..")
