# Artwork of the custom falloff editor: SVG drawings in resources/falloff, rendered at build time
# to the sprite sheets its strip and check box load from ":/res/"
# (RegisterCustomGradientDlgResources).
include("${CMAKE_SOURCE_DIR}/resources/kit/Artwork.cmake")
lumerin_render_artwork(lumerin_colour falloff "${CMAKE_SOURCE_DIR}/resources/falloff" "/res" IMAGES
  "CustomFalloffInterpolationMode.bmp=CustomFalloffInterpolationMode.svg"
  "CustomFalloffInterpolationMode_Selected.bmp=CustomFalloffInterpolationMode_Selected.svg"
  "CustomFalloffLogCheckbox.bmp=CustomFalloffLogCheckbox.svg"
  "CustomFalloffLogCheckbox_Selected.bmp=CustomFalloffLogCheckbox_Selected.svg")
