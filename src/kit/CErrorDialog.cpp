/*
 * Builds the modal message boxes and decides when each may run. Questions, and warnings that can
 * be switched off, go straight to Run because their callers need the answer; plain errors and
 * warnings go through RunOrQueue, which shows them at once or stores them in a queue. The queue,
 * two counters and a scheduled flag are shared by all boxes. The end of a box or of a defer scope
 * calls ScheduleQueued, which posts a zero-length timer that shows one waiting box and then
 * schedules the next.
 */
#include "kit/CErrorDialog.h"

#include "kit/CButtonsCancel.h"
#include "kit/CButtonsNo.h"
#include "kit/CButtonsOK.h"
#include "kit/CButtonsYes.h"
#include "kit/CDummySettings.h"
#include "kit/CHostRequestHold.h"
#include "kit/CZarimGridLayout.h"
#include "kit/CZarimGridLayoutPadding.h"
#include "kit/CZarimGridLayoutSpacer.h"
#include "kit/KitResources.h"
#include "kit/ZarimText.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QtDebug>

#include <deque>
#include <new>

namespace {

const char* const g_szErrorIcon = ":/res/IconError.bmp";
const char* const g_szWarningIcon = ":/res/IconWarning.bmp";
const char* const g_szDontShowAgain = "Don't show this message again";
const unsigned g_nPadding = 10;
// Boxes beyond this many waiting are only logged.
const size_t g_nLongestQueue = 8;

struct CQueuedBox
{
    // Becomes null when the parent is destroyed while the box waits. The flag below tells that
    // case from a box that never had a parent.
    QPointer<QWidget> m_pParent;
    bool m_bParentGiven;
    std::string m_strMessage;
    CErrorDialog::eErrorType m_eType;
    CErrorDialog::eErrorDialogFlags m_eFlags;
    std::function<void()> m_fnClosed;
};

// GUI thread only.
std::deque<CQueuedBox> g_queuedBoxes;
// Counts rather than flags, since scopes may overlap and a question can run while another box is
// open; queued boxes wait until both are back at zero.
unsigned g_nDeferScopes = 0;
unsigned g_nRunningBoxes = 0;
// True from the posting of the timer until it fires, so that at most one is pending.
bool g_bQueueScheduled = false;

void Log(const char* prefix, const std::string& text)
{
    qDebug("%s", (prefix + text).c_str());
}

QWidget* Padding()
{
    return new CZarimGridLayoutPadding(nullptr, g_nPadding, g_nPadding);
}

QWidget* Spacer(bool expandVertically)
{
    return new CZarimGridLayoutSpacer(nullptr, 0, expandVertically);
}

} // namespace

CErrorDialog::CErrorDialog(QWidget* parent, const std::string& message, eErrorType type,
                           IZarimSettings& settings, eErrorDialogFlags flags)
    : CZarimDlg(parent,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                    Qt::WindowStaysOnTopHint,
                "Err", settings)
    , m_strMessage(message)
    , m_eType(type)
    , m_eResult(QMessageBox::Abort)
    , m_bDontShowAgain(false)
    , m_eFlags(flags)
    , m_pDontShowAgain(nullptr)
{
    setWindowTitle("Lumerin");
}

