# The studio program under memory limits, as a user of its own, ended by a host.
if(TARGET hostsim AND TARGET Lumerin5Connection)
  lumerin_test(memory_limit_tests SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/MemoryLimits.cpp"
               LIBS Qt5::Core SPLIT STUDIOS)
  add_dependencies(memory_limit_tests Lumerin5 hostsim Lumerin5Connection)
  target_compile_definitions(memory_limit_tests PRIVATE
    LUMERIN5_PROGRAM="$<TARGET_FILE:Lumerin5>" HOSTSIM="$<TARGET_FILE:hostsim>"
    CONNECTION_LIBRARY="$<TARGET_FILE:Lumerin5Connection>")
endif()
