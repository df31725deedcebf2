# Cross-process tests: hostsim loads a copy of the library whose ../bin/Lumerin5 is the test
# peer (host/), or a copy with no program beside it (noprogram/). They all use the link's fixed
# channel names, so they never run at the same time as each other.
set(_link_root "${CMAKE_CURRENT_BINARY_DIR}")
add_executable(zarim_test_peer ZarimTestPeer.cpp)
target_link_libraries(zarim_test_peer PRIVATE lumerin_connection)
set_target_properties(zarim_test_peer PROPERTIES OUTPUT_NAME Lumerin5
                      RUNTIME_OUTPUT_DIRECTORY "${_link_root}/host/bin")
lumerin_warnings(zarim_test_peer)

add_custom_target(connection_link_layout
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_link_root}/host/lib" "${_link_root}/noprogram/lib"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Lumerin5Connection>" "${_link_root}/host/lib/"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Lumerin5Connection>"
          "${_link_root}/noprogram/lib/"
  DEPENDS Lumerin5Connection)

# A host that unloads and reloads the library.
add_executable(connection_reload_host "${CMAKE_CURRENT_SOURCE_DIR}/link/ReloadHost.cpp")
target_link_libraries(connection_reload_host PRIVATE ${CMAKE_DL_LIBS})
lumerin_warnings(connection_reload_host)

add_executable(connection_link_tests "${CMAKE_CURRENT_SOURCE_DIR}/link/LinkTest.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/link/SingleEntryTest.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/link/LibraryReloadTest.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/link/StartRaceTest.cpp")
target_include_directories(connection_link_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(connection_link_tests PRIVATE lumerin_connection GTest::gtest
                      GTest::gtest_main)
add_dependencies(connection_link_tests zarim_test_peer connection_link_layout hostsim
                 connection_reload_host)
target_compile_definitions(connection_link_tests PRIVATE
  ZARIM_HOSTSIM="$<TARGET_FILE:hostsim>"
  ZARIM_RELOAD_HOST="$<TARGET_FILE:connection_reload_host>"
  ZARIM_HOST_LIBRARY="${_link_root}/host/lib/libLumerin5Connection.so.1"
  ZARIM_PEER_PROGRAM="$<TARGET_FILE:zarim_test_peer>"
  ZARIM_NOPROGRAM_LIBRARY="${_link_root}/noprogram/lib/libLumerin5Connection.so.1")
lumerin_warnings(connection_link_tests)
set_target_properties(connection_link_tests PROPERTIES
  CROSSCOMPILING_EMULATOR "/bin/sh;${CMAKE_SOURCE_DIR}/tests/support/isolated.sh")
gtest_discover_tests(connection_link_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX connection_link_tests.
  PROPERTIES TIMEOUT 600 RESOURCE_LOCK zarim_host_link_channels)
