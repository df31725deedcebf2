# The dialogs' pictures (registered with RegisterDialogResources).
target_sources(lumerin_dialogs PRIVATE "${CMAKE_SOURCE_DIR}/resources/dialogs.qrc")
