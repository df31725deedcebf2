# The colour tools over the studio, for looking at: colourtools_grab OUTPUT.png (run it under a
# virtual X server of 1600 x 1000).
add_executable(colourtools_grab "${CMAKE_CURRENT_SOURCE_DIR}/grab/ColourToolsGrab.cpp")
target_link_libraries(colourtools_grab PRIVATE lumerin_app)
lumerin_warnings(colourtools_grab)
lumerin_ship_ocio_configs(colourtools_grab)
lumerin_ship_host_presets(colourtools_grab)
