# The light model logs through Qt's message handler.
target_link_libraries(lumerin_scene PUBLIC Qt5::Core)
