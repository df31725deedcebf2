# The built-in light presets, compiled (compressed) into the program's resources under
# ":/res/presets/"; reading them needs QtCore.
qt5_add_resources(_lumerin_preset_sources "${CMAKE_SOURCE_DIR}/resources/presets.qrc")
target_sources(lumerin_scene_project PRIVATE ${_lumerin_preset_sources})
target_link_libraries(lumerin_scene_project PUBLIC Qt5::Core)
