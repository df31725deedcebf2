# The online update tests talk HTTPS to a small Python server with a certificate made by openssl
# at test time. The system's interpreter comes first: version-manager shims cost seconds a start.
find_program(LUMERIN_PYTHON python3 HINTS /usr/bin REQUIRED)
find_program(LUMERIN_OPENSSL openssl REQUIRED)
target_compile_definitions(app_tests PRIVATE
  LUMERIN_PYTHON="${LUMERIN_PYTHON}"
  LUMERIN_OPENSSL="${LUMERIN_OPENSSL}"
  LUMERIN_UPDATE_SERVER="${CMAKE_CURRENT_SOURCE_DIR}/update_server.py")
target_link_libraries(app_tests PRIVATE Qt5::Network)
