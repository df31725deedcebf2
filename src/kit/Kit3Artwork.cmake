# Artwork of the list box, the combo box and the drag button: SVG drawings in resources/kit3,
# rendered at build time to the images the controls load from ":/res/" (RegisterKit3Resources).
include("${CMAKE_SOURCE_DIR}/resources/kit/Artwork.cmake")
lumerin_render_artwork(lumerin_kit kit3 "${CMAKE_SOURCE_DIR}/resources/kit3" "/res" IMAGES
  "ListGraphics.bmp=ListGraphics.svg"
  "DropDownArrow.png=DropDownArrow.svg"
  "Cursors/DragCursor.png=Cursors/DragCursor.svg")
