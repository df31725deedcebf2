# Cross-process tests with the real studio program: hostsim and the reloading host load the
# library of the build, whose ../bin/Lumerin5 is the program. Each test has its own lock folder
# (tests/support/isolated.sh), so they run beside the others.
if(TARGET Lumerin5 AND TARGET hostsim)
  add_executable(connection_studio_tests "${CMAKE_CURRENT_SOURCE_DIR}/studio/StudioStartTest.cpp")
  target_include_directories(connection_studio_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(connection_studio_tests PRIVATE GTest::gtest GTest::gtest_main)
  add_dependencies(connection_studio_tests Lumerin5 Lumerin5Connection hostsim
                   connection_reload_host)
  target_compile_definitions(connection_studio_tests PRIVATE
    LUMERIN5_PROGRAM="$<TARGET_FILE:Lumerin5>"
    CONNECTION_LIBRARY="$<TARGET_FILE:Lumerin5Connection>"
    ZARIM_HOSTSIM="$<TARGET_FILE:hostsim>"
    ZARIM_RELOAD_HOST="$<TARGET_FILE:connection_reload_host>")
  lumerin_warnings(connection_studio_tests)
  set_target_properties(connection_studio_tests PROPERTIES
    CROSSCOMPILING_EMULATOR "/bin/sh;${CMAKE_SOURCE_DIR}/tests/support/isolated.sh")
  gtest_discover_tests(connection_studio_tests DISCOVERY_TIMEOUT 60
    TEST_PREFIX connection_studio_tests. PROPERTIES TIMEOUT 600)
endif()
