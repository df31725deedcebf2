#pragma once

// Who changed a property; tells the property handler what to refresh.
enum ePropChangeOriginator
{
    PCO_NODE_EDIT = 1,
    PCO_EDIT_BOX = 2,
    PCO_SLIDER_DRAG = 3,
    PCO_PROPERTY_REFRESH = 4,
    PCO_CANVAS_RELEASE = 5,
    PCO_SLIDER_RELEASE = 6,
    PCO_PREVIEW_OFFSET = 7
};
