#pragma once

// The kind of a render job.
enum eJobType : int
{
    JT_NODE_PREVIEW = 1,
    JT_LIST_PREVIEW = 2,
    JT_CANVAS_UPDATE = 3,       // every light, one slice each
    JT_CANVAS_SLICE_UPDATE = 4, // one light
    JT_RESIZE_REQUEST = 5,
    JT_PRODUCTION_RENDER = 6,
    JT_PRESET_THUMBNAIL = 7,
    JT_AREA_LIGHT_RENDER = 8,
};
