/*
 * Converts a project camera between its own film sizes in inches and the renderer's millimetres.
 * It also brings cameras stored in millimetres over to inches.
 */
#include "scene/project/CProjectCamera.h"

#include <algorithm>

namespace
{
constexpr float kMillimetresPerInch = 25.4f;
// No film back is this wide in inches: an aperture above it is in millimetres.
constexpr float kWidestFilmInches = 10.0f;
} // namespace

void CProjectCamera::ConvertOlderMillimetres()
{
    // Written as a negation so that a NaN aperture also returns here.
    if (!(m_fAperture > kWidestFilmInches))
        return;
    // An aperture of 36 with an aspect of 1.5 gives a height of 24. The offsets are fractions of
    // these sizes, so they are converted before m_fAperture is divided.
    const float filmHeight = m_fAspect > 0.0f ? m_fAperture / m_fAspect : m_fAperture;
    m_fFilmBackX = m_fFilmBackX * m_fAperture / kMillimetresPerInch;
    m_fFilmBackY = m_fFilmBackY * filmHeight / kMillimetresPerInch;
    m_fAperture /= kMillimetresPerInch;
}

void CProjectCamera::ToRendererDetails(float details[CD_COUNT]) const
{
    std::copy(m_mMatrix.getValue(), m_mMatrix.getValue() + 16, details);
    details[CD_APERTURE] = m_fAperture * kMillimetresPerInch;
    details[CD_FILM_BACK_X] = m_fFilmBackX * kMillimetresPerInch;
    details[CD_FILM_BACK_Y] = m_fFilmBackY * kMillimetresPerInch;
    details[CD_FOCAL_LENGTH] = m_fFocalLength;
    details[CD_ASPECT] = m_fAspect;
}

void CProjectCamera::FromRendererDetails(const float details[CD_COUNT])
{
    float given[CD_COUNT];
    ToRendererDetails(given);
    std::copy(details, details + 16, m_mMatrix.getValue());
    m_fAspect = details[CD_ASPECT];
    // Unchanged values return here, so repeated division and multiplication cannot make them
    // drift. The comparison covers the details from CD_APERTURE up to CD_ASPECT, so it depends on
    // their order.
    if (std::equal(details + CD_APERTURE, details + CD_ASPECT, given + CD_APERTURE))
        return;
    m_fAperture = details[CD_APERTURE] / kMillimetresPerInch;
    m_fFilmBackX = details[CD_FILM_BACK_X] / kMillimetresPerInch;
    m_fFilmBackY = details[CD_FILM_BACK_Y] / kMillimetresPerInch;
    m_fFocalLength = details[CD_FOCAL_LENGTH];
}
