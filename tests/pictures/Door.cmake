# The pictures' door against a hostile decoder: a fake decoder program beside the test program
# in a folder of their own (the studio runs only the decoder beside it), and a program that
# decodes one picture, which the tests copy beside other decoders.
set(_door "${CMAKE_CURRENT_BINARY_DIR}/door")
add_executable(fake_picture_decoder "${CMAKE_CURRENT_SOURCE_DIR}/door/FakeDecoderMain.cpp")
target_link_libraries(fake_picture_decoder PRIVATE lumerin_picture_decoding)
set_target_properties(fake_picture_decoder PROPERTIES OUTPUT_NAME lumerin5-picture-decoder
                      RUNTIME_OUTPUT_DIRECTORY "${_door}" LUMERIN_OWN_DECODER TRUE)
lumerin_warnings(fake_picture_decoder)

add_executable(decode_one "${CMAKE_CURRENT_SOURCE_DIR}/door/DecodeOneMain.cpp")
target_link_libraries(decode_one PRIVATE lumerin_pictures)
lumerin_warnings(decode_one)
add_dependencies(pictures_tests decode_one lumerin5-picture-decoder)
target_compile_definitions(pictures_tests PRIVATE DECODE_ONE="$<TARGET_FILE:decode_one>")

lumerin_test(picture_door_tests SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/door/PictureDoorTest.cpp"
             LIBS lumerin_pictures SPLIT)
set_target_properties(picture_door_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${_door}"
                      LUMERIN_OWN_DECODER TRUE)
add_dependencies(picture_door_tests fake_picture_decoder decode_one lumerin5-picture-decoder)
target_compile_definitions(picture_door_tests PRIVATE DECODE_ONE="$<TARGET_FILE:decode_one>"
  REAL_DECODER="$<TARGET_FILE:lumerin5-picture-decoder>")
# The same tests all in one process, with a decoder that makes no namespace, as where the kernel
# allows none.
add_test(NAME picture_door_tests_without_namespaces
         COMMAND /bin/sh "${CMAKE_SOURCE_DIR}/tests/support/isolated.sh"
                 "$<TARGET_FILE:picture_door_tests>")
set_tests_properties(picture_door_tests_without_namespaces PROPERTIES
  ENVIRONMENT LUMERIN_PICTURE_NO_NAMESPACES=1 TIMEOUT ${LUMERIN_TEST_TIMEOUT})

# A host that goes during the decode its request started: hostsim loads a copy of the connection
# library whose ../bin/Lumerin5 is a copy of the studio, with the fake decoder beside it.
if(TARGET hostsim AND TARGET Lumerin5Connection AND TARGET Lumerin5)
  set(_studio "${_door}/studio")
  add_custom_target(picture_door_studio
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_studio}/bin" "${_studio}/lib"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "$<TARGET_FILE_DIR:Lumerin5>" "${_studio}/bin"
    COMMAND ${CMAKE_COMMAND} -E remove "${_studio}/bin/lumerin5-picture-decoder"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:fake_picture_decoder>" "${_studio}/bin/"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:Lumerin5Connection>" "${_studio}/lib/"
    DEPENDS Lumerin5 fake_picture_decoder Lumerin5Connection)
  lumerin_test(picture_host_tests SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/door/PictureHostTest.cpp"
               LIBS Qt5::Core SPLIT STUDIOS)
  add_dependencies(picture_host_tests picture_door_studio hostsim)
  target_compile_definitions(picture_host_tests PRIVATE HOSTSIM="$<TARGET_FILE:hostsim>"
    STUDIO_LIBRARY="${_studio}/lib/libLumerin5Connection.so.1")
endif()
