#pragma once

// One pixel of every image buffer: linear-light red, green, blue and alpha (16 bytes).
struct CCacheColour
{
    float r;
    float g;
    float b;
    float a;
};
