#pragma once

#include "core/eCameraDetails.h"

#include <Imath/ImathMatrix.h>

// The render view's camera as the project file holds it: its matrix and lens, 21 floats in one
// block. The file holds the aperture (the film's width) and the film back in inches and the
// focal length in millimetres; the renderer takes every length in millimetres.
struct CProjectCamera
{
    Imath::M44f m_mMatrix;
    float m_fAperture;
    float m_fFilmBackX;
    float m_fFilmBackY;
    float m_fFocalLength;
    float m_fAspect;

    // A lens as a file this studio wrote before holds it, in the renderer's millimetres (an
    // aperture above 10, which no film is wide in inches) with the film back as fractions of the
    // film's width and of its height at the file's aspect, is converted to inches; any other
    // lens is left as it is. Once, as the file is read: the aspect changes after that.
    void ConvertOlderMillimetres();
    // The camera in the renderer's units.
    void ToRendererDetails(float details[CD_COUNT]) const;
    // Takes the renderer's camera. A lens the renderer holds as this camera gave it keeps the
    // file's own values, so that a camera that was not moved is saved as it was read.
    void FromRendererDetails(const float details[CD_COUNT]);
};
static_assert(sizeof(CProjectCamera) == CD_COUNT * sizeof(float), "the camera is one block of floats");
