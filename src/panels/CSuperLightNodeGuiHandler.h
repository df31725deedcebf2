#pragma once

#include "panels/CNodeGuiHandlerBase.h"
#include "scene/shading/CGradient.h"

#include <QPointer>

class CSuperLightProperties;
class IGlobalDataController;
class ILightNotifier;

// The node GUI handler of the super light, the one node type the program creates: it builds the
// "Light Properties" dock around the light properties panel and routes every colour-tool request
// to the panel together with its instigator.
class CSuperLightNodeGuiHandler : public CNodeGuiHandlerBase
{
public:
    CSuperLightNodeGuiHandler(IMainInterface& mainInterface, ICanvasHandler& canvasHandler,
                              IColourPicker& colourPicker, IZarimSettings& settings,
                              IProjectNodeAccessor& nodeAccessor, IDidoInfo& didoInfo,
                              ISliderSetHandler& outerSliderHandler, IColourCache& colourCache,
                              IUndoContainer& undoContainer,
                              IColourGradientPicker& gradientPicker,
                              ICustomFalloffPicker& falloffPicker,
                              ILuminosityPicker& luminosityPicker,
                              IGlobalDataController& globalDataController, CLightCore& core,
                              ILightNotifier& lightNotifier, INodeGeometryChange& geometryChange);

    bool Startup() override;
    void ResetToProject() override {}
    QRect GetGUISize() const override;
    bool ShouldColourPickerBeVisible() const override;
    void UpdateProperties() override;
    void PropertyChanged(ePropChangeOriginator originator, bool forceThumbnailUpdate) override;

    // IColourGradientChanged
    void ColourGradientChanged(const CGradient& gradient, bool final) override;

    // ICurrentNodeColourChange, for the panel widget that opened the tool in use.
    int GetCurrentNodeColourMode() override;
    unsigned long GetCurrentNodeSolidColour() override;
    const CGradient& GetCurrentNodeGradient() override;
    unsigned long GetLastUsedGradientPegColour() override;
    CGradient& AccessCurrentNodeGradient() override;
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override;
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) override;

    // ICurrentNodeCustomFalloffChange
    CGradient& AccessCurrentNodeFalloffGradient() override;
    const CGradient& GetCurrentNodeFalloffGradient() override;
    void CurrentNodeFalloffChanged(const CGradient& gradient, bool logTransform,
                                   bool addToUndo) override;
    bool LogTransform() override;
    void LogTransformChanged(bool logTransform) override;

    // IDisplayValueScaler
    float GetDisplayValueScalar() override;

    // IGradientSyncHandler
    bool SetSyncAvailable(CColourGradientCtrl& control, bool available) override;
    void PerformSync(CColourGradientCtrl& control, float position) override;

    // Null before Startup and once the dock is gone.
    CSuperLightProperties* GetPanel() const;

private:
    QPointer<CSuperLightProperties> m_pPanel;
    // Answered to a refused gradient request.
    CGradient m_SpareGradient;
    IGlobalDataController& m_rGlobalDataController;
    ILightNotifier& m_rLightNotifier;
};
