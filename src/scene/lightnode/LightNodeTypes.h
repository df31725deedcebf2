#pragma once

#include <cstdint>

// Kinds of light node. Only 6 is written by the current project version; 0, 1, 2, 4 and 5 are
// older kinds that are read and converted. 3 is no kind.
enum eLightNodeTypes : int32_t
{
    eLNT_Ellipse = 0,
    eLNT_Rectangle = 1,
    eLNT_Hexagon = 2,
    eLNT_Photo = 4,
    eLNT_SunShade = 5,
    eLNT_SuperLight = 6,
    eLNT_None = -1
};

// Node blend number kept by every node; the super light composites by its master blend.
enum eLightNodeBlends : uint32_t
{
    eLNB_Default = 0
};

// How a click on the lit model places a light.
enum eLightPaintMode : uint32_t
{
    eLPM_Reflection = 1,
    eLPM_Rim = 2,
    eLPM_Illumination = 3,
    eLPM_Never = 0xFFFF
};

// Local axis of one rotation step.
enum eRotations : uint32_t
{
    eRot_X = 0,
    eRot_Y = 1,
    eRot_Z = 2
};

// How much of the canvas position orients a node while advanced rotations are on.
enum eRotationSpace : uint32_t
{
    eRS_Free = 0,
    eRS_VLock = 1,
    eRS_HLock = 2,
    eRS_Fixed = 3
};

enum eCookieTypes : int32_t
{
    eCT_Ellipse = 0,
    eCT_Square = 1,
    eCT_Hexagon = 2
};

enum eProjectionTypes : int32_t
{
    ePT_3D = 0,
    ePT_Planar = 1,
    ePT_Spherical = 2
};

enum eShaderTypes : int32_t
{
    eST_Bulb = 0,
    eST_Image = 1,
    eST_Gradient = 2,
    eST_Flat = 3,
    eST_Sky = 4
};

enum eBlendModeTypes : int32_t
{
    eBMT_Add = 0,
    eBMT_Multiply = 1,
    eBMT_Over = 2,
    eBMT_LowPass = 3,
    eBMT_Colour = 4,
    eBMT_Saturation = 5,
    eBMT_Hue = 6,
    eBMT_Amplify = 7
};
