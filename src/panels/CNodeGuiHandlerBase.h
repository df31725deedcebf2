#pragma once

#include "interfaces/IColourGradientChanged.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "interfaces/ICurrentNodeCustomFalloffChange.h"
#include "interfaces/IDisplayValueScaler.h"
#include "interfaces/IGradientSyncHandler.h"
#include "interfaces/IStateHandler.h"
#include "kit/ISliderSetHandler.h"
#include "kit/ePropChangeOriginator.h"

#include <QObject>
#include <QRect>

class CLightCore;
class CLightNodeBase;
class IColourCache;
class IColourGradientPicker;
class IColourPicker;
class ICanvasHandler;
class ICustomFalloffPicker;
class IDidoInfo;
class ILuminosityPicker;
class IMainInterface;
class INodeGeometryChange;
class IProjectNodeAccessor;
class IUndoContainer;
class IZarimSettings;
class QDockWidget;

// Stands between the controller and the property panel of the current light node: routes every
// change of the node by its originator, passes slider events on to the controller, brackets undo
// steps, and is the colour, falloff and gradient-sync source of the floating colour tools. For
// each tool it keeps the widget that opened it (its instigator), so the panel knows which of its
// colours is meant; a change of the current node hides the tools and forgets the instigators.
class CNodeGuiHandlerBase : public QObject,
                            public IStateHandler,
                            public ICurrentNodeColourChange,
                            public ISliderSetHandler,
                            public ICurrentNodeCustomFalloffChange,
                            public IDisplayValueScaler,
                            public IGradientSyncHandler,
                            public IColourGradientChanged
{
    Q_OBJECT

public:
    CNodeGuiHandlerBase(IMainInterface& mainInterface, ICanvasHandler& canvasHandler,
                        IColourPicker& colourPicker, IZarimSettings& settings,
                        IProjectNodeAccessor& nodeAccessor, IDidoInfo& didoInfo,
                        ISliderSetHandler& outerSliderHandler,
                        INodeGeometryChange& geometryChange, IColourCache& colourCache,
                        IUndoContainer& undoContainer, IColourGradientPicker& gradientPicker,
                        ICustomFalloffPicker& falloffPicker,
                        ILuminosityPicker& luminosityPicker, CLightCore& core);
    ~CNodeGuiHandlerBase() override;

    // Builds the "Light Properties" dock; false when any step fails.
    virtual bool Startup() = 0;
    virtual void ResetToProject() = 0;
    virtual QRect GetGUISize() const = 0;
    // Whether the colour picker may stay open for the current node.
    virtual bool ShouldColourPickerBeVisible() const = 0;
    // Every control shows the current node's values.
    virtual void UpdateProperties() = 0;
    // Routes a change of the current node by its originator.
    virtual void PropertyChanged(ePropChangeOriginator originator, bool forceThumbnailUpdate) = 0;
    virtual void BrightnessChanged();

    // IStateHandler: the canvas handler's undo bracket of the current node.
    void InitialiseUndo(eUndoType type) override;
    void FinaliseUndo(eUndoType type) override;

    // ISliderSetHandler: a change is routed here, then every event goes on to the controller.
    void SliderPropertyChanged(ePropChangeOriginator originator, bool flag) override;
    void SliderInitialiseUndo(eUndoType type) override;
    void StartRefresh() override;
    void StopRefresh() override;
    void UpdateSiblingControl(unsigned id, int value) override;
    void FocusLost() override;

    // Hides the colour gradient picker, the colour picker, the custom falloff editor and the
    // luminosity picker and forgets the four instigators.
    void MovingToDifferentNodeHandler();
    void ShowCustomFalloffDlg(QObject* opener);

    // The instigators, written by the controller's picker operations.
    void SetColourInstigator(const QObject* opener) { m_pColourInstigator = opener; }
    void SetValueInstigator(const QObject* opener) { m_pValueInstigator = opener; }
    void SetGradientInstigator(const QObject* opener) { m_pGradientInstigator = opener; }
    void SetFalloffInstigator(const QObject* opener) { m_pFalloffInstigator = opener; }
    const QObject* GetColourInstigator() const { return m_pColourInstigator; }
    const QObject* GetValueInstigator() const { return m_pValueInstigator; }
    const QObject* GetGradientInstigator() const { return m_pGradientInstigator; }
    const QObject* GetFalloffInstigator() const { return m_pFalloffInstigator; }

    // What the panels are handed.
    IMainInterface& AccessMainInterface() { return m_rMainInterface; }
    ICanvasHandler& AccessCanvasHandler() { return m_rCanvasHandler; }
    IColourPicker& AccessColourPicker() { return m_rColourPicker; }
    ILuminosityPicker& AccessLuminosityPicker() { return m_rLuminosityPicker; }
    IColourGradientPicker& AccessGradientPicker() { return m_rGradientPicker; }
    ICustomFalloffPicker& AccessFalloffPicker() { return m_rFalloffPicker; }
    IColourCache& AccessColourCache() { return m_rColourCache; }
    IUndoContainer& AccessUndoContainer() { return m_rUndoContainer; }
    IDidoInfo& AccessDidoInfo() { return m_rDidoInfo; }
    IProjectNodeAccessor& AccessNodeAccessor() { return m_rNodeAccessor; }
    IZarimSettings& AccessSettings() { return m_rSettings; }
    INodeGeometryChange& AccessGeometryChange() { return m_rGeometryChange; }
    CLightCore& AccessCore() { return m_rCore; }
    // The slider handler of the panels' rows: this handler.
    ISliderSetHandler& AccessSliderHandler() { return *this; }
    QDockWidget* GetDockWindow() const { return m_pDockWindow; }

public slots:
    // A panel edit: the panel shows the node again and the views follow it.
    void slotNodePropertyChanged(bool forceThumbnailUpdate);

protected:
    CLightNodeBase* CurrentNode() const;
    // The instigator of a solid-colour request: the colour picker's while it is shown, else the
    // luminosity picker's while that is shown; null otherwise.
    const QObject* SolidColourInstigator() const;
    // An instigator a request needs; a missing one is logged under the request's name.
    static bool Required(const QObject* instigator, const char* request);

    IMainInterface& m_rMainInterface;
    ICanvasHandler& m_rCanvasHandler;
    IColourPicker& m_rColourPicker;
    ILuminosityPicker& m_rLuminosityPicker;
    IColourGradientPicker& m_rGradientPicker;
    ICustomFalloffPicker& m_rFalloffPicker;
    IColourCache& m_rColourCache;
    IUndoContainer& m_rUndoContainer;
    IDidoInfo& m_rDidoInfo;
    IProjectNodeAccessor& m_rNodeAccessor;
    IZarimSettings& m_rSettings;
    ISliderSetHandler& m_rOuterSliderHandler;
    INodeGeometryChange& m_rGeometryChange;
    const QObject* m_pColourInstigator = nullptr;
    const QObject* m_pValueInstigator = nullptr;
    const QObject* m_pGradientInstigator = nullptr;
    const QObject* m_pFalloffInstigator = nullptr;
    CLightCore& m_rCore;
    QDockWidget* m_pDockWindow = nullptr;
};
