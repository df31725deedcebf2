// The light properties panel: colour routing for the floating colour tools, and gradient sync.
#include "panels/CSuperLightProperties.h"

#include "colour/CColourGradientCtrl.h"
#include "interfaces/ICanvasHandler.h"
#include "interfaces/IUndoContainer.h"
#include "panels/CSLImageProps.h"
#include "panels/CSLSkyProps.h"
#include "panels/CSLSynthetricProps.h"
#include "panels/CSuperLightNodeGuiHandler.h"
#include "scene/lightnode/CLNSuperLight.h"

namespace
{
// A null control or a null widget owns nothing, so callers can pass a panel's getter result
// straight in.
bool Owns(const CColourGradientCtrl* control, const QObject* widget)
{
    return control != nullptr && widget != nullptr && control->OriginatedHere(widget);
}

// The panel of the list that owns the widget; null for none.
template <typename P, size_t N> P* OwnerPanel(P* const (&panels)[N], const QObject* widget)
{
    // The first match in slot order wins. Empty slots are skipped, and a null widget matches no
    // panel.
    for (P* panel : panels) {
        if (widget != nullptr && panel != nullptr && panel->OriginatedHere(widget))
            return panel;
    }
    return nullptr;
}

const float kSkyDisplayScale = 100.0f;
} // namespace

// Works in two stages: the Owner functions find the node record behind the widget, then the panel
// that holds the widget tells which gradient of that record is meant. A null result means the
// widget stands for no gradient; callers then use m_SpareGradient or do nothing.
CGradient* CSuperLightProperties::DesignatedGradient(const QObject* widget) const
{
    if (CSynthLightData* bulb = OwnerBulb(widget)) {
        // The panel is used without a null check, so OwnerBulb must return a record only when a
        // panel in m_apBulb owns the widget. The gradient and sky branches rest on the same rule.
        const CSLSynthetricProps* panel = OwnerPanel(m_apBulb, widget);
        // A bulb has just two choices: a widget outside the falloff control gets the colour
        // gradient, even if it lies elsewhere in the panel.
        return Owns(panel->GetFalloffGradientCtrl(), widget) ? &bulb->m_FalloffGradient
                                                             : &bulb->m_ColourGradient;
    }
    if (CImageLightData* image = OwnerImage(widget))
        return &image->m_GradientData.m_ColourGradient;
    if (CGradientLightData* gradient = OwnerGradient(widget)) {
        const CSLGradientProps* panel = OwnerPanel(m_apGradient, widget);
        // Two tests, because the widget may lie in the gradient control itself or be one that only
        // the panel can recognise.
        if (Owns(panel->GetLuminosityGradientCtrl(), widget) ||
            panel->IsLuminosityGradient(widget))
            return &gradient->m_LuminosityGradient;
        if (Owns(panel->GetAlphaGradientCtrl(), widget) || panel->IsAlphaGradient(widget))
            return &gradient->m_AlphaGradient;
        // Unlike the bulb branch there is no default here: a widget of this panel that matches
        // none of the three gradients gives null.
        return Owns(panel->GetColourGradientCtrl(), widget) ? &gradient->m_ColourGradient
                                                            : nullptr;
    }
    if (CSkyLightData* sky = OwnerSky(widget)) {
        const CSLSkyProps* panel = OwnerPanel(m_apSky, widget);
        if (panel->IsSunGradient(widget))
            return &sky->m_SolarDiskData.m_LuminosityGradient;
        if (panel->IsHorizonGradient(widget))
            return &sky->m_HorizonData.m_LuminosityGradient;
    }
    return nullptr;
}

