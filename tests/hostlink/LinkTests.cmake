# End-to-end tests: hostsim loads a copy of the connection library whose ../bin/Lumerin5 is a
# program running the real host link (program/). They use the link's fixed channel names, as the
# connection tests do, and share their lock.
set(_hostlink_root "${CMAKE_CURRENT_BINARY_DIR}/program")
add_executable(hostlink_test_program HostLinkTestProgram.cpp)
target_link_libraries(hostlink_test_program PRIVATE lumerin_hostlink)
set_target_properties(hostlink_test_program PROPERTIES OUTPUT_NAME Lumerin5
                      RUNTIME_OUTPUT_DIRECTORY "${_hostlink_root}/bin")
lumerin_warnings(hostlink_test_program)

add_custom_target(hostlink_link_layout
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_hostlink_root}/lib"
  COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Lumerin5Connection>" "${_hostlink_root}/lib/"
  DEPENDS Lumerin5Connection)

add_executable(hostlink_link_tests "${CMAKE_CURRENT_SOURCE_DIR}/link/HostLinkEndToEndTest.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/link/HostLinkBrokenChannelTest.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/link/HostLinkShutdownTest.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/link/HostLinkKilledHostTest.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/link/HostLinkRestartTest.cpp"
               "${CMAKE_CURRENT_SOURCE_DIR}/link/HostLinkHeldAnswerTest.cpp")
target_include_directories(hostlink_link_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests/connection/link")
target_link_libraries(hostlink_link_tests PRIVATE lumerin_hostlink GTest::gtest GTest::gtest_main)
add_dependencies(hostlink_link_tests hostlink_test_program hostlink_link_layout hostsim)
target_compile_definitions(hostlink_link_tests PRIVATE
  ZARIM_HOSTSIM="$<TARGET_FILE:hostsim>"
  ZARIM_HOST_LIBRARY="${_hostlink_root}/lib/libLumerin5Connection.so.1")
lumerin_warnings(hostlink_link_tests)
set_target_properties(hostlink_link_tests PROPERTIES
  CROSSCOMPILING_EMULATOR "/bin/sh;${CMAKE_SOURCE_DIR}/tests/support/isolated.sh")
gtest_discover_tests(hostlink_link_tests DISCOVERY_TIMEOUT 60 TEST_PREFIX hostlink_link_tests.
  PROPERTIES TIMEOUT 600 RESOURCE_LOCK zarim_host_link_channels)
