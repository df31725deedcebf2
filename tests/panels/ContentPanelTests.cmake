# The stand-in properties panel of the content panel tests has slots of its own.
target_sources(panels_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/ContentPanelRecorder.h")
