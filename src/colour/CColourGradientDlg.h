#pragma once

#include "interfaces/IGradientSyncHandler.h"
#include "kit/CZarimDlg.h"
#include "scene/shading/CGradient.h"

#include <string>

class CButtonsOK;
class CColourGradientCtrl;
class IColourCache;
class IColourPicker;
class ICurrentNodeColourChange;
class IDidoInfo;
class IProjectNodeAccessor;

// The floating "Color Gradient" window: a colour ramp editor on the gradient of a colour source.
// Every change of the editor goes straight to the source, live or final as the editor reports it;
// the pegs' colours are picked in the colour picker.
class CColourGradientDlg : public CZarimDlg, private IGradientSyncHandler
{
    Q_OBJECT

public:
    // The window name gets "_CGD"; the last argument is the first colour source. The colour
    // cache, image and node accessors are accepted for the picker's sake and not used here.
    CColourGradientDlg(std::string name, QWidget* parent, IZarimSettings& settings, IColourCache&,
                       IDidoInfo&, IProjectNodeAccessor&, IColourPicker& colourPicker,
                       ICurrentNodeColourChange& source);

    bool Startup();
    // Shows the window (at its stored position when it was hidden) for the instigator and opens
    // the colour picker on the editor.
    void ShowDlg(const QObject* instigator);
    void RefreshFromSource(ICurrentNodeColourChange& source);
    unsigned long GetLastUsedGradientPegColour() const;
    CColourGradientCtrl* GetEditor() const { return m_pEditor; }

public slots:
    void slotGradientUpdated(CColourGradientCtrl& editor, bool final);
    void slotOkPressed();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool SetSyncAvailable(CColourGradientCtrl& control, bool available) override;
    void PerformSync(CColourGradientCtrl& control, float position) override;

    ICurrentNodeColourChange* m_pSource;
    IColourPicker& m_rColourPicker;
    CColourGradientCtrl* m_pEditor;
    CButtonsOK* m_pOk;
    const QObject* m_pInstigator;
    CGradient m_Gradient;
};
