#pragma once

#include "kit/ePropChangeOriginator.h"
#include "scene/shading/CGradient.h"

#include <QWidget>

class CCollapsibleDivider;
class CColourGradientCtrl;
class CLNSuperLight;
class CLightCore;
class CSLMasterVisibilitySliders;
class CSuperLightNodeGuiHandler;
class CZarimGridLayout;
class IGlobalDataController;
class ILightNotifier;
class INodeGeometryChange;

// The property panel of the current light node, the content of the "Light Properties" dock. It
// shows a super light that is not locked and is hidden otherwise. Today it holds the "Master
// Settings" section with the master brightness and opacity rows; the colour routing operations
// answer for the widget that opened a colour tool, and with no widget of the panel owning it
// they answer the spare gradient, 0, false or 1.
class CSuperLightProperties : public QWidget
{
    Q_OBJECT

public:
    CSuperLightProperties(QWidget* parent, CSuperLightNodeGuiHandler& handler, CLightCore& core,
                          IGlobalDataController& globalDataController,
                          ILightNotifier& lightNotifier, INodeGeometryChange& geometryChange);

    // Builds the panel, hidden; false when a part cannot be built.
    bool Startup();
    bool CreateLayout();
    // Shows the sections the current node needs; false without a super light.
    bool RecalcualteLayout();
    // Every control shows the current node; a locked node or none hides the panel.
    void UpdateProperties();
    // Copies the values of the panel's rows into the current node.
    void PropertyChanged(ePropChangeOriginator originator);

    // The current node when it is a super light, else null.
    const CLNSuperLight* GetCurrentSuperLightNode() const;
    CLNSuperLight* AccessCurrentSuperLightNode();

    // Colour routing, for the widget that opened the tool.
    int GetCurrentNodeColourMode(const QObject* instigator) const;
    unsigned long GetCurrentNodeSolidColour(const QObject* instigator) const;
    void CurrentNodeSolidColourChange(const QObject* instigator, unsigned long colour,
                                      bool addToUndo);
    const CGradient& GetCurrentNodeGradient(const QObject* instigator) const;
    CGradient& AccessCurrentNodeGradient(const QObject* instigator);
    void CurrentNodeGradientColourChange(const QObject* instigator, const CGradient& gradient,
                                         bool addToUndo);
    float GetDisplayValueScalar(const QObject* instigator) const;
    // Falloff routing.
    CGradient& AccessGradient(const QObject* instigator);
    const CGradient& GetGradient(const QObject* instigator) const;
    void GradientChanged(const QObject* instigator, const CGradient& gradient, bool logTransform,
                         bool final);
    bool GetIfGradientLogTransformed(const QObject* instigator) const;
    void SetGradientLogTransformed(const QObject* instigator, bool logTransform);
    // Gradient sync.
    bool SetSyncAvailable(CColourGradientCtrl& control, bool available);
    void PerformSync(CColourGradientCtrl& control, float position);

    CSLMasterVisibilitySliders* GetMasterVisibilitySliders() const { return m_pMasterSliders; }

signals:
    void itemSuperLightPropertyChanged(bool forceThumbnailUpdate);

private:
    CLightCore& m_rCore;
    CSuperLightNodeGuiHandler& m_rHandler;
    IGlobalDataController& m_rGlobalDataController;
    ILightNotifier& m_rLightNotifier;
    INodeGeometryChange& m_rGeometryChange;
    CZarimGridLayout* m_pRootLayout = nullptr;
    CSLMasterVisibilitySliders* m_pMasterSliders = nullptr;
    CCollapsibleDivider* m_pMasterSection = nullptr;
    CGradient m_SpareGradient;
};
