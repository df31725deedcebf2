# A grab of the studio with three lights in the light list, light preview and light controls.
add_executable(lightpanels_grab "${CMAKE_CURRENT_SOURCE_DIR}/grab/LightPanelsGrab.cpp")
target_link_libraries(lightpanels_grab PRIVATE lumerin_app)
lumerin_warnings(lightpanels_grab)
lumerin_ship_ocio_configs(lightpanels_grab)
lumerin_ship_host_presets(lightpanels_grab)