// Finds the gradient that has a log transform flag, together with that flag. It differs from
// DesignatedGradient in that a bulb widget gives the falloff gradient whichever control it sits
// in, and image widgets give null. logFlag is written only when the result is not null, so callers
// test the returned pointer before they read through the flag.
CGradient* CSuperLightProperties::FalloffGradient(const QObject* widget, bool** logFlag) const
{
    if (CSynthLightData* bulb = OwnerBulb(widget)) {
        *logFlag = &bulb->m_bApplyLogTransform;
        return &bulb->m_FalloffGradient;
    }
    if (CGradientLightData* gradient = OwnerGradient(widget)) {
        const CSLGradientProps* panel = OwnerPanel(m_apGradient, widget);
        if (panel->IsLuminosityGradient(widget) ||
            Owns(panel->GetLuminosityGradientCtrl(), widget)) {
            *logFlag = &gradient->m_bApplyLuminosityLogTransform;
            return &gradient->m_LuminosityGradient;
        }
        if (panel->IsAlphaGradient(widget) || Owns(panel->GetAlphaGradientCtrl(), widget)) {
            *logFlag = &gradient->m_bApplyAlphaLogTransform;
            return &gradient->m_AlphaGradient;
        }
        // The colour gradient of this panel ends up here, since no log flag is paired with it.
        return nullptr;
    }
    if (CSkyLightData* sky = OwnerSky(widget)) {
        const CSLSkyProps* panel = OwnerPanel(m_apSky, widget);
        if (panel->IsSunGradient(widget)) {
            *logFlag = &sky->m_bSolarDiskLogFalloff;
            return &sky->m_SolarDiskData.m_LuminosityGradient;
        }
        if (panel->IsHorizonGradient(widget)) {
            *logFlag = &sky->m_bHorizonLogFalloff;
            return &sky->m_HorizonData.m_LuminosityGradient;
        }
    }
    return nullptr;
}

// Zero is returned both for a bulb in mode 0, the mode CurrentNodeSolidColourChange sets, and for
// a widget that belongs to no bulb, so the result alone does not tell the two apart.
int CSuperLightProperties::GetCurrentNodeColourMode(const QObject* instigator) const
{
    const CSynthLightData* bulb = OwnerBulb(instigator);
    return bulb != nullptr ? static_cast<int>(bulb->m_nColourMode) : 0;
}

unsigned long CSuperLightProperties::GetCurrentNodeSolidColour(const QObject* instigator) const
{
    if (const CSynthLightData* bulb = OwnerBulb(instigator))
        return bulb->m_nGelColour;
    if (const CImageLightData* image = OwnerImage(instigator))
        return image->m_nTintColour;
    // The top byte is forced to FF whatever the record holds: a stored 0x00102030 is reported as
    // 0xFF102030.
    if (const CSolidLightData* flat = OwnerFlat(instigator))
        return 0xFF000000ul | (flat->m_nColour & 0xFFFFFFul);
    return 0;
}

// Applies a picked colour as part of a live step. Calls with addToUndo false leave the step open,
// so two drag updates followed by a call with true give one InitialiseUndo and one FinaliseUndo.
// With no current node nothing happens.
void CSuperLightProperties::CurrentNodeSolidColourChange(const QObject* instigator,
                                                         unsigned long colour, bool addToUndo)
{
    const CLNSuperLight* node = GetCurrentSuperLightNode();
    if (node == nullptr)
        return;
    RunLiveEdit([&] {
        // Must come before the writes below, so that the undo state is initialised while the node
        // still has its old colour.
        OpenLiveStep(*node);
        if (CSynthLightData* bulb = OwnerBulb(instigator)) {
            // The mode changes along with the colour; a bulb that was in another mode moves to
            // mode 0. The image branch does the same with ICM_TINT.
            bulb->m_nColourMode = 0;
            bulb->m_nGelColour = colour;
        }
        if (CImageLightData* image = OwnerImage(instigator)) {
            image->m_nColourMode = CImageLightData::ICM_TINT;
            image->m_nTintColour = colour;
        }
        if (CSolidLightData* flat = OwnerFlat(instigator)) {
            // Keeps the stored top byte and takes only the low 24 bits of the new colour:
            // 0x80112233 changed to 0xFF445566 becomes 0x80445566.
            flat->m_nColour = (flat->m_nColour & 0xFF000000ul) | (colour & 0xFFFFFFul);
            RecomputeFlatColour(*flat);
        }
        if (addToUndo)
            CloseLiveStep();
        m_rHandler.AccessCanvasHandler().UpdateCanvas(true, true);
    });
}

// A reference has to be returned even when the widget designates no gradient, so m_SpareGradient
// stands in.
const CGradient& CSuperLightProperties::GetCurrentNodeGradient(const QObject* instigator) const
{
    const CGradient* gradient = DesignatedGradient(instigator);
    return gradient != nullptr ? *gradient : m_SpareGradient;
}

