#pragma once

#include "panels/CSLWorldProjectionProps.h"

// Position, size and rotation rows of a light with the spherical projection; it has no dolly
// rows, so its dolly getters answer 0 and 1.
class CSLPolarProjectionProps : public CSLWorldProjectionProps
{
public:
    CSLPolarProjectionProps(ISliderSetHandler& handler, QWidget* propertiesPanel);

    bool Startup() override;
};
