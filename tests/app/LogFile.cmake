# The application object is a QApplication, so its tests run it in processes of their own
# (logfile/LogFilePeer.cpp); each test is a process, so that the runs share the machine's cores.
add_executable(app_logfile_peer logfile/LogFilePeer.cpp)
target_link_libraries(app_logfile_peer PRIVATE lumerin_app)
lumerin_warnings(app_logfile_peer)

lumerin_test(app_logfile_tests SOURCES logfile/LogFileTest.cpp LIBS lumerin_app QT SPLIT)
add_dependencies(app_logfile_tests app_logfile_peer)
target_compile_definitions(app_logfile_tests PRIVATE
  LUMERIN_LOGFILE_PEER="$<TARGET_FILE:app_logfile_peer>")
