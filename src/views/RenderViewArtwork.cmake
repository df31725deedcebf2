# The render view's artwork: SVG drawings in resources/renderview, rendered at build time to the
# images its tool strip, pause button and cursors load from ":/res/" (RegisterRenderViewResources).
include("${CMAKE_SOURCE_DIR}/resources/kit/Artwork.cmake")
lumerin_render_artwork(lumerin_views renderview "${CMAKE_SOURCE_DIR}/resources/renderview" "/res"
  IMAGES
  "renderview-controls/operations.png=renderview-controls/operations.svg"
  "renderview-controls/operations-selected.png=renderview-controls/operations-selected.svg"
  "renderview-controls/PauseButton.png=renderview-controls/PauseButton.svg"
  "renderview-controls/PauseButton_Selected.png=renderview-controls/PauseButton_Selected.svg"
  "Cursors/RVOMLightPaintMove.png=Cursors/RVOMLightPaintMove.svg"
  "Cursors/RVOMLightPaintSelect.png=Cursors/RVOMLightPaintSelect.svg"
  "Cursors/RVOMFilmBackPan.png=Cursors/RVOMFilmBackPan.svg"
  "Cursors/RVOMFilmBackZoom.png=Cursors/RVOMFilmBackZoom.svg"
  "Cursors/RVOMFreeCamPan.png=Cursors/RVOMFreeCamPan.svg"
  "Cursors/RVOMFreeCamRotate.png=Cursors/RVOMFreeCamRotate.svg"
  "Cursors/RVOMFreeCamDolly.png=Cursors/RVOMFreeCamDolly.svg"
  "Cursors/RVOMFreeCamTilt.png=Cursors/RVOMFreeCamTilt.svg")
