# A host session end to end: hostsim loads a copy of the connection library whose ../bin/Lumerin5
# is the studio program with a stand-in canvas driven through a pipe (studio/).
if(TARGET hostsim AND TARGET Lumerin5Connection)
  set(_studio_root "${CMAKE_CURRENT_BINARY_DIR}/studio")
  add_executable(canvas_studio studio/CanvasStudio.cpp)
  target_link_libraries(canvas_studio PRIVATE lumerin_app)
  set_target_properties(canvas_studio PROPERTIES OUTPUT_NAME Lumerin5
                        RUNTIME_OUTPUT_DIRECTORY "${_studio_root}/bin")
  lumerin_warnings(canvas_studio)
  lumerin_ship_ocio_configs(canvas_studio)
  lumerin_ship_host_presets(canvas_studio)
  add_custom_target(canvas_studio_layout
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_studio_root}/lib"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Lumerin5Connection>" "${_studio_root}/lib/"
    DEPENDS Lumerin5Connection)

  lumerin_test(host_session_tests SOURCES studio/HostSessionTest.cpp
               LIBS Qt5::Core OpenImageIO::OpenImageIO SPLIT STUDIOS)
  add_dependencies(host_session_tests canvas_studio canvas_studio_layout hostsim Lumerin5
                   fake_picture_decoder)
  target_compile_definitions(host_session_tests PRIVATE
    HOSTSIM="$<TARGET_FILE:hostsim>"
    STUDIO_LIBRARY="${_studio_root}/lib/libLumerin5Connection.so.1"
    LUMERIN5_PROGRAM="$<TARGET_FILE:Lumerin5>"
    FAKE_PICTURE_DECODER="$<TARGET_FILE:fake_picture_decoder>"
    PROJECT_CORPUS="${CMAKE_SOURCE_DIR}/tests/scene/project/corpus")

  lumerin_test(host_project_tests SOURCES studio/HostProjectTest.cpp
               LIBS Qt5::Core OpenImageIO::OpenImageIO SPLIT STUDIOS)
  add_dependencies(host_project_tests canvas_studio canvas_studio_layout hostsim)
  target_compile_definitions(host_project_tests PRIVATE
    HOSTSIM="$<TARGET_FILE:hostsim>"
    STUDIO_LIBRARY="${_studio_root}/lib/libLumerin5Connection.so.1"
    PROJECT_CORPUS="${CMAKE_SOURCE_DIR}/tests/scene/project/corpus")

  # A host's Exit while the studio renders or holds a large model.
  lumerin_test(host_exit_tests SOURCES studio/HostExitTest.cpp LIBS Qt5::Core SPLIT STUDIOS)
  add_dependencies(host_exit_tests canvas_studio canvas_studio_layout hostsim)
  target_compile_definitions(host_exit_tests PRIVATE
    HOSTSIM="$<TARGET_FILE:hostsim>"
    STUDIO_LIBRARY="${_studio_root}/lib/libLumerin5Connection.so.1"
    PROJECT_CORPUS="${CMAKE_SOURCE_DIR}/tests/scene/project/corpus")
endif()
