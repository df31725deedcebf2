# The studio program. The connection library starts it as ../bin/Lumerin5 from its own folder;
# the colour configurations, the presets and the render view's default model lie beside it.
set_property(TARGET lumerin_app PROPERTY AUTORCC ON)
target_sources(lumerin_app PRIVATE "${CMAKE_SOURCE_DIR}/resources/app.qrc")
target_link_libraries(lumerin_app PUBLIC lumerin_render lumerin_hostlink)

add_executable(Lumerin5 "${CMAKE_CURRENT_SOURCE_DIR}/program/main.cpp"
                        "${CMAKE_CURRENT_SOURCE_DIR}/program/StartupEnd.cpp"
                        "${CMAKE_CURRENT_SOURCE_DIR}/program/LibraryThreads.cpp"
                        "${CMAKE_CURRENT_SOURCE_DIR}/program/StartupRoom.cpp"
                        "${CMAKE_CURRENT_SOURCE_DIR}/program/AllocatorArenas.cpp")
target_link_libraries(Lumerin5 PRIVATE lumerin_app)
set_target_properties(Lumerin5 PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
lumerin_warnings(Lumerin5)
lumerin_ship_ocio_configs(Lumerin5)
lumerin_ship_host_presets(Lumerin5)
lumerin_ship_presets(Lumerin5)
install(DIRECTORY "${CMAKE_BINARY_DIR}/bin/presets" DESTINATION bin)
add_custom_command(TARGET Lumerin5 POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "${GLOWVEX_DEFAULT_MODEL}"
          "$<TARGET_FILE_DIR:Lumerin5>/"
  VERBATIM)
install(TARGETS Lumerin5 RUNTIME DESTINATION bin)
