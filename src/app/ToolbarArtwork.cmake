# The toolbar artwork: SVG drawings in resources/toolbars, rendered at build time to the images
# the toolbars load from ":/res/toolbars/" (RegisterToolbarResources).
include("${CMAKE_SOURCE_DIR}/resources/kit/Artwork.cmake")
set(_lumerin_toolbar_images)
foreach(_icon project_rendermap project_rerendermap edit_delete edit_duplicate edit_undo
        edit_redo create_roundlight create_rectlight create_hexlight create_gradientlight
        create_picturelight create_darklight create_sunshadelight create_polarramplight
        create_polarimagelight create_skylight create_uberlight help_onlinedocumentation)
  list(APPEND _lumerin_toolbar_images "toolbars/${_icon}.png=${_icon}.svg")
endforeach()
lumerin_render_artwork(lumerin_app toolbars "${CMAKE_SOURCE_DIR}/resources/toolbars" "/res"
                       IMAGES ${_lumerin_toolbar_images})