// When the widget designates no gradient, the caller gets the shared m_SpareGradient, and what it
// writes there does not reach the node.
CGradient& CSuperLightProperties::AccessCurrentNodeGradient(const QObject* instigator)
{
    CGradient* gradient = DesignatedGradient(instigator);
    return gradient != nullptr ? *gradient : m_SpareGradient;
}

// Takes only final changes: calls with addToUndo false are dropped before the node is touched. A
// final one becomes a complete undo step of its own, separate from the live step.
void CSuperLightProperties::CurrentNodeGradientColourChange(const QObject* instigator,
                                                            const CGradient& gradient,
                                                            bool addToUndo)
{
    if (!addToUndo || GetCurrentSuperLightNode() == nullptr)
        return;
    CGradient* target = DesignatedGradient(instigator);
    // The caller may pass the very gradient it got from AccessCurrentNodeGradient. In that case
    // there is nothing to copy, and no undo step is opened.
    if (target == nullptr || target == &gradient)
        return;
    IUndoContainer& undo = m_rHandler.AccessUndoContainer();
    undo.RunWholeEdit([&] {
        undo.InitialiseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
        *target = gradient;
        // Done inside the same undo step as the copy, so the gradient and the mode that selects it
        // are undone together.
        if (CImageLightData* image = OwnerImage(instigator))
            image->m_nColourMode = CImageLightData::ICM_GRADIENT;
        undo.FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
        m_rHandler.AccessCanvasHandler().UpdateCanvas(true, true);
    });
}

// Bulb, gradient and flat lights give their peak luminosity. A sky gives the fixed display scale
// when it has a model; a sky without one, an image or an unowned widget gives the neutral 1.
float CSuperLightProperties::GetDisplayValueScalar(const QObject* instigator) const
{
    if (const CSynthLightData* bulb = OwnerBulb(instigator))
        return bulb->m_fPeakLuminosity;
    if (const CGradientLightData* gradient = OwnerGradient(instigator))
        return gradient->m_fPeakLuminosity;
    if (const CSolidLightData* flat = OwnerFlat(instigator))
        return flat->m_fPeakLuminosity;
    if (const CSkyLightData* sky = OwnerSky(instigator))
        return sky->m_pSkyModel != nullptr ? kSkyDisplayScale : 1.0f;
    return 1.0f;
}

CGradient& CSuperLightProperties::AccessGradient(const QObject* instigator)
{
    // The flag is not needed here, but FalloffGradient writes through the pointer on a match, so
    // it needs a real variable.
    bool* log = nullptr;
    CGradient* gradient = FalloffGradient(instigator, &log);
    return gradient != nullptr ? *gradient : m_SpareGradient;
}

const CGradient& CSuperLightProperties::GetGradient(const QObject* instigator) const
{
    bool* log = nullptr;
    const CGradient* gradient = FalloffGradient(instigator, &log);
    return gradient != nullptr ? *gradient : m_SpareGradient;
}

// Live counterpart of SetGradientLogTransformed that also stores the gradient. Updates with final
// false share one open step, and the final one closes it. A widget without a falloff gradient
// changes no gradient, yet the step and the canvas update still run.
void CSuperLightProperties::GradientChanged(const QObject* instigator, const CGradient& gradient,
                                            bool logTransform, bool final)
{
    const CLNSuperLight* node = GetCurrentSuperLightNode();
    if (node == nullptr)
        return;
    RunLiveEdit([&] {
        OpenLiveStep(*node);
        bool* log = nullptr;
        CGradient* target = FalloffGradient(instigator, &log);
        if (target != nullptr) {
            // When the editor changed the node's gradient in place, only the copy is skipped; the
            // log flag below is still stored.
            if (target != &gradient)
                *target = gradient;
            *log = logTransform;
        }
        if (final)
            CloseLiveStep();
        m_rHandler.AccessCanvasHandler().UpdateCanvas(true, final);
    });
}

// Keeps at most one live step open, tied to one node by address. A step left open on another node
// is closed first, so edits of two nodes don't share a step. Repeated calls for the same node do
// nothing, which is what joins a drag into one step.
void CSuperLightProperties::OpenLiveStep(const CLNSuperLight& node)
{
    if (m_bLiveStepOpen && &node != m_pLiveStepNode)
        CloseLiveStep();
    if (m_bLiveStepOpen)
        return;
    m_rHandler.InitialiseUndo(UT_NODE_CHANGE);
    m_bLiveStepOpen = true;
    m_pLiveStepNode = &node;
}

