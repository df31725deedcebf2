// The host's requests that place, select or report lights by canvas position, and those aimed
// at the render view's scene.
#include "app/CMainUI.h"

#include "render/CGlowvexCameraCache.h"
#include "render/CGlowvexController.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"
#include "views/CRenderSettingsView.h"

#include <QString>

#include <cmath>
#include <cstring>

namespace
{
// Carries out host requests that move, select or report a light by canvas position, or set the
// render view's camera and up axis. Each slot checks its pointers and input, does the work, and
// writes one return code through result. Requests that change something run inside RunWhole, whose
// false return is reported as ZARIM_FAILED. Positions from 0 to 1 become angles, theta up to two
// pi and phi up to pi.
const float kTwoPi = 6.2831855f;
const float kPi = 3.1415927f;
const unsigned kHostSpaceApiVersion = 8;

// A canvas coordinate from the host: a finite number from 0 to 1.
bool IsCanvasCoordinate(float value)
{
    // NaN and infinity are refused, while both ends, 0 and 1, are accepted.
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

bool IsFinite(const CZARIMVec3f& vector)
{
    return std::isfinite(vector.x) && std::isfinite(vector.y) && std::isfinite(vector.z);
}
} // namespace

void CMainUI::HostUVToThetaPhi(float u, float v, float& theta, float& phi)
{
    // Both conditions must hold: this API version and a plugin name starting with these four
    // characters, in this case. Other hosts get the plain scaling below, where u 0.25 and v 0.5
    // give theta and phi of about 1.57 each.
    if (m_uHostApiVersion == kHostSpaceApiVersion && m_strPluginName.compare(0, 4, "VRed") == 0)
    {
        m_core.GetProjectSettings().TransformFromHostSpace(u, v, theta, phi);
        return;
    }
    theta = kTwoPi * u;
    phi = kPi * v;
}

void CMainUI::slotZARIM_MSG_POSITION_LIGHT(RETVAL_PTR result, float u, float v)
{
    // Without result there is nowhere to report, so the request is dropped before anything
    // changes.
    if (!result)
        return;
    // Input is checked before the node, so bad coordinates give ZARIM_PARAM_ERROR even when no
    // node is selected.
    if (!IsCanvasCoordinate(u) || !IsCanvasCoordinate(v))
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    CLightNodeBase* node = GetCurrentNode();
    if (!node)
    {
        *result = ZARIM_NO_NODE_SELECTED;
        return;
    }
    float theta = 0.0f;
    float phi = 0.0f;
    HostUVToThetaPhi(u, v, theta, phi);
    *result = RunWhole([&] { PositionLightUsingLightPaint(*node, theta, phi, true); })
                  ? ZARIM_OK
                  : ZARIM_FAILED;
}

void CMainUI::slotZARIM_MSG_SELECT_LIGHT(RETVAL_PTR result, float u, float v)
{
    if (!result)
        return;
    if (!IsCanvasCoordinate(u) || !IsCanvasCoordinate(v))
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    float theta = 0.0f;
    float phi = 0.0f;
    HostUVToThetaPhi(u, v, theta, phi);
    // Set inside the lambda, so a run that fails can be told from one that finds no light at the
    // position, which answers ZARIM_NO_NODE_SELECTED.
    bool selected = false;
    if (!RunWhole([&] { selected = SelectTopCanvasLight(theta, phi); }))
        *result = ZARIM_FAILED;
    else
        *result = selected ? ZARIM_OK : ZARIM_NO_NODE_SELECTED;
}

void CMainUI::slotZARIM_MSG_LIGHTPAINT(RETVAL_PTR result, const CZARIMLightPaint* lightPaint)
{
    // A null lightPaint also returns without writing result, so the host sees no code at all.
    if (!result || !lightPaint)
        return;
    // The node is checked first here, then the operation, then the numbers, so with several faults
    // the host is told of the earliest.
    CLightNodeBase* node = GetCurrentNode();
    if (!node)
    {
        *result = ZARIM_NO_NODE_SELECTED;
        return;
    }
    eLightPaintMode mode = eLPM_Reflection;
    switch (lightPaint->op)
    {
    case eZARIMLightPaintReflection:
        mode = eLPM_Reflection;
        break;
    case eZARIMLightPaintIllumination:
        mode = eLPM_Illumination;
        break;
    case eZARIMLightPaintRim:
        mode = eLPM_Rim;
        break;
    default:
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    if (!IsCanvasCoordinate(lightPaint->fU) || !IsCanvasCoordinate(lightPaint->fV) ||
        !IsFinite(lightPaint->Vector1) || !IsFinite(lightPaint->Vector2))
    {
        *result = ZARIM_PARAM_ERROR;
        return;
    }
    const Imath::V3f first(lightPaint->Vector1.x, lightPaint->Vector1.y, lightPaint->Vector1.z);
    const Imath::V3f second(lightPaint->Vector2.x, lightPaint->Vector2.y, lightPaint->Vector2.z);
    *result = RunWhole([&] {
        // The angles are scaled directly, without HostUVToThetaPhi: fU 0.5 gives theta of about
        // 3.14 for any host.
        PositionLightUsingLightPaint(*node, kTwoPi * lightPaint->fU, kPi * lightPaint->fV, mode,
                                     true, first, second);
    })
                  ? ZARIM_OK
                  : ZARIM_FAILED;
}

void CMainUI::slotZARIM_MSG_GET_CURRENT_NODE_POSITION(RETVAL_PTR result, FLOAT_PTR u, FLOAT_PTR v)
{
    if (!result || !u || !v)
        return;
    // Without a node, u and v keep the values the host had in them.
    const CLightNodeBase* node = GetCurrentNode();
    if (!node)
    {
        *result = ZARIM_NO_NODE_SELECTED;
        return;
    }
    m_core.GetProjectSettings().TransformToHostSpace(node->GetLongitude(), node->GetLatitude(),
                                                     *u, *v);
    *result = ZARIM_OK;
}

void CMainUI::slotZARIM_MSG_SELECT_SCENE_FILE_CAMERA(RETVAL_PTR result, STDSTR_PTR cameraName)
{
    if (!result || !cameraName)
        return;
    const QString name = QString::fromStdString(*cameraName);
    // The asked name has to be part of the camera's name, not the reverse: "free" matches FreeCam,
    // "FreeCam1" does not. An empty name matches both cameras.
    const auto names = [&name](const char* camera) {
        return QString::fromLatin1(camera).contains(name, Qt::CaseInsensitive);
    };
    // Before the renderer runs it lists no cameras: a name that is not the free or the light
    // camera's is unknown all the same.
    const auto notListed = [&] {
        return names("FreeCam") || names("LightCam") ? ZARIM_CRITICAL_INTERNAL_ERR
                                                     : ZARIM_UNKNOWN_CAMERA;
    };
    if (!m_pGlowvexController)
    {
        *result = notListed();
        return;
    }
    // The lambda sets the answer on each of its paths, but if RunWhole returns false, ZARIM_FAILED
    // replaces whatever it had set.
    eDllReturn answer = ZARIM_FAILED;
    if (!RunWhole([&] {
            CGlowvexCameraCache cameras(*m_pGlowvexController);
            if (!cameras.RefreshCameraCache())
            {
                answer = notListed();
                return;
            }
            if (cameras.GetCameraCount() == 0)
            {
                answer = ZARIM_UNKNOWN_CAMERA;
                return;
            }
            // The exact lookup goes first and guessing is the fallback. Since -1 is ambiguous, a
            // request for the free camera may pass through the guess as well and still arrive as
            // -1, which is then switched to.
            int id = cameras.GetCameraId(name);
            if (id == -1)
                id = cameras.GuessCameraId(name);
            // -1 is the free camera's id as well as no camera's.
            if (id == -1 && !names("FreeCam"))
            {
                answer = ZARIM_UNKNOWN_CAMERA;
                return;
            }
            answer = m_pGlowvexController->SwitchToCamera(id) ? ZARIM_OK
                                                              : ZARIM_CRITICAL_INTERNAL_ERR;
        }))
        answer = ZARIM_FAILED;
    *result = answer;
}

void CMainUI::slotZARIM_MSG_SET_SCENE_FILE_ZUP(RETVAL_PTR result, bool zUp)
{
    if (!result)
        return;
    bool accepted = false;
    if (!RunWhole([&] {
            // Without a render settings view accepted stays false, which gives the same
            // ZARIM_CRITICAL_INTERNAL_ERR as a view that refuses the axis.
            accepted = m_pRenderSettingsView &&
                       m_pRenderSettingsView->SetUpVector(zUp ? eUpVector_Z : eUpVector_Y);
        }))
        *result = ZARIM_FAILED;
    else
        *result = accepted ? ZARIM_OK : ZARIM_CRITICAL_INTERNAL_ERR;
}
