# Helpers shared by every folder of the project.

function(lumerin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(LUMERIN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# lumerin_library(NAME [DEPS targets...]): a static library of every source in the calling folder.
# Further build steps of the folder (generated sources and the like) live in *.cmake files beside
# it, included after the target exists.
function(lumerin_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  lumerin_warnings(${name})
  lumerin_include_parts()
endfunction()

macro(lumerin_include_parts)
  file(GLOB _lumerin_parts CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
  foreach(_part IN LISTS _lumerin_parts)
    include(${_part})
  endforeach()
endmacro()

# lumerin_folder_tests(NAME [LIBS targets...] [QT]): one test program of every *Test.cpp in the
# calling folder; further test programs and peers go in *.cmake files beside it.
function(lumerin_folder_tests name)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp")
  if(sources)
    if(ARG_QT)
      lumerin_test(${name} SOURCES ${sources} LIBS ${ARG_LIBS} QT)
    else()
      lumerin_test(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
    endif()
  endif()
  lumerin_include_parts()
endfunction()

# lumerin_test(NAME SOURCES files... [LIBS targets...] [QT]): a GoogleTest program run by CTest.
# Every test process gets private XDG folders so it never touches the user's settings; QT tests
# get a headless QApplication.
function(lumerin_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE lumerin_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  lumerin_warnings(${name})
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "/bin/sh;${CMAKE_SOURCE_DIR}/tests/support/isolated.sh")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
endfunction()
