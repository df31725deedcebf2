#pragma once

#include "colour/CColourMatcherBaseDlg.h"

class CButtonsClose;
class CKelvinCtrl;
class CKelvinListBox;
class IColourMatcherController;

// "Kelvin Temperature Colors": black-body colours on a ribbon and the CIE standard illuminants in
// a list. A release on the ribbon or a click on a row sends that temperature's colour.
class CColourMatcherKelvinDlg : public CColourMatcherBaseDlg
{
    Q_OBJECT

public:
    CColourMatcherKelvinDlg(std::string windowName, QWidget* parent, IZarimSettings& settings,
                            IColourMatcherController& controller);

    bool Startup();
    void Refresh() override;

    CKelvinCtrl* GetRibbon() const { return m_pRibbon; }
    CKelvinListBox* GetListBox() const { return m_pListBox; }
    CButtonsClose* GetCloseButton() const { return m_pClose; }

public slots:
    void slotDialogClosed() override;
    void slotListBoxEventRaised(int nItemEvent, int nParameters);

private:
    CKelvinCtrl* m_pRibbon;
    IColourMatcherController& m_rController;
    CKelvinListBox* m_pListBox;
    CButtonsClose* m_pClose;
};
