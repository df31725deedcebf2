#pragma once

#include "kit/CZarimDlg.h"

#include <QMessageBox>

#include <functional>
#include <string>

class QCheckBox;
class QGridLayout;
class IZarimSettings;

// The program's message box: errors, warnings and yes/no questions. Each Show function logs the
// message with its kind's prefix, then runs a modal, stay-on-top box.
//
// Error and warning boxes never nest: one raised while another box runs waits for it, and one
// raised while a CDeferScope lives (a host request being answered) waits until the scope ends,
// so that the request's reply never waits for a click. A queued box is not shown while a
// CHostRequestHold lives either: the held work's own loop never opens one. Questions always run
// at once.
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

    // While one lives, error and warning boxes are queued instead of run.
    class CDeferScope
    {
    public:
        CDeferScope();
        ~CDeferScope();
        CDeferScope(const CDeferScope&) = delete;
        CDeferScope& operator=(const CDeferScope&) = delete;
    };

    CErrorDialog(QWidget* parent, const std::string& message, eErrorType type,
                 IZarimSettings& settings, eErrorDialogFlags flags);

    bool Startup();
    // An error or warning box: it asks nothing and works on nothing, so it is no turn of the
    // person's (a question is).
    bool InformsOnly() const { return m_eType != ET_YES_NO && m_eType != ET_YES_NO_CANCEL; }

    // Without a parent the error only reaches the log; a hidden parent is shown while the box
    // runs. closed, when given, is called once the box has been closed (or dropped unshown).
    static void ShowError(QWidget* parent, const std::string& message, eErrorDialogFlags flags,
                          const std::function<void()>& closed = {});
    static void ShowWarning(QWidget* parent, const std::string& message, eErrorDialogFlags flags);
    // Boxes waiting to be shown.
    static size_t QueuedBoxCount();
    // Shows the first queued box from the event loop when nothing holds it back: another box,
    // a CDeferScope or a CHostRequestHold (whose work waits in a loop of its own).
    static void ScheduleQueued();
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
    // Shows the first queued box from the event loop's next turn.
    static void ScheduleNextBox();
    bool BuildButtons(QGridLayout* buttons);
    // Builds and runs a box; false when it could not be built (the answer is then Abort).
    static bool Run(QWidget* parent, const std::string& message, eErrorType type,
                    eErrorDialogFlags flags, QMessageBox::StandardButton& answer);
    // Runs an error or warning box now, or queues it when another box or a scope is open.
    static void RunOrQueue(QWidget* parent, const std::string& message, eErrorType type,
                           eErrorDialogFlags flags, const std::function<void()>& closed);
    static void RunMessage(QWidget* parent, const std::string& message, eErrorType type,
                         eErrorDialogFlags flags);

    QCheckBox* m_pDontShowAgain;
};
