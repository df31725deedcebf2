#pragma once

#include "kit/CZarimGui.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

// Base of every dialog: keeps the dialog's screen position under its window name, and lists
// all living dialogs so that they hide, restore and stay on top together with the main window.
// A shown modal dialog waits for the person: it is neither hidden nor re-flagged, either of
// which would end its run.
class CZarimDlg : public QDialog, public CZarimGui
{
    Q_OBJECT

public:
    struct CZARIMWindowState
    {
        CZarimDlg* m_pDlg;
        // Whether the dialog was visible when HideAll last ran.
        bool m_bVisible;
    };

    CZarimDlg(QWidget* parent, Qt::WindowFlags flags, std::string windowName,
              IZarimSettings& settings);
    ~CZarimDlg() override;

    void done(int result) override;

    static void HideAll();
    static void RestoreAll();
    static void SetAllTopmost(bool topmost);

    // Every living dialog, in order of construction.
    static std::vector<std::unique_ptr<CZARIMWindowState>> m_vecDlgStates;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void MoveToSavedPosition();
};
