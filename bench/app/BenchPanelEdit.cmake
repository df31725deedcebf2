# A light properties panel edit end to end through the real connection library and the studio
# program of tests/app (studio/), beside a canvas edit and the bare channel.
if(TARGET canvas_studio)
  lumerin_studio_bench(bench_panel_edit BenchPanelEdit.cpp)
endif()
