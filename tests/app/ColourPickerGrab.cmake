# A grab of the studio with the colour picker and each of its matchers open, under Xvfb.
add_executable(colourpicker_grab "${CMAKE_CURRENT_SOURCE_DIR}/grab/ColourPickerGrab.cpp")
target_link_libraries(colourpicker_grab PRIVATE lumerin_app)
lumerin_warnings(colourpicker_grab)
lumerin_ship_ocio_configs(colourpicker_grab)
lumerin_ship_host_presets(colourpicker_grab)
