#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>

// Answers what comes up while the session runs, as an artist would: a message box with OK (No to
// a question), a pop-up menu with one of its entries, a file dialog is cancelled, and the dialog
// that an action opened on purpose is handed to that action's answer. Every message is counted
// by its first line. Each of them, and each progress dialog once, is first shown to the visitor
// while it is open.
class CSoakDialogs
{
public:
    CSoakDialogs();

    // The next modal dialog (not a message box) goes to answer; it must close it.
    void Expect(std::function<void(QWidget&)> answer) { m_fnAnswer = std::move(answer); }
    // Called with a dialog, box, pop-up menu or progress dialog before it is answered, while it
    // is open; it may run events. Meanwhile only other message boxes are answered.
    void SetVisitor(std::function<void(QWidget&)> visitor) { m_fnVisitor = std::move(visitor); }
    // Whether the expected dialog came up since the last Expect.
    bool Answered() const { return !m_fnAnswer; }

    const std::map<std::string, int>& Messages() const { return m_messages; }
    int Boxes() const { return m_nBoxes; }

private:
    void Poll();
    // Answers target from an event of its own once this poll has returned: an answer that opens
    // another modal box (while the poll's timer would still be busy) has it answered by the next
    // poll.
    void Later(QWidget* target, std::function<void(QWidget&)> answer);
    // Shows target to the visitor; false when target closed meanwhile.
    bool Visit(QWidget& target);

    QTimer m_timer;
    std::function<void(QWidget&)> m_fnAnswer;
    std::function<void(QWidget&)> m_fnVisitor;
    // The widget the visitor has now, and the last progress dialog it had.
    QPointer<QWidget> m_pVisited;
    QPointer<QWidget> m_pVisitedProgress;
    bool m_bVisiting = false;
    std::map<std::string, int> m_messages;
    int m_nBoxes = 0;
    int m_nMenus = 0;
    bool m_bAnswerPending = false;
};
