# Images of the colour bar, compiled into the render library's resources under ":/res/".
set_property(TARGET lumerin_render PROPERTY AUTORCC ON)
target_sources(lumerin_render PRIVATE "${CMAKE_SOURCE_DIR}/resources/render.qrc")
