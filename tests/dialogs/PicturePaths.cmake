# Every way a picture comes in, each run by the bench program that takes one file through one of
# them, in processes of their own on files tests/support/make_pictures.py writes. The program is
# made here, in every build with tests, the sanitizers' too.
include("${CMAKE_SOURCE_DIR}/bench/dialogs/PicturePathsProgram.cmake")
lumerin_test(picture_paths_tests
             SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/picturepaths/PicturePathsTest.cpp" SPLIT)
add_dependencies(picture_paths_tests bench_picture_paths)
target_compile_definitions(picture_paths_tests PRIVATE
  BENCH_PICTURE_PATHS="$<TARGET_FILE:bench_picture_paths>"
  MAKE_PICTURES="${CMAKE_SOURCE_DIR}/tests/support/make_pictures.py")
