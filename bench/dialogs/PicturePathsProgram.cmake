# bench_picture_paths, in bench/dialogs of the build whichever folder makes it: the benches, or
# the tests (tests/dialogs/PicturePaths.cmake) in a build without benches (the sanitizers').
add_executable(bench_picture_paths "${CMAKE_SOURCE_DIR}/bench/dialogs/BenchPicturePaths.cpp")
target_link_libraries(bench_picture_paths PRIVATE lumerin_dialogs)
# The project path builds its project with the scene tests' fakes.
target_include_directories(bench_picture_paths PRIVATE "${CMAKE_SOURCE_DIR}/bench/support"
                           "${CMAKE_SOURCE_DIR}/tests/scene")
set_target_properties(bench_picture_paths PROPERTIES
                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench/dialogs")
lumerin_warnings(bench_picture_paths)