// Runs an edit that may open or close the live step. If RunWholeEdit returns false, both fields go
// back to their values from before the edit: a step opened inside it no longer counts as open, so
// the next edit calls InitialiseUndo again.
void CSuperLightProperties::RunLiveEdit(const std::function<void()>& edit)
{
    const bool open = m_bLiveStepOpen;
    const CLNSuperLight* node = m_pLiveStepNode;
    if (m_rHandler.AccessUndoContainer().RunWholeEdit(edit))
        return;
    m_bLiveStepOpen = open;
    m_pLiveStepNode = node;
}

void CSuperLightProperties::CloseLiveStep()
{
    if (!m_bLiveStepOpen)
        return;
    // The fields are cleared before FinaliseUndo, so a call that comes back here from it finds no
    // open step and cannot finalise twice.
    m_bLiveStepOpen = false;
    m_pLiveStepNode = nullptr;
    m_rHandler.FinaliseUndo(UT_NODE_CHANGE);
}

bool CSuperLightProperties::GetIfGradientLogTransformed(const QObject* instigator) const
{
    bool* log = nullptr;
    // The null test has to come first: without a match log is still null and must not be read.
    return FalloffGradient(instigator, &log) != nullptr && *log;
}

void CSuperLightProperties::SetGradientLogTransformed(const QObject* instigator,
                                                      bool logTransform)
{
    if (GetCurrentSuperLightNode() == nullptr)
        return;
    IUndoContainer& undo = m_rHandler.AccessUndoContainer();
    undo.RunWholeEdit([&] {
        undo.InitialiseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
        bool* log = nullptr;
        if (FalloffGradient(instigator, &log) != nullptr)
            *log = logTransform;
        m_rHandler.AccessCanvasHandler().UpdateCanvas(true, true);
        undo.FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
    });
}

// --- Gradient sync ---

void CSuperLightProperties::SetLinearGradSyncUnavailable(CSLGradientProps& panel)
{
    for (CColourGradientCtrl* control : {panel.GetColourGradientCtrl(),
                                         panel.GetLuminosityGradientCtrl(),
                                         panel.GetAlphaGradientCtrl()}) {
        if (control != nullptr)
            control->EnableSync(false);
    }
}

void CSuperLightProperties::SetLinearGradSyncUnavailable(CSLSynthetricProps& panel)
{
    for (CColourGradientCtrl* control :
         {panel.GetColourGradientCtrl(), panel.GetFalloffGradientCtrl()}) {
        if (control != nullptr)
            control->EnableSync(false);
    }
}

// Syncing needs at least two available ramps. With colour and alpha available and luminosity not,
// the count is 2 and just those two are enabled. With only one available the result is false and
// no control is touched.
bool CSuperLightProperties::SetLinearGradSyncAvailable(CSLGradientProps& panel)
{
    int available = 0;
    const std::initializer_list<CColourGradientCtrl*> controls = {
        panel.GetColourGradientCtrl(), panel.GetLuminosityGradientCtrl(),
        panel.GetAlphaGradientCtrl()};
    for (CColourGradientCtrl* control : controls)
        available += control != nullptr && control->IsSyncAvailable() ? 1 : 0;
    if (available < 2)
        return false;
    for (CColourGradientCtrl* control : controls) {
        if (control != nullptr && control->IsSyncAvailable())
            control->EnableSync(true);
    }
    return true;
}

// Stricter than the gradient panel's version: one existing control that is not available blocks
// the sync. A null control is ignored, so a single available control is enough.
bool CSuperLightProperties::SetLinearGradSyncAvailable(CSLSynthetricProps& panel)
{
    const std::initializer_list<CColourGradientCtrl*> controls = {
        panel.GetColourGradientCtrl(), panel.GetFalloffGradientCtrl()};
    bool any = false;
    for (CColourGradientCtrl* control : controls) {
        if (control == nullptr)
            continue;
        // Leaves before the enabling loop starts, so the controls are not left half switched.
        if (!control->IsSyncAvailable())
            return false;
        any = true;
    }
    if (!any)
        return false;
    for (CColourGradientCtrl* control : controls) {
        if (control != nullptr)
            control->EnableSync(true);
    }
    return true;
}

