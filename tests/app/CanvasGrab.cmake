# The studio with three lights on its canvas, grabbed for inspection under Xvfb:
# xvfb-run -a -s "-screen 0 1600x1000x24" build/test/tests/app/canvas_grab OUTPUT.png
add_executable(canvas_grab "${CMAKE_CURRENT_SOURCE_DIR}/grab/CanvasGrab.cpp")
target_link_libraries(canvas_grab PRIVATE lumerin_app)
lumerin_warnings(canvas_grab)
lumerin_ship_ocio_configs(canvas_grab)
lumerin_ship_host_presets(canvas_grab)
