# Sky model tables: turns the published spectral datasets into C++ arrays at build time and ships
# their licence notice beside the program's resources.
#
# Included by src/scene/shading/CMakeLists.txt it sets up the build step; run with
#   cmake -DSKY_DATA=<hosek-wilkie-spectral.txt> -DSKY_OUT=<file.cpp> -P SkyData.cmake
# it writes the source file.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(bands 320 360 400 440 480 520 560 600 640 680 720)
  set(kinds dataset datasetRad solarDataset limbDarkeningDataset)
  set(count_dataset 1080)
  set(count_datasetRad 120)
  set(count_solarDataset 1800)
  set(count_limbDarkeningDataset 6)
  set(number "[-+]?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?")

  file(STRINGS "${SKY_DATA}" lines)
  set(tables "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z]+)([0-9]+) ([0-9]+) (.*)$")
      message(FATAL_ERROR "${SKY_DATA}: malformed table line: ${line}")
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(band "${CMAKE_MATCH_2}")
    set(declared "${CMAKE_MATCH_3}")
    set(values "${CMAKE_MATCH_4}")
    if(NOT kind IN_LIST kinds OR NOT band IN_LIST bands)
      message(FATAL_ERROR "${SKY_DATA}: unknown table ${kind}${band}")
    endif()
    if(DEFINED "table_${kind}${band}")
      message(FATAL_ERROR "${SKY_DATA}: table ${kind}${band} appears twice")
    endif()
    string(REGEX REPLACE "[ \t]+" ";" values "${values}")
    list(FILTER values EXCLUDE REGEX "^$")
    list(LENGTH values found)
    if(NOT found EQUAL declared OR NOT declared EQUAL count_${kind})
      message(FATAL_ERROR
        "${SKY_DATA}: table ${kind}${band} has ${found} values, ${declared} declared, "
        "${count_${kind}} expected")
    endif()
    set(rows "")
    set(row "   ")
    set(column 0)
    foreach(value IN LISTS values)
      if(NOT value MATCHES "^${number}$")
        message(FATAL_ERROR "${SKY_DATA}: table ${kind}${band}: not a number: ${value}")
      endif()
      if(value MATCHES "[.eE]")
        string(APPEND row " ${value}f,")
      else()
        string(APPEND row " ${value}.0f,")
      endif()
      math(EXPR column "${column} + 1")
      if(column EQUAL 6)
        string(APPEND rows "${row}\n")
        set(row "   ")
        set(column 0)
      endif()
    endforeach()
    if(column GREATER 0)
      string(APPEND rows "${row}\n")
    endif()
    set("table_${kind}${band}" TRUE)
    string(APPEND tables "const float ${kind}${band}[${declared}] = {\n${rows}};\n\n")
  endforeach()

  set(lists "")
  foreach(kind IN LISTS kinds)
    set(entries "")
    foreach(band IN LISTS bands)
      if(NOT DEFINED "table_${kind}${band}")
        message(FATAL_ERROR "${SKY_DATA}: table ${kind}${band} is missing")
      endif()
      string(APPEND entries " ${kind}${band},")
    endforeach()
    string(APPEND lists "const float* const ${kind}s[11] = {${entries} };\n")
  endforeach()
  string(REPLACE "datasetRads[" "datasetsRad[" lists "${lists}")

  file(WRITE "${SKY_OUT}.tmp"
    "// Generated at build time from ${SKY_DATA}; do not edit.\n"
    "#include \"scene/shading/SkyModelDatasets.h\"\n\n"
    "namespace SkyModelDatasets {\n\nnamespace {\n\n${tables}} // namespace\n\n${lists}\n"
    "} // namespace SkyModelDatasets\n")
  file(COPY_FILE "${SKY_OUT}.tmp" "${SKY_OUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${SKY_OUT}.tmp")
  return()
endif()

set(_sky_data "${LUMERIN_DATA_DIR}/sky/hosek-wilkie-spectral.txt")
set(_sky_licence "${LUMERIN_DATA_DIR}/sky/LICENSE-hosek-wilkie.txt")
set(_sky_out "${CMAKE_CURRENT_BINARY_DIR}/generated/SkyModelDatasets.cpp")
foreach(_file IN ITEMS "${_sky_data}" "${_sky_licence}")
  if(NOT EXISTS "${_file}")
    message(FATAL_ERROR "Sky model data not found: ${_file}")
  endif()
endforeach()
add_custom_command(
  OUTPUT "${_sky_out}"
  COMMAND "${CMAKE_COMMAND}" "-DSKY_DATA=${_sky_data}" "-DSKY_OUT=${_sky_out}"
          -P "${CMAKE_CURRENT_LIST_FILE}"
  DEPENDS "${_sky_data}" "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Generating sky model tables"
  VERBATIM)
target_sources(lumerin_scene_shading PRIVATE "${_sky_out}")

# The tables' licence asks for its notice to travel with every build that embeds them.
configure_file("${_sky_licence}" "${CMAKE_BINARY_DIR}/resources/licences/LICENSE-hosek-wilkie.txt"
               COPYONLY)
install(FILES "${_sky_licence}" DESTINATION share/Lumerin5/licences)
