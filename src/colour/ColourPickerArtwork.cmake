# The colour picker's artwork: SVG drawings in resources/colour-picker, rendered at build time to
# the images its strips and the numeric matcher load from ":/res/" (RegisterColourPickerResources).
include("${CMAKE_SOURCE_DIR}/resources/kit/Artwork.cmake")
lumerin_render_artwork(lumerin_colour colourpicker "${CMAKE_SOURCE_DIR}/resources/colour-picker"
  "/res" IMAGES
  "ColourMatchers.bmp=ColourMatchers.svg"
  "ColourMatchers_Selected.bmp=ColourMatchers_Selected.svg"
  "GamutZoom.bmp=GamutZoom.svg"
  "GamutZoom_Selected.bmp=GamutZoom_Selected.svg"
  "ImageVisuSelection.bmp=ImageVisuSelection.svg"
  "ImageVisuSelection_Selected.bmp=ImageVisuSelection_Selected.svg"
  "ImageVisu_ColourTransform.bmp=ImageVisu_ColourTransform.svg"
  "ImageVisu_ColourTransform_Selected.bmp=ImageVisu_ColourTransform_Selected.svg"
  "NumericCM_Banner.bmp=NumericCM_Banner.svg"
  "NumericCM_RGB.bmp=NumericCM_RGB.svg"
  "NumericCM_HSV.bmp=NumericCM_HSV.svg"
  "NumericCM_XYZ.bmp=NumericCM_XYZ.svg"
  "NumericCM_LAB.bmp=NumericCM_LAB.svg"
  "NumericCM_RangeWarning.bmp=NumericCM_RangeWarning.svg"
  "NumericCM_Footer.bmp=NumericCM_Footer.svg"
  "NumericCM_ExclamationMark.bmp=NumericCM_ExclamationMark.svg")
