# The presets installed in "presets" beside the program, which the first start copies into the
# user's presets folder: the built-in presets of resources/presets with tags.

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
  set(outputs "")
  foreach(entry IN LISTS presets)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 tags)
    set(source "${CMAKE_SOURCE_DIR}/resources/presets/${name}.xml")
    set(output "${folder}/presets/${name}.xml")
    add_custom_command(OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -D "SOURCE=${source}" -D "OUTPUT=${output}" -D "TAGS=${tags}"
              -P "${CMAKE_SOURCE_DIR}/cmake/MakePresetFile.cmake"
      DEPENDS "${source}" "${CMAKE_SOURCE_DIR}/cmake/MakePresetFile.cmake"
      VERBATIM)
    list(APPEND outputs "${output}")
  endforeach()
  add_custom_target(${target}_presets DEPENDS ${outputs})
  add_dependencies(${target} ${target}_presets)
endfunction()
