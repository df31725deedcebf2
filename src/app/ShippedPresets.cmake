# The presets installed in "presets" beside the program, which the first start copies into the
# user's presets folder: the built-in presets of resources/presets with tags, and the picture that
# the image presets without a picture of their own name (written by our preset_picture).

if(NOT TARGET preset_picture)
  add_executable(preset_picture "${CMAKE_SOURCE_DIR}/resources/presets/MakePresetPicture.cpp"
                                "${CMAKE_SOURCE_DIR}/src/scene/project/CPresetStandInPicture.cpp")
  target_include_directories(preset_picture PRIVATE "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(preset_picture PRIVATE OpenImageIO::OpenImageIO)
  # A tool the build runs: a sanitizer build leaves it plain, as it does the artwork renderer.
  target_compile_options(preset_picture PRIVATE -fno-sanitize=all)
  target_link_options(preset_picture PRIVATE -fno-sanitize=all)
  lumerin_warnings(preset_picture)
endif()

# Makes the preset files in "presets" beside a program of the build tree.
function(lumerin_ship_presets target)
  # File name: tags.
  set(presets
    "RoundLight:StudioLights,Bulbs"
    "RectLight:StudioLights,Bulbs"
    "HexLight:StudioLights,Bulbs"
    "UberLight:StudioLights,Bulbs"
    "DarkLight:StudioLights,Dark"
    "PictureLight:StudioLights,Images"
    "3DGradient:StudioLights,Gradients"
    "SunShade:Shades"
    "PatchGradient:Backgrounds,Gradients"
    "DefaultBackgroundGradient:Backgrounds,Gradients"
    "PatchImage:Backgrounds,Images"
    "SkyLight:Backgrounds,Sky")
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    get_target_property(folder ${target} BINARY_DIR)
  endif()
  set(picture "Landscape.tx")
  set(picture_file "${folder}/presets/${picture}")
  add_custom_command(OUTPUT "${picture_file}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}/presets"
    COMMAND preset_picture "${picture_file}"
    DEPENDS preset_picture
    VERBATIM)
  set(outputs "${picture_file}")
  foreach(entry IN LISTS presets)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 tags)
    set(source "${CMAKE_SOURCE_DIR}/resources/presets/${name}.xml")
    set(output "${folder}/presets/${name}.xml")
    add_custom_command(OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -D "SOURCE=${source}" -D "OUTPUT=${output}" -D "TAGS=${tags}"
              -D "PICTURE=${picture}" -P "${CMAKE_SOURCE_DIR}/cmake/MakePresetFile.cmake"
      DEPENDS "${source}" "${CMAKE_SOURCE_DIR}/cmake/MakePresetFile.cmake"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  add_custom_target(${target}_presets DEPENDS ${outputs})
  add_dependencies(${target} ${target}_presets)
endfunction()