bool CErrorDialog::Startup()
{
    // A type outside the enum builds nothing, and Run then reports failure with the answer still
    // at Abort.
    if (m_eType < ET_ERROR || m_eType > ET_YES_NO_CANCEL)
        return false;
    RegisterKitResources();
    auto* main = new CZarimGridLayout(this);
    auto* content = new CZarimGridLayout(nullptr);
    auto* buttons = new CZarimGridLayout(nullptr);

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(m_eType == ET_ERROR ? g_szErrorIcon : g_szWarningIcon));

    QString text = ZarimText(m_strMessage.c_str());
    // Rich text treats a newline as ordinary white space, so line breaks have to become tags.
    text.replace("\n", "<br/>");
    auto* message = new QLabel(this);
    message->setTextFormat(Qt::RichText);
    message->setText(text);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                     Qt::LinksAccessibleByKeyboard);
    message->setOpenExternalLinks(true);
    // Only the horizontal part of the alignment is replaced. If both flag bits are set, centring
    // wins.
    const Qt::Alignment vertical = message->alignment() & Qt::AlignVertical_Mask;
    if (m_eFlags & EDF_CENTRE)
        message->setAlignment(vertical | Qt::AlignHCenter);
    else if (m_eFlags & EDF_LEFT)
        message->setAlignment(vertical | Qt::AlignLeft);

    content->addWidget(icon, 0, 0, Qt::AlignCenter);
    content->addWidget(Padding(), 0, 1);
    content->addWidget(message, 0, 2, Qt::AlignCenter);
    content->addWidget(Spacer(false), 0, 3);

    if (!BuildButtons(buttons))
        return false;

    // The outer grid has three columns, with padding at the sides. Row 1 holds the icon and
    // message, row 4 the buttons, and the expanding spacer in row 2 takes up extra height, keeping
    // the buttons at the bottom.
    main->addWidget(Padding(), 0, 0, 1, 3);
    main->addWidget(Padding(), 1, 0);
    main->addLayout(content, 1, 1);
    main->addWidget(Padding(), 1, 2);
    main->addWidget(Spacer(true), 2, 0, 1, 3);
    main->addWidget(Padding(), 3, 0, 1, 3);
    main->addWidget(Padding(), 4, 0);
    main->addLayout(buttons, 4, 1);
    main->addWidget(Padding(), 4, 2);
    main->addWidget(Padding(), 5, 0, 1, 3);

    auto* returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    returnKey->setContext(Qt::WindowShortcut);
    return static_cast<bool>(
        connect(returnKey, &QShortcut::activated, this, &CErrorDialog::slotReturnPressed));
}

// Fills the button row for the box's type and returns false if a signal could not be connected.
// The widgets start without a parent and get the dialog as theirs when Startup adds this layout to
// the main one.
bool CErrorDialog::BuildButtons(QGridLayout* buttons)
{
    bool connected = true;
    // Places Yes in column 0 and padding in column 1, but returns No unplaced, because its column
    // depends on the type: 3 in a yes/no box, behind the spacer, and 2 when Cancel follows.
    auto addYesNo = [&] {
        auto* yes = new CButtonsYes(nullptr);
        auto* no = new CButtonsNo(nullptr);
        connected = connected && connect(yes, &CButtonsYes::itemYesButtonPressed, this,
                                         &CErrorDialog::slotYesButtonPressed);
        connected = connected && connect(no, &CButtonsNo::itemNoButtonPressed, this,
                                         &CErrorDialog::slotNoButtonPressed);
        buttons->addWidget(yes, 0, 0);
        buttons->addWidget(Padding(), 0, 1);
        return no;
    };
    auto addOk = [&](int column) {
        auto* ok = new CButtonsOK(nullptr);
        connected = connected && connect(ok, &CButtonsOK::itemOkButtonPressed, this,
                                         &CErrorDialog::slotOkButtonPressed);
        buttons->addWidget(ok, 0, column);
    };
    switch (m_eType) {
    case ET_ERROR:
    case ET_WARNING:
        addOk(0);
        break;
    case ET_WARNING_DONT_SHOW:
        m_pDontShowAgain = new QCheckBox(g_szDontShowAgain);
        connected = connect(m_pDontShowAgain, &QCheckBox::clicked, this,
                            &CErrorDialog::slotIgnoreButtonPressed);
        buttons->addWidget(m_pDontShowAgain, 0, 0);
        buttons->addWidget(Padding(), 0, 1);
        buttons->addWidget(Spacer(false), 0, 2);
        addOk(3);
        break;
    case ET_YES_NO:
        buttons->addWidget(addYesNo(), 0, 3);
        buttons->addWidget(Spacer(false), 0, 2);
        break;
    case ET_YES_NO_CANCEL: {
        buttons->addWidget(addYesNo(), 0, 2);
        buttons->addWidget(Padding(), 0, 3);
        buttons->addWidget(Spacer(false), 0, 4);
        auto* cancel = new CButtonsCancel(nullptr);
        connected = connected && connect(cancel, &CButtonsCancel::itemCancelButtonPressed, this,
                                         &CErrorDialog::slotCancelButtonPressed);
        buttons->addWidget(cancel, 0, 5);
        break;
    }
    }
    return connected;
}

