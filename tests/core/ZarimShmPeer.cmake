# The peer process of the channel tests, started by them.
add_executable(zarim_shm_peer ZarimShmPeer.cpp)
target_link_libraries(zarim_shm_peer PRIVATE lumerin_core)
lumerin_warnings(zarim_shm_peer)
add_dependencies(core_tests zarim_shm_peer)
target_compile_definitions(core_tests PRIVATE
  ZARIM_SHM_PEER_PATH="$<TARGET_FILE:zarim_shm_peer>")
