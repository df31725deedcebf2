# cmake -D SOURCE=built-in.xml -D OUTPUT=preset.xml -D TAGS="a,b" -P MakePresetFile.cmake
# Makes a user preset file from a built-in preset: its leading version element moves into a
# "tags" element that holds the given tags; the node record follows unchanged.
file(READ "${SOURCE}" text)
string(REGEX MATCH "^<version>([0-9]+)</version>\r?\n" header "${text}")
if(NOT header)
  message(FATAL_ERROR "${SOURCE} does not start with a version element")
endif()
set(version "${CMAKE_MATCH_1}")
string(LENGTH "${header}" skip)
string(SUBSTRING "${text}" ${skip} -1 record)
set(tags "<tags>\n")
string(REPLACE "," ";" tag_list "${TAGS}")
foreach(tag IN LISTS tag_list)
  string(APPEND tags "<tag>${tag}</tag>\n")
endforeach()
string(APPEND tags "<version>${version}</version>\n</tags>\n")
file(WRITE "${OUTPUT}" "${tags}${record}")
