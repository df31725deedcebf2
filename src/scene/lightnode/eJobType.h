#pragma once

// The kind of a render job, as far as a light node tells them apart.
enum eJobType : int
{
    JT_CANVAS_UPDATE = 3,
    JT_CANVAS_SLICE_UPDATE = 4,
    JT_PRODUCTION_RENDER = 6,
    JT_PRESET_THUMBNAIL = 7,
};