// Passes the request to the panel that holds the control, gradient panels first and then bulbs.
// True means that sync was switched on; switching off, no current node and a control without an
// owner all give false.
bool CSuperLightProperties::SetSyncAvailable(CColourGradientCtrl& control, bool available)
{
    if (GetCurrentSuperLightNode() == nullptr)
        return false;
    for (CSLGradientProps* panel : m_apGradient) {
        if (panel == nullptr || !panel->OriginatedHere(control))
            continue;
        if (!available) {
            SetLinearGradSyncUnavailable(*panel);
            return false;
        }
        return SetLinearGradSyncAvailable(*panel);
    }
    for (CSLSynthetricProps* panel : m_apBulb) {
        if (panel == nullptr || !panel->OriginatedHere(&control))
            continue;
        if (!available) {
            SetLinearGradSyncUnavailable(*panel);
            return false;
        }
        return SetLinearGradSyncAvailable(*panel);
    }
    return false;
}

// Moves the control's selected peg in the node's gradient to the given value. The peg's colour is
// read from the control's own gradient and written back with it, because SetPeg takes both.
// Controls that are not available for sync are left out.
void CSuperLightProperties::PerformGradientSyncFromCtrlToShader(CColourGradientCtrl& control,
                                                                CGradient& gradient,
                                                                float value)
{
    if (!control.IsSyncAvailable())
        return;
    const int peg = control.GetCurrentSelection();
    gradient.SetPeg(peg, control.AccessCurrentNodeGradient().GetPeg(peg).m_nColour, value);
}

void CSuperLightProperties::PerformSync(CColourGradientCtrl& control, float position)
{
    CLNSuperLight* node = AccessCurrentSuperLightNode();
    if (node == nullptr)
        return;
    IUndoContainer& undo = m_rHandler.AccessUndoContainer();
    // The ramps are changed between one pair of undo calls, so a single undo takes back the whole
    // sync.
    undo.RunWholeEdit([&] {
        undo.InitialiseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
        SyncRamps(*node, control, position);
        undo.FinaliseNewStateToUndoCurrentNode(UT_NODE_CHANGE);
    });
}

// Finds the panel that holds the control and applies the position to all of that panel's ramps,
// the control's own included. Each ramp uses its own selected peg, so the peg indices may differ
// between ramps.
void CSuperLightProperties::SyncRamps(CLNSuperLight& node, CColourGradientCtrl& control,
                                      float position)
{
    for (int slot = 0; slot < sm_nContentSlots; ++slot) {
        CSLGradientProps* panel = m_apGradient[slot];
        if (panel == nullptr || !panel->OriginatedHere(control))
            continue;
        // Slot 0 is the master record and the channels follow it, so slot 3 uses
        // m_aGradientData[2].
        CGradientLightData& record =
            slot == 0 ? node.m_MasterGradientData : node.m_aGradientData[slot - 1];
        const std::pair<CColourGradientCtrl*, CGradient*> pairs[] = {
            {panel->GetColourGradientCtrl(), &record.m_ColourGradient},
            {panel->GetLuminosityGradientCtrl(), &record.m_LuminosityGradient},
            {panel->GetAlphaGradientCtrl(), &record.m_AlphaGradient}};
        for (const auto& pair : pairs) {
            if (pair.first != nullptr)
                PerformGradientSyncFromCtrlToShader(*pair.first, *pair.second, position);
        }
        // Ends only this loop; the bulb panels below are still checked.
        if (slot == 0)
            break;
    }
    for (int slot = 0; slot < sm_nContentSlots; ++slot) {
        CSLSynthetricProps* panel = m_apBulb[slot];
        if (panel == nullptr || !panel->OriginatedHere(&control))
            continue;
        // Same slot shift as above: slot 1 is the first channel's record, m_aSynthData[0].
        CSynthLightData& record =
            slot == 0 ? node.m_MasterSynthData : node.m_aSynthData[slot - 1];
        if (CColourGradientCtrl* colour = panel->GetColourGradientCtrl())
            PerformGradientSyncFromCtrlToShader(*colour, record.m_ColourGradient, position);
        if (CColourGradientCtrl* falloff = panel->GetFalloffGradientCtrl())
            PerformGradientSyncFromCtrlToShader(*falloff, record.m_FalloffGradient, position);
        if (slot == 0)
            break;
    }
}
