# A Create-menu light answered, with 2 lights and with 200, through the real connection library
# and the studio program of tests/app (studio/).
if(TARGET canvas_studio)
  lumerin_studio_bench(bench_command_safety BenchCommandSafety.cpp)
endif()
