/*
 * Works out the camera matrix of a render-view drag from the state at its start. A start call
 * fetches the renderer's camera and picture size, traces for a focus distance when none is known
 * and clears the inputs, so it has to come before pan, rotate and zoom; makeCameraMatrix then
 * composes their totals. It composes from the start matrix and start focus, not from its last
 * result, so repeated calls do not accumulate. In the matrices the rows are the camera's axes,
 * elements 12 to 14 its position, and it looks along minus the third row.
 */
#include "render/CGlowvexGUINavigator.h"

#include "core/eCameraDetails.h"
#include "glowvex/GlowvexMatrix.h"
#include "render/IGlowvexViewState.h"
#include "scene/lightnode/CLightPaintData.h"
#include "scene/lightnode/IGlowvexInternalComms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kNearestFocus = 0.2f;
// Ten units of zoom input multiply the focus distance by this: from 5, an input of 10 gives 6 and
// one of -10 about 4.17.
constexpr float kDollyBase = 1.2f;

float length(const miVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

CGlowvexGUINavigator::CGlowvexGUINavigator(IGlowvexInternalComms& comms,
                                           IGlowvexViewState& viewState)
    : m_rComms(comms), m_rViewState(viewState)
{
    readUpVector();
}

// 2 means Z up; any other value counts as Y up.
void CGlowvexGUINavigator::readUpVector()
{
    const bool zUp = m_rViewState.GetUpVector() == 2;
    m_afUp[0] = 0.0f;
    m_afUp[1] = zUp ? 0.0f : 1.0f;
    m_afUp[2] = zUp ? 1.0f : 0.0f;
}

void CGlowvexGUINavigator::zeroInputs()
{
    m_fPanX = m_fPanY = m_fZoom = 0.0f;
    m_fRotationX = m_fRotationY = m_fRotationZ = 0.0f;
}

// On failure the old matrix stays but no longer counts as captured, so makeCameraMatrix leaves it
// alone until a camera is read again.
void CGlowvexGUINavigator::readCameraDetails()
{
    float details[CD_COUNT];
    if (!m_rComms.RequestGetCameraMatrix(details)) {
        m_bCaptured = false;
        return;
    }
    takeCamera(details);
}

void CGlowvexGUINavigator::takeCamera(const float* details)
{
    std::memcpy(m_afCurrent, details, sizeof(m_afCurrent));
    std::memcpy(m_afStart, details, sizeof(m_afStart));
    std::memcpy(m_afReset, details, sizeof(m_afReset));
    takeLens(details);
    // The focus belonged to the former camera; clearing the flag makes begin search for a new one.
    m_bFocusFound = false;
    m_bCaptured = true;
}

void CGlowvexGUINavigator::takeLens(const float* details)
{
    m_fFocalLength = details[CD_FOCAL_LENGTH];
    m_fAperture = details[CD_APERTURE];
    m_fAspect = details[CD_ASPECT];
}

// A failed read gives 0 x 0, which CapturedImageSize refuses, so makeCameraMatrix keeps the matrix
// instead of dividing by an empty picture.
void CGlowvexGUINavigator::readImageSize()
{
    unsigned width = 0;
    unsigned height = 0;
    const bool read = m_rComms.RequestGetCurrentImageSize(width, height);
    m_nImageWidth = read ? static_cast<int>(width) : 0;
    m_nImageHeight = read ? static_cast<int>(height) : 0;
}

void CGlowvexGUINavigator::start()
{
    float details[CD_COUNT];
    if (m_rComms.RequestGetCameraMatrix(details)) {
        // The renderer's camera is not the one the last drag left: it was set since, and the
        // drag starts from it with its own focus. Otherwise a film-back zoom or a new picture
        // size may have changed the lens the pixels are measured through.
        if (!m_bCaptured || std::memcmp(details, m_afCurrent, sizeof(m_afCurrent)) != 0)
            takeCamera(details);
        else
            takeLens(details);
    }
    begin();
}

void CGlowvexGUINavigator::start(unsigned x, unsigned y)
{
    // Has to run first: depthAt needs the matrix and picture size it reads, and begin would
    // overwrite the pan depth with the focus.
    start();
    float depth = 0.0f;
    if (depthAt(x, y, depth))
        m_fPanDepth = depth;
}

void CGlowvexGUINavigator::startAboutOrigin()
{
    start();
    const miVector position = {m_afCurrent[12], m_afCurrent[13], m_afCurrent[14]};
    const miVector back = {m_afCurrent[8], m_afCurrent[9], m_afCurrent[10]};
    const float backLength = length(back);
    if (backLength == 0.0f)
        return;
    // How far ahead along the view axis the origin is; behind or at the camera the focus stays.
    const float depth =
        (position.x * back.x + position.y * back.y + position.z * back.z) / backLength;
    // All three change together, because the dolly scales the start focus, the orbit pivots at the
    // focus and the pan is measured at the pan depth.
    if (depth > kNearestFocus)
        m_fFocus = m_fStartFocus = m_fPanDepth = depth;
}

void CGlowvexGUINavigator::begin()
{
    zeroInputs();
    // Read before the focus search, which aims its ray at the middle of this picture.
    readImageSize();
    std::memcpy(m_afStart, m_afCurrent, sizeof(m_afStart));
    if (!m_bFocusFound)
        findFocusDist();
    m_fStartFocus = m_fFocus;
    m_fPanDepth = m_fFocus;
}

bool CGlowvexGUINavigator::depthAt(unsigned x, unsigned y, float& depth)
{
    int width = 0;
    int height = 0;
    if (!CapturedImageSize(width, height) || x >= static_cast<unsigned>(width) ||
        y >= static_cast<unsigned>(height))
        return false;
    CLightPaintData data;
    if (!m_rComms.RequestTraceRay(x, y, data))
        return false;
    const float distance = data.GetHitDistance();
    const Imath::V3f ray = data.GetRayDirection();
    const Imath::V3f back(m_afCurrent[8], m_afCurrent[9], m_afCurrent[10]);
    // Written as a negated test so that a NaN distance is turned away too.
    if (!(distance > 0.0f) || ray.length() == 0.0f || back.length() == 0.0f)
        return false;
    // The hit's distance along the ray, seen along the view axis.
    depth = -distance * ray.normalized().dot(back.normalized());
    // The third row points backwards, hence the minus above: a hit 10 away whose ray has a cosine
    // of -0.8 with it lies at depth 8.
    return depth > 0.0f;
}

void CGlowvexGUINavigator::pan(float dx, float dy)
{
    m_fPanX = dx;
    m_fPanY = dy;
}

void CGlowvexGUINavigator::rotateXY(float a, float b)
{
    m_fRotationX = a * kPi / 250.0f;
    m_fRotationY = b * kPi / 250.0f;
}

void CGlowvexGUINavigator::rotateZ(float c)
{
    m_fRotationZ = c * kPi / 250.0f;
}

void CGlowvexGUINavigator::zoom(float z)
{
    m_fZoom = z / 10.0f;
}

bool CGlowvexGUINavigator::CapturedImageSize(int& width, int& height) const
{
    width = m_nImageWidth;
    height = m_nImageHeight;
    return m_bCaptured && width > 0 && height > 0;
}

void CGlowvexGUINavigator::findFocusDist()
{
    int width = 0;
    int height = 0;
    if (!CapturedImageSize(width, height))
        return;
    CLightPaintData data;
    if (!m_rComms.RequestTraceRay(static_cast<unsigned>(static_cast<int>(width * 0.5)),
                                  static_cast<unsigned>(static_cast<int>(height * 0.5)), data))
        return;
    const float distance = data.GetHitDistance();
    // -1 stands for no hit: the flag stays false, so the next begin searches again, and meanwhile
    // the camera's distance from the origin serves as the focus.
    m_bFocusFound = distance != -1.0f;
    float e = m_bFocusFound ? distance : 0.0f;
    const miVector translation = {m_afCurrent[12], m_afCurrent[13], m_afCurrent[14]};
    if (e == 0.0f)
        e = length(translation);
    miVector axis = {m_afCurrent[8], m_afCurrent[9], m_afCurrent[10]};
    const float axisLength = length(axis);
    if (axisLength > 0.0f)
        axis = {axis.x / axisLength, axis.y / axisLength, axis.z / axisLength};
    const miVector point = {translation.x - e * axis.x, translation.y - e * axis.y,
                            translation.z - e * axis.z};
    // Going back through the inverse expresses the distance in the camera's own units, in which
    // makeCameraMatrix places the pivot. With axes of length 2, a point 10 away gives a focus of
    // 5.
    miMatrix inverse;
    if (!mi_matrix_invert(inverse, m_afCurrent))
        return;
    miVector local;
    mi_point_transform(&local, &point, inverse);
    m_fFocus = m_fStartFocus = m_fSavedFocus = length(local);
}

void CGlowvexGUINavigator::makeCameraMatrix()
{
    int width = 0;
    int height = 0;
    if (!CapturedImageSize(width, height))
        return;
    miMatrix t;
    std::memcpy(t, m_afStart, sizeof(t));
    const float f0 = m_fStartFocus;
    const double w = width;
    const double h = height;
    const double scale = static_cast<double>(m_fFocalLength) / (m_fPanDepth * m_fAperture);
    // Pixels per unit of sideways movement at the pan depth. Focal length 50, aperture 25, depth
    // 10 and width 1000 give a scale of 0.2 and 200 pixels per unit, so a pan of 50 pixels moves
    // the camera by 0.25.
    const float sx = static_cast<float>((scale + 0.5) * w) - static_cast<float>(0.5 * w);
    const float sy =
        static_cast<float>((m_fAspect * scale + 0.5) * h) - static_cast<float>(0.5 * h);

    // The new focus distance. The camera moves along its view axis by the difference to the old
    // one, so the point it is focused on stays where it is.
    float n = std::pow(kDollyBase, m_fZoom) * f0;
    // Scaling alone would creep towards the pivot and never pass it. Beyond the zoom at which the
    // distance reaches the limit, the movement turns linear: from 0.288 that zoom is -2, and at -4
    // the distance becomes -0.8, so the camera goes 1.088 forward and pushes the pivot along, 0.2
    // ahead of it.
    if (n < kNearestFocus && f0 > kNearestFocus)
        n = (m_fZoom - std::log(kNearestFocus / f0) / std::log(kDollyBase)) * 0.5f +
            kNearestFocus;

    const miVector move = {m_fPanX / sx, m_fPanY / sy, n - f0};
    miVector moved;
    mi_vector_transform(&moved, &move, t);
    t[12] += moved.x;
    t[13] += moved.y;
    t[14] += moved.z;

    m_fFocus = std::max(kNearestFocus, n);
    const miVector ahead = {0.0f, 0.0f, -m_fFocus};
    miVector pivot;
    mi_point_transform(&pivot, &ahead, t);

    // Moved so that the pivot is the origin, about which the up-axis turn below rotates.
    miMatrix c;
    std::memcpy(c, t, sizeof(c));
    c[12] -= pivot.x;
    c[13] -= pivot.y;
    c[14] -= pivot.z;
    // The turns act on the camera's unit axes: a camera scaled along them (the light camera is
    // scaled as its light) keeps its scales and its distance from the pivot.
    float scales[3];
    for (int row = 0; row < 3; ++row) {
        float* axis = c + 4 * row;
        const float scale = length({axis[0], axis[1], axis[2]});
        scales[row] = scale > 0.0f ? scale : 1.0f;
        for (int k = 0; k < 3; ++k)
            axis[k] /= scales[row];
    }

    miMatrix r;
    if (m_afUp[1] > 0.5f)
        mi_matrix_rotate(r, m_fRotationX, m_fRotationZ, 0.0f);
    else
        mi_matrix_rotate(r, m_fRotationX, 0.0f, m_fRotationZ);
    miMatrix a;
    // Multiplied on the left, this turn acts about the camera's own axes; the one on the right
    // acts about the scene's up axis, which keeps the horizon level in a sideways orbit.
    mi_matrix_prod(a, r, c);
    const miVector up = {m_afUp[0], m_afUp[1], m_afUp[2]};
    miMatrix s;
    mi_matrix_rotate_axis(s, &up, -m_fRotationY);
    miMatrix m;
    mi_matrix_prod(m, a, s);
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k)
            m[4 * row + k] *= scales[row];

    // The scales have to be back by now, since the point ahead is measured in scaled units. The
    // shift puts that point exactly on the old pivot and also undoes the move to the origin.
    miVector pivot2;
    mi_point_transform(&pivot2, &ahead, m);
    m[12] += pivot.x - pivot2.x;
    m[13] += pivot.y - pivot2.y;
    m[14] += pivot.z - pivot2.z;
    std::memcpy(m_afCurrent, m, sizeof(m_afCurrent));
}

// Returns to the camera last taken from the renderer, which can lie several drags back, with the
// focus last found by a search.
void CGlowvexGUINavigator::reset()
{
    std::memcpy(m_afCurrent, m_afReset, sizeof(m_afCurrent));
    m_fFocus = m_fSavedFocus;
    begin();
}

// Without full, the focus values stay as a fallback should the next search fail to trace; either
// way the next start takes the renderer's camera.
void CGlowvexGUINavigator::InvalidateCamera(bool full)
{
    m_bCaptured = false;
    if (full) {
        m_fSavedFocus = m_fStartFocus = m_fFocus = m_fPanDepth = 0.0f;
        m_bFocusFound = false;
        zeroInputs();
    }
}

// The axis comes from the view state, which must already hold the new one; the argument only
// decides whether the camera is read anew.
void CGlowvexGUINavigator::setUpVector(int up)
{
    readUpVector();
    if (up == 2) {
        zeroInputs();
        readCameraDetails();
    }
}