void CErrorDialog::slotOkButtonPressed()
{
    m_eResult = m_eType == ET_WARNING_DONT_SHOW && m_bDontShowAgain ? QMessageBox::Ignore
                                                                     : QMessageBox::Ok;
    // Ends exec(). The code 1 is the same for every button; callers read the answer from
    // m_eResult.
    done(1);
}

void CErrorDialog::slotYesButtonPressed()
{
    m_eResult = QMessageBox::Yes;
    done(1);
}

void CErrorDialog::slotNoButtonPressed()
{
    m_eResult = QMessageBox::No;
    done(1);
}

void CErrorDialog::slotCancelButtonPressed()
{
    m_eResult = QMessageBox::Cancel;
    done(1);
}

void CErrorDialog::slotIgnoreButtonPressed()
{
    // The click signal comes for ticking and unticking alike, so the state is read afresh. It
    // affects the result only if OK or Return follows.
    m_bDontShowAgain = m_pDontShowAgain && m_pDontShowAgain->isChecked();
}

void CErrorDialog::slotReturnPressed()
{
    // Return answers with the first button: OK, or Yes in the question boxes.
    if (m_eType == ET_YES_NO || m_eType == ET_YES_NO_CANCEL)
        slotYesButtonPressed();
    else
        slotOkButtonPressed();
}

CErrorDialog::CDeferScope::CDeferScope()
{
    ++g_nDeferScopes;
}

CErrorDialog::CDeferScope::~CDeferScope()
{
    --g_nDeferScopes;
    // Does nothing while another scope is still alive; the last one to end gets the queue moving.
    ScheduleQueued();
}

bool CErrorDialog::Run(QWidget* parent, const std::string& message, eErrorType type,
                       eErrorDialogFlags flags, QMessageBox::StandardButton& answer)
{
    CErrorDialog box(parent, message, type, scDummySettings, flags);
    // The result starts as Abort, so a box that fails to build gives a defined answer, as does one
    // closed without a button.
    answer = box.m_eResult;
    if (!box.Startup())
        return false;
    // The count covers the box's own event loop, in which other code may raise messages; those see
    // a running box and are queued. It has to drop before ScheduleQueued, which would otherwise
    // return at once.
    ++g_nRunningBoxes;
    box.exec();
    --g_nRunningBoxes;
    answer = box.m_eResult;
    ScheduleQueued();
    return true;
}

void CErrorDialog::RunMessage(QWidget* parent, const std::string& message, eErrorType type,
                            eErrorDialogFlags flags)
{
    QMessageBox::StandardButton answer;
    // An error needs a non-null parent here, which ShowError ensures and the queue checks again. A
    // hidden parent is shown for the duration of the box and hidden again afterwards.
    if (type != ET_ERROR || parent->isVisible()) {
        Run(parent, message, type, flags, answer);
        return;
    }
    parent->show();
    parent->raise();
    Run(parent, message, type, flags, answer);
    parent->hide();
}

void CErrorDialog::RunOrQueue(QWidget* parent, const std::string& message, eErrorType type,
                              eErrorDialogFlags flags, const std::function<void()>& closed)
{
    // A non-empty queue also blocks the direct path, so a new message cannot overtake those
    // already waiting. On this path closed runs before the function returns.
    if (g_nDeferScopes == 0 && g_nRunningBoxes == 0 && g_queuedBoxes.empty()) {
        RunMessage(parent, message, type, flags);
        if (closed)
            closed();
        return;
    }
    // With eight boxes waiting, a ninth is dropped, yet its closed callback still runs so that the
    // caller is not left waiting.
    if (g_queuedBoxes.size() >= g_nLongestQueue) {
        qDebug("Not shown: too many messages waiting");
        if (closed)
            closed();
        return;
    }
    g_queuedBoxes.push_back({parent, parent != nullptr, message, type, flags, closed});
    // Has no effect while a scope or a box is active; their end calls it again.
    ScheduleQueued();
}

