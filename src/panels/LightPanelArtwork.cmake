# Artwork of the light control panel and the node preview: SVG drawings in
# resources/lightpanels, rendered at build time to the images they load from ":/res/"
# (RegisterLightPanelResources).
include("${CMAKE_SOURCE_DIR}/resources/kit/Artwork.cmake")
set(_lumerin_light_panel_images "Cursors/COMMove.png=Cursors/COMMove.svg")
foreach(_icon ScaleFixedAspect ScaleWidth ScaleHeight Rotate Brightness ScaleSmartDolly)
  list(APPEND _lumerin_light_panel_images "LightControl/${_icon}.png=LightControl/${_icon}.svg")
endforeach()
foreach(_axis x y z)
  list(APPEND _lumerin_light_panel_images "dragbuttons/rotate_${_axis}.png=DragButtons/rotate_${_axis}.svg")
endforeach()
list(APPEND _lumerin_light_panel_images "FolderIcon.png=FolderIcon.svg")
lumerin_render_artwork(lumerin_panels lightpanels "${CMAKE_SOURCE_DIR}/resources/lightpanels"
                       "/res" IMAGES ${_lumerin_light_panel_images})
