#pragma once

// The floor's Fresnel term; carried as integer data by the render-settings combo box.
enum eFresnelStyle
{
    FS_NONE = 0,
    FS_CUSTOM = 1,
    FS_IOR = 2
};
