# Helpers shared by every folder of the project.

function(lumerin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(LUMERIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# lumerin_library(NAME [DEPS targets...] [PARTS names...]): a static library of every source in
# the calling folder; a folder without .cpp files (header-only, or nothing yet) is an interface
# library, so that the folders above can always name it. Further build steps of the folder
# (generated sources and the like) live in *.cmake files beside it, named in PARTS and included
# in that order after the target exists.
function(lumerin_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PARTS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lumerin_warnings(${name})
  lumerin_include_parts(${ARG_PARTS})
endfunction()

# lumerin_include_parts(names...): includes NAME.cmake of the calling folder for each name, in
# the order given. A *.cmake file of the folder that is not named stops the configuration, so
# that none is left out unnoticed.
macro(lumerin_include_parts)
  set(_lumerin_parts ${ARGN})
  file(GLOB _lumerin_found RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
  foreach(_found IN LISTS _lumerin_found)
    string(REGEX REPLACE "\\.cmake$" "" _found "${_found}")
    if(NOT _found IN_LIST _lumerin_parts)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${_found}.cmake is not named as a part")
    endif()
  endforeach()
  foreach(_part IN LISTS _lumerin_parts)
    include("${CMAKE_CURRENT_SOURCE_DIR}/${_part}.cmake")
  endforeach()
endmacro()

# lumerin_folder_tests(NAME [LIBS targets...] [QT] [SPLIT] [PARTS names...]): one test program of
# every *Test.cpp in the calling folder; further test programs and peers go in *.cmake files
# beside it, named in PARTS and included in that order.
function(lumerin_folder_tests name)
  cmake_parse_arguments(ARG "QT;SPLIT" "" "LIBS;PARTS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  if(sources)
    set(flags "")
    foreach(flag QT SPLIT)
      if(ARG_${flag})
        list(APPEND flags ${flag})
      endif()
    endforeach()
    lumerin_test(${name} SOURCES ${sources} LIBS ${ARG_LIBS} ${flags})
  endif()
  lumerin_include_parts(${ARG_PARTS})
endfunction()

# lumerin_test(NAME SOURCES files... [LIBS targets...] [QT] [SPLIT]): a GoogleTest program run by
# CTest as one process, so that its start-up is paid once; with SPLIT each of its tests is a CTest
# test and a process of its own (for a program that starts quickly and whose tests mostly wait on
# other processes); with LUMERIN_TESTS_BY_SUITE each of its suites. A failing test is named in
# the program's output (ctest --output-on-failure). Every test process gets private XDG folders
# so it never touches the user's settings; QT tests get a headless QApplication. STUDIOS marks a
# program whose tests start the studio program: a host gives a starting studio 10 s, so at most
# LUMERIN_STUDIO_SLOTS of these tests run at once, however many tests run beside them.
function(lumerin_test name)
  cmake_parse_arguments(ARG "QT;SPLIT;STUDIOS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE lumerin_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  lumerin_warnings(${name})
  set(split "${ARG_SPLIT}")
  if(NOT split AND LUMERIN_TESTS_BY_SUITE)
    set(split SUITES)
  endif()
  set(studio_slots 0)
  if(ARG_STUDIOS)
    set(studio_slots ${LUMERIN_STUDIO_SLOTS})
  endif()
  set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_tests.cmake")
  # Relinking reruns the listing; a changed listing script relinks.
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS
               "${CMAKE_SOURCE_DIR}/cmake/LumerinListTests.cmake")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "PROGRAM=$<TARGET_FILE:${name}>" -D "NAME=${name}"
            -D "RUNNER=${CMAKE_SOURCE_DIR}/tests/support/isolated.sh" -D "OUTPUT=${tests_file}"
            -D "TIMEOUT=${LUMERIN_TEST_TIMEOUT}" -D "SPLIT=${split}"
            -D "STUDIO_SLOTS=${studio_slots}"
            -P "${CMAKE_SOURCE_DIR}/cmake/LumerinListTests.cmake"
    BYPRODUCTS "${tests_file}"
    VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  file(WRITE "${include_file}"
    "if(EXISTS [==[${tests_file}]==])\n"
    "  include([==[${tests_file}]==])\n"
    "else()\n"
    "  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# lumerin_fuzz_target(PREFIX FUZZER SOURCES files... [LIBS targets...] [INCLUDES dirs...]): a fuzz
# target's two programs. Every build makes PREFIX_fuzz_replay, run by CTest as the test
# PREFIX_fuzz_corpus_replay over the calling folder's corpus/; a clang build also makes the
# libFuzzer program FUZZER.
function(lumerin_fuzz_target prefix fuzzer)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  set(replay ${prefix}_fuzz_replay)
  add_executable(${replay} ${ARG_SOURCES} "${CMAKE_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp")
  set(programs ${replay})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${fuzzer} ${ARG_SOURCES})
    target_compile_options(${fuzzer} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${fuzzer} PRIVATE -fsanitize=fuzzer,address,undefined)
    list(APPEND programs ${fuzzer})
  endif()
  foreach(program IN LISTS programs)
    target_link_libraries(${program} PRIVATE ${ARG_LIBS})
    target_include_directories(${program} PRIVATE ${ARG_INCLUDES})
    lumerin_warnings(${program})
  endforeach()
  add_test(NAME ${prefix}_fuzz_corpus_replay
           COMMAND /bin/sh "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                   $<TARGET_FILE:${replay}> "${CMAKE_CURRENT_SOURCE_DIR}/corpus")
  set_tests_properties(${prefix}_fuzz_corpus_replay PROPERTIES TIMEOUT 600)
endfunction()

# lumerin_decoder_beside_programs(): the studio runs only the picture decoder beside its own
# program, so every other program of the build that may decode a picture (test, bench and tool
# programs in folders of their own) gets a link to the build's decoder beside it. A program whose
# target has LUMERIN_OWN_DECODER set has a decoder of its own there.
function(lumerin_decoder_beside_programs)
  set(folders "${CMAKE_SOURCE_DIR}")
  set(places "")
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(own ${target} LUMERIN_OWN_DECODER)
      if(NOT type STREQUAL "EXECUTABLE" OR own OR target STREQUAL "lumerin5-picture-decoder")
        continue()
      endif()
      get_target_property(place ${target} RUNTIME_OUTPUT_DIRECTORY)
      if(NOT place)
        get_target_property(place ${target} BINARY_DIR)
      endif()
      list(APPEND places "${place}")
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES places)
  set(decoder "${CMAKE_BINARY_DIR}/bin/lumerin5-picture-decoder")
  foreach(place IN LISTS places)
    if(NOT place STREQUAL "${CMAKE_BINARY_DIR}/bin")
      file(MAKE_DIRECTORY "${place}")
      file(CREATE_LINK "${decoder}" "${place}/lumerin5-picture-decoder" SYMBOLIC)
    endif()
  endforeach()
endfunction()
