# Images of the list box, the combo box and the drag button, compiled into the kit's resources
# under ":/res/".
target_sources(lumerin_kit PRIVATE "${CMAKE_SOURCE_DIR}/resources/kit3.qrc")
