# The host renderer presets "HostPresets.xml" live beside the program.
install(FILES "${CMAKE_SOURCE_DIR}/resources/HostPresets.xml" DESTINATION bin)

# Copies the presets beside a program of the build tree, where the program reads them.
function(lumerin_ship_host_presets target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${CMAKE_SOURCE_DIR}/resources/HostPresets.xml"
            "$<TARGET_FILE_DIR:${target}>/HostPresets.xml")
endfunction()