void CErrorDialog::ScheduleQueued()
{
    if (g_bQueueScheduled || g_queuedBoxes.empty() || g_nDeferScopes != 0 ||
        g_nRunningBoxes != 0 || CHostRequestHold::IsHeld())
        return;
    // From the event loop, never from inside a box's own: a box closed by the application's
    // quit does not open the next.
    // Called from destructors too: without memory for the timer the boxes wait for the next call.
    g_bQueueScheduled = true;
    try {
        ScheduleNextBox();
    } catch (const std::bad_alloc&) {
        // Without this reset every later call would take a timer to be pending, and the queue
        // would never be shown.
        g_bQueueScheduled = false;
    }
}

void CErrorDialog::ScheduleNextBox()
{
    QTimer::singleShot(0, [] {
        // Cleared first so that later calls can post a new timer. The conditions are then tested
        // again because a scope, box or hold may have begun since the timer was posted; the entry
        // stays queued for the next call.
        g_bQueueScheduled = false;
        if (g_queuedBoxes.empty() || g_nDeferScopes != 0 || g_nRunningBoxes != 0 ||
            CHostRequestHold::IsHeld())
            return;
        // Copied and removed before the box runs, since its event loop can add entries to the same
        // queue.
        const CQueuedBox next = g_queuedBoxes.front();
        g_queuedBoxes.pop_front();
        // If the given parent has been destroyed, the box is skipped, but its callback below still
        // runs.
        if (next.m_pParent || !next.m_bParentGiven)
            RunMessage(next.m_pParent, next.m_strMessage, next.m_eType, next.m_eFlags);
        if (next.m_fnClosed)
            next.m_fnClosed();
        // Run schedules the next box only after one has been shown; this call also covers an entry
        // that was skipped or could not be built.
        ScheduleQueued();
    });
}

size_t CErrorDialog::QueuedBoxCount()
{
    return g_queuedBoxes.size();
}

void CErrorDialog::ShowError(QWidget* parent, const std::string& message,
                             eErrorDialogFlags flags, const std::function<void()>& closed)
{
    Log("ErrorDlg: ", message);
    if (!parent) {
        if (closed)
            closed();
        return;
    }
    RunOrQueue(parent, message, ET_ERROR, flags, closed);
}

void CErrorDialog::ShowWarning(QWidget* parent, const std::string& message,
                               eErrorDialogFlags flags)
{
    Log("WarningDlg: ", message);
    RunOrQueue(parent, message, ET_WARNING, flags, {});
}

// Runs at once, even during a defer scope, because the caller needs the result. A box that could
// not be built counts as not ticked, so the warning will be shown again.
bool CErrorDialog::ShowWarningWithDontShowMeAgainOption(QWidget* parent,
                                                        const std::string& message,
                                                        eErrorDialogFlags flags)
{
    Log("WarningDlg: ", message);
    QMessageBox::StandardButton answer;
    return Run(parent, message, ET_WARNING_DONT_SHOW, flags, answer) &&
           answer == QMessageBox::Ignore;
}

QMessageBox::StandardButton CErrorDialog::ShowYesNo(QWidget* parent, const std::string& message,
                                                    eErrorDialogFlags flags)
{
    Log("YesNoDlg: ", message);
    QMessageBox::StandardButton answer;
    // The answer is logged only if the box ran; otherwise Abort is returned without a log line for
    // it.
    if (Run(parent, message, ET_YES_NO, flags, answer))
        Log("YesNoDlg Answer: ", answer == QMessageBox::Yes ? "Yes" : "No");
    return answer;
}

QMessageBox::StandardButton CErrorDialog::ShowYesNoCancel(QWidget* parent,
                                                          const std::string& message,
                                                          eErrorDialogFlags flags)
{
    Log("YesNoCancelDlg: ", message);
    QMessageBox::StandardButton answer;
    if (Run(parent, message, ET_YES_NO_CANCEL, flags, answer)) {
        const char* text = answer == QMessageBox::Yes  ? "Yes"
                           : answer == QMessageBox::No ? "No"
                                                       : "Cancel";
        Log("YesNoCancelDlg Answer: ", text);
    }
    return answer;
}
