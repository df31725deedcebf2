# A Create-menu light answered, with 2 lights and with 200, through the real connection library
# and the studio program of tests/app (studio/).
if(TARGET canvas_studio)
  add_executable(bench_command_safety BenchCommandSafety.cpp)
  target_link_libraries(bench_command_safety PRIVATE lumerin_core ${CMAKE_DL_LIBS} Threads::Threads)
  add_dependencies(bench_command_safety canvas_studio canvas_studio_layout)
  target_include_directories(bench_command_safety PRIVATE "${CMAKE_SOURCE_DIR}/connection"
                             "${CMAKE_SOURCE_DIR}/bench/support")
  target_compile_definitions(bench_command_safety PRIVATE
    STUDIO_LIBRARY="${CMAKE_BINARY_DIR}/tests/app/studio/lib/libLumerin5Connection.so.1")
  lumerin_warnings(bench_command_safety)
endif()
