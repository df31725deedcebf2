# The CIE 1931 2-degree colour-matching table of CieColourSystem, generated at build time from the
# published table. Included by the folder's CMakeLists.txt; run with -P it is the generator.
if(CMAKE_SCRIPT_MODE_FILE)
  file(STRINGS "${CIE_TABLE}" lines)
  set(rows "")
  set(count 0)
  set(expected 380)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line MATCHES "^nm," OR line STREQUAL "")
      continue()
    endif()
    string(REPLACE "," ";" fields "${line}")
    list(LENGTH fields length)
    list(GET fields 0 nm)
    if(NOT length EQUAL 4 OR NOT nm EQUAL expected)
      message(FATAL_ERROR "${CIE_TABLE}: unexpected row '${line}' (wanted ${expected} nm)")
    endif()
    list(GET fields 1 x)
    list(GET fields 2 y)
    list(GET fields 3 z)
    string(APPEND rows "    {${x}, ${y}, ${z}}, // ${nm} nm\n")
    math(EXPR count "${count} + 1")
    math(EXPR expected "${expected} + 5")
  endforeach()
  if(NOT count EQUAL 81)
    message(FATAL_ERROR "${CIE_TABLE}: ${count} rows, wanted 81 (380 to 780 nm)")
  endif()
  file(WRITE "${CIE_OUTPUT}.tmp"
       "// Generated from ${CIE_TABLE}; do not edit.\n"
       "#include \"scene/shading/CieColourSystem.h\"\n\n"
       "const double CieColourSystem::sm_CieColourMatch1931_2deg[81][3] = {\n${rows}};\n")
  file(RENAME "${CIE_OUTPUT}.tmp" "${CIE_OUTPUT}")
  return()
endif()

set(_cie_table "${LUMERIN_DATA_DIR}/cie/cie1931-2deg-5nm.csv")
set(_cie_output "${CMAKE_CURRENT_BINARY_DIR}/CieColourMatch1931.cpp")
add_custom_command(
  OUTPUT "${_cie_output}"
  COMMAND "${CMAKE_COMMAND}" "-DCIE_TABLE=${_cie_table}" "-DCIE_OUTPUT=${_cie_output}"
          -P "${CMAKE_CURRENT_LIST_FILE}"
  DEPENDS "${_cie_table}" "${CMAKE_CURRENT_LIST_FILE}"
  COMMENT "Generating the CIE 1931 colour-matching table"
  VERBATIM)
target_sources(lumerin_scene_shading PRIVATE "${_cie_output}")
