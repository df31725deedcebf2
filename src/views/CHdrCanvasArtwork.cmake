# The canvas page's artwork: the tool strip and the canvas cursors, SVG drawings in
# resources/views rendered at build time to ":/res/" (RegisterHdrCanvasResources).
include("${CMAKE_SOURCE_DIR}/resources/kit/Artwork.cmake")
lumerin_render_artwork(lumerin_views hdrcanvas "${CMAKE_SOURCE_DIR}/resources/views" "/res" IMAGES
  "canvas-controls/CanvasControls.png=canvas-controls/CanvasControls.svg"
  "canvas-controls/CanvasControls-Selected.png=canvas-controls/CanvasControls-Selected.svg"
  "Cursors/COMMove.png=Cursors/COMMove.svg"
  "Cursors/COMSelect.png=Cursors/COMSelect.svg"
  "Cursors/COMPan.png=Cursors/COMPan.svg"
  "Cursors/COMZoom.png=Cursors/COMZoom.svg"
  "Cursors/COMRectZoom.png=Cursors/COMRectZoom.svg")
