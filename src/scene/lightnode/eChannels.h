#pragma once

// The channel view of an image display; the first four also name a light's override channels.
enum eChannels : int
{
    eCH_Hue = 0,
    eCH_Saturation = 1,
    eCH_Value = 2,
    eCH_Alpha = 3,
    eCH_HueSaturation = 4,
    eCH_HSV = 5,
    eCH_HSVAChecker = 6,
    eCH_Red = 7,
    eCH_Green = 8,
    eCH_Blue = 9,
    eCH_PremultipliedRGBA = 10,
    eCH_RGB = 11,
};
