#pragma once

// The bit depth of a production render's EXR output; carried as integer data by its combo box.
enum eFileFormatOptions
{
    FFO_HALF = 1,
    FFO_FLOAT = 2
};
