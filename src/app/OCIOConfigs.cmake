# The shipped colour configurations live in "OCIOConfigs" beside the program.
install(DIRECTORY "${CMAKE_SOURCE_DIR}/resources/OCIOConfigs" DESTINATION bin)

# Copies the configurations beside a program of the build tree, where the program finds them.
function(lumerin_ship_ocio_configs target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${CMAKE_SOURCE_DIR}/resources/OCIOConfigs"
            "$<TARGET_FILE_DIR:${target}>/OCIOConfigs")
endfunction()
