# The kit's artwork: SVG drawings in resources/kit, rendered at build time to the images the
# controls and the style sheet load from ":/res/" (RegisterKitResources).
include("${CMAKE_SOURCE_DIR}/resources/kit/Artwork.cmake")
lumerin_render_artwork(lumerin_kit kit "${CMAKE_SOURCE_DIR}/resources/kit" "/res" IMAGES
  "IconError.bmp=IconError.svg"
  "IconWarning.bmp=IconWarning.svg"
  "Lock-icon.png=Lock-icon.svg"
  "Checkbox_Small.bmp=Checkbox_Small.svg"
  "Checkbox_Small_Selected.bmp=Checkbox_Small_Selected.svg"
  "Button_Sync.bmp=Button_Sync.svg"
  "Button_Sync_Selected.bmp=Button_Sync_Selected.svg"
  "Button_Graph.png=Button_Graph.svg"
  "Button_Graph_Selected.png=Button_Graph_Selected.svg"
  "renderview-controls/Button_FitModel.png=renderview-controls/Button_FitModel.svg"
  "renderview-controls/Button_FitModel_Selected.png=\
renderview-controls/Button_FitModel_Selected.svg"
  "canvas-controls/ResetCanvasZoom.png=canvas-controls/ResetCanvasZoom.svg"
  "canvas-controls/ResetCanvasZoom-Selected.png=canvas-controls/ResetCanvasZoom-Selected.svg"
  "CoreWidgets/DividerOpen.png=CoreWidgets/DividerOpen.svg"
  "CoreWidgets/DividerClosed.png=CoreWidgets/DividerClosed.svg"
  "down_arrow.png=down_arrow.svg"
  "qt-scrollbars/left.png=qt-scrollbars/left.svg"
  "qt-scrollbars/right.png=qt-scrollbars/right.svg"
  "qt-scrollbars/up.png=qt-scrollbars/up.svg"
  "qt-scrollbars/down.png=qt-scrollbars/down.svg"
  "qt-toolbar/extension-down.png=qt-toolbar/extension-down.svg"
  "qt-toolbar/extension-right.png=qt-toolbar/extension-right.svg"
  "PanelClose.png=PanelClose.svg"
  "handle.png=handle.svg"
  "checkbox.png=checkbox.svg")
