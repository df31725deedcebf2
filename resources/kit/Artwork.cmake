# lumerin_render_artwork(TARGET NAME SOURCE_DIR PREFIX IMAGES name=source.svg ...): renders the
# SVG drawings at build time and compiles the images into TARGET's resources under PREFIX, as
# the resource file NAME (registered with Q_INIT_RESOURCE(NAME)).
function(lumerin_render_artwork target name source_dir prefix)
  cmake_parse_arguments(ARG "" "" "IMAGES" ${ARGN})
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  set(args)
  set(outputs)
  set(sources)
  set(qrc "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"${prefix}\">\n")
  foreach(entry IN LISTS ARG_IMAGES)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 image)
    list(GET pair 1 svg)
    list(APPEND args "${source_dir}/${svg}" "${image}")
    list(APPEND outputs "${out_dir}/${image}")
    list(APPEND sources "${source_dir}/${svg}")
    string(APPEND qrc "    <file>${image}</file>\n")
  endforeach()
  string(APPEND qrc "</qresource>\n</RCC>\n")
  add_custom_command(OUTPUT ${outputs}
                     COMMAND kitart_render "${out_dir}" ${args}
                     DEPENDS kitart_render ${sources}
                     COMMENT "Rendering ${name} artwork" VERBATIM)
  set(qrc_file "${out_dir}/${name}.qrc")
  file(CONFIGURE OUTPUT "${qrc_file}" CONTENT "${qrc}")
  qt5_add_resources(resource_sources "${qrc_file}")
  target_sources(${target} PRIVATE ${resource_sources})
endfunction()

if(NOT TARGET kitart_render)
  add_executable(kitart_render "${CMAKE_CURRENT_LIST_DIR}/RenderArtwork.cpp")
  target_link_libraries(kitart_render PRIVATE Qt5::Svg Qt5::Gui)
  # A tool the build runs: a sanitizer build leaves it plain, so that the leak checks of the
  # graphics libraries it loads cannot stop the build.
  target_compile_options(kitart_render PRIVATE -fno-sanitize=all)
  target_link_options(kitart_render PRIVATE -fno-sanitize=all)
  lumerin_warnings(kitart_render)
endif()
