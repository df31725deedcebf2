# A grab of the studio with one light whose content is a bulb, an image or a sky in the
# "Light Properties" dock.
add_executable(lightproperties_grab "${CMAKE_CURRENT_SOURCE_DIR}/grab/LightPropertiesGrab.cpp")
target_link_libraries(lightproperties_grab PRIVATE lumerin_app)
lumerin_warnings(lightproperties_grab)
lumerin_ship_ocio_configs(lightproperties_grab)
lumerin_ship_host_presets(lightproperties_grab)
