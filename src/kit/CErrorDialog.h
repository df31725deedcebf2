#pragma once

#include "kit/CZarimDlg.h"

#include <QMessageBox>

#include <string>

class QCheckBox;
class QGridLayout;
class IZarimSettings;

// The program's message box: errors, warnings and yes/no questions. Each Show function logs the
// message with its kind's prefix, then runs a modal, stay-on-top box.
//
// The message is rich text ("\n" breaks lines, links open in the browser): text from files,
// hosts or users goes in through ZarimEscaped (kit/ZarimText.h).
class CErrorDialog : public CZarimDlg
{
    Q_OBJECT

public:
    enum eErrorType
    {
        ET_ERROR = 0,
        ET_WARNING = 1,
        ET_WARNING_DONT_SHOW = 2,
        ET_YES_NO = 3,
        ET_YES_NO_CANCEL = 4
    };

    // Alignment of the message; with neither bit the label's own alignment applies.
    enum eErrorDialogFlags
    {
        EDF_NONE = 0,
        EDF_CENTRE = 1,
        EDF_LEFT = 2
    };

    CErrorDialog(QWidget* parent, const std::string& message, eErrorType type,
                 IZarimSettings& settings, eErrorDialogFlags flags);

    bool Startup();

    // Without a parent the error only reaches the log; a hidden parent is shown while the box runs.
    static void ShowError(QWidget* parent, const std::string& message, eErrorDialogFlags flags);
    static void ShowWarning(QWidget* parent, const std::string& message, eErrorDialogFlags flags);
    // True when the user ticked "Don't show this message again" and pressed OK.
    static bool ShowWarningWithDontShowMeAgainOption(QWidget* parent, const std::string& message,
                                                     eErrorDialogFlags flags);
    // Yes, No, or Abort when the box was closed without a button or could not be built.
    static QMessageBox::StandardButton ShowYesNo(QWidget* parent, const std::string& message,
                                                 eErrorDialogFlags flags);
    // Yes, No, Cancel, or Abort as above.
    static QMessageBox::StandardButton ShowYesNoCancel(QWidget* parent,
                                                       const std::string& message,
                                                       eErrorDialogFlags flags);

    std::string m_strMessage;
    eErrorType m_eType;
    QMessageBox::StandardButton m_eResult;
    bool m_bDontShowAgain;
    eErrorDialogFlags m_eFlags;

public slots:
    void slotOkButtonPressed();
    void slotYesButtonPressed();
    void slotNoButtonPressed();
    void slotCancelButtonPressed();
    void slotIgnoreButtonPressed();
    void slotReturnPressed();

private:
    bool BuildButtons(QGridLayout* buttons);
    // Builds and runs a box; false when it could not be built (the answer is then Abort).
    static bool Run(QWidget* parent, const std::string& message, eErrorType type,
                    eErrorDialogFlags flags, QMessageBox::StandardButton& answer);

    QCheckBox* m_pDontShowAgain;
};
