#pragma once

// What the render view shows behind the model; carried as integer data by its combo box.
enum eBackgroundMode
{
    BM_ENVIRONMENT = 0,
    BM_SOLID_COLOUR = 1,
    BM_IMAGE_FILE = 2
};
