// Every command of the main window's menus and toolbars, every one of its menus, every button and
// drop-down of its panels and the right-click menus of its lists, text fields and window, found by
// walking them and set off as a click does, and inside each dialog so opened every button that is
// not one of its closing buttons: while the dialog, box or menu it opens waits for the person, a
// host's hide, taken by the request decoder, is refused at once, its show answered, and its new
// project refused at once, leaving the project as it was. What opens nothing passes; what ends the
// program is followed by the next one.
#include "CleanSettings.h"
#include "UrlLog.h"
#include "app/CMainUI.h"
#include "kit/CDynamicListBox.h"
#include "kit/CZarimComboBox.h"
#include "kit/CPersonsWait.h"
#include "core/ZarimDllTypes.h"
#include "hostlink/CZarimApiInterface.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string U32(uint32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// A request frame of version 15.
std::string Frame(uint32_t id, const std::string& payload)
{
    return std::string("ZARIM_BIN", 9) + U32(15) + U32(id) +
           U32(static_cast<uint32_t>(payload.size())) + payload;
}

// The reply's code and the text after it.
struct Reply
{
    uint32_t code = ZARIM_CRITICAL_INTERNAL_ERR;
    std::string text;
};

// A host asks for something changing: the answer must come at once while a person waits.
constexpr qint64 kPromptMs = 5000;

class DialogTurnsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        // File dialogs open in the current folder, and the walk clicks their new-folder button:
        // what they make stays inside the test's own folder.
        m_strStartFolder = QDir::currentPath();
        m_startEntries = QDir(m_strStartFolder).entryList({"New Folder*"}, QDir::AllEntries);
        ASSERT_TRUE(QDir::setCurrent(m_data.path()));
        UseCleanSettings(m_data.path());
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(scheme, &m_urls, "Open");
        // A closed dialog may be the last window shown: the application goes on.
        QApplication::setQuitOnLastWindowClosed(false);
        m_controller = std::make_unique<CMainUI>();
        // Started as a host starts it: its requests are taken.
        ASSERT_TRUE(m_controller->Startup(eSUM_Live));
        m_window = qobject_cast<QMainWindow*>(m_controller->GetMainWindow());
        ASSERT_NE(m_window, nullptr);
        ASSERT_NE(m_controller->GetApiInterface(), nullptr);
        // No host reads the notifications: none is sent (each would fail with a box).
        m_controller->GetApiInterface()->GetOutboundThread().SetExit();
        const std::string host = "TestHost!1.0";
        ASSERT_EQ(Decode(Frame(ZARIM_MSG_INIT_EX2,
                               U32(15) + U32(static_cast<uint32_t>(host.size())) + U32(15) +
                                   host + std::string(1, '\0')))
                      .code,
                  uint32_t(ZARIM_OK));
        // The host's first Show starts the window.
        ASSERT_EQ(Decode(Frame(ZARIM_MSG_SHOW, "")).code, uint32_t(ZARIM_OK));
        ASSERT_TRUE(m_window->isVisible());
    }

    void TearDown() override
    {
        m_controller.reset();
        QDir::setCurrent(m_strStartFolder);
        // Nothing was made beside the test's folder.
        for (const QString& entry :
             QDir(m_strStartFolder).entryList({"New Folder*"}, QDir::AllEntries))
            EXPECT_TRUE(m_startEntries.contains(entry)) << qPrintable(entry);
        QApplication::setQuitOnLastWindowClosed(true);
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(scheme);
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    Reply Decode(const std::string& frame)
    {
        const std::vector<char> bytes =
            m_controller->GetApiInterface()->DecodeFrame(frame.data(), frame.size());
        Reply reply;
        if (bytes.size() >= 8)
        {
            std::memcpy(&reply.code, bytes.data() + 4, 4);
            reply.text.assign(bytes.begin() + 8, bytes.end());
        }
        return reply;
    }

    // The project as the host's save sees it.
    std::string Saved()
    {
        const Reply reply = Decode(Frame(ZARIM_MSG_SAVE_PROJECT, ""));
        EXPECT_EQ(reply.code, uint32_t(ZARIM_OK));
        return reply.text;
    }

    Reply NewProject()
    {
        const std::string none(1, '\0');
        return Decode(Frame(ZARIM_MSG_NEW_PROJECT, U32(eNewProjectDefaultGradient) + U32(1) + none));
    }

    // Each command of the menus and toolbars once, with the menu it sits in (null on a toolbar);
    // a submenu is a command that opens it.
    void Collect(QAction* action, QMenu* menu)
    {
        if (action->isSeparator())
            return;
        for (const Command& known : m_commands)
            if (known.action == action)
                return;
        m_commands.push_back({action, menu, nullptr, nullptr, false});
        if (QMenu* sub = action->menu())
            for (QAction* item : sub->actions())
                Collect(item, sub);
    }

    // What the open widget is, for the test's messages.
    static QString Describe(QWidget* widget)
    {
        QString text;
        for (const QLabel* label : widget->findChildren<QLabel*>())
            if (text.isEmpty())
                text = label->text().left(60).simplified();
        return QString::fromLatin1(widget->metaObject()->className()) + " \"" +
               widget->windowTitle() + "\" " + text;
    }

    // Runs from the event loop while a command runs: the widget waiting for the person, once,
    // gets the host's new project, then is closed as cancelled.
    void Watch()
    {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        // A widget closed and shown again is tried again.
        m_tried.erase(std::remove_if(m_tried.begin(), m_tried.end(),
                                     [](const QPointer<QWidget>& tried)
                                     { return !tried || !tried->isVisible(); }),
                      m_tried.end());
        if (!open || !open->isVisible())
            return;
        if (open == m_pWalked)
            return;
        if (std::find(m_tried.begin(), m_tried.end(), open) != m_tried.end())
        {
            // Closed once and still there: hidden.
            open->hide();
            return;
        }
        m_tried.emplace_back(open);
        const QString name = m_current + " -> " + Describe(open);
        m_opened << name;
        if (CPersonsWait::InformsOnly(open))
        {
            // Asks nothing and works on nothing: the host keeps its turn.
            open->close();
            return;
        }
        const std::string before = Saved();
        QElapsedTimer clock;
        clock.start();
        // The host hides and shows the window first: the hide is refused, and what is open
        // stays open, waiting.
        const QPointer<QWidget> waiting = open;
        EXPECT_EQ(Decode(Frame(ZARIM_MSG_HIDE, "")).code, uint32_t(ZARIM_CANNOT_DO_FUNCTION_NOW))
            << qPrintable(name);
        EXPECT_EQ(Decode(Frame(ZARIM_MSG_SHOW, "")).code, uint32_t(ZARIM_OK)) << qPrintable(name);
        ASSERT_TRUE(waiting && waiting->isVisible()) << qPrintable(name) << ": closed";
        EXPECT_TRUE(m_window->isVisible()) << qPrintable(name);
        const Reply refused = NewProject();
        const qint64 elapsed = clock.elapsed();
        EXPECT_EQ(refused.code, uint32_t(ZARIM_CANNOT_DO_FUNCTION_NOW)) << qPrintable(name);
        EXPECT_LT(elapsed, kPromptMs) << qPrintable(name);
        EXPECT_FALSE(before.empty()) << qPrintable(name);
        EXPECT_TRUE(Saved() == before) << qPrintable(name) << ": the project changed";
        auto* dialog = qobject_cast<QDialog*>(open);
        if (dialog && !m_pWalked && !InnerButtons(dialog).empty())
        {
            // From the dialog's own loop, not from inside this timer's call, which a dialog
            // opened from it would wait on.
            m_pWalked = dialog;
            QTimer::singleShot(0, dialog, [this, dialog, name] { WalkInside(dialog, name); });
        }
        else if (dialog)
            dialog->reject();
        else
            open->close();
    }

    // The buttons of a dialog that may open another: not its closing buttons, its default one or
    // what only switches a setting.
    static std::vector<QPointer<QAbstractButton>> InnerButtons(QDialog* dialog)
    {
        std::vector<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        {
            auto* push = qobject_cast<QPushButton*>(button);
            if (!button->isVisible() || !button->isEnabled() ||
                qobject_cast<QDialogButtonBox*>(button->parentWidget()) ||
                qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) ||
                (push && push->isDefault()))
                continue;
            buttons.emplace_back(button);
        }
        return buttons;
    }

    // Clicks the dialog's inner buttons one after the other while it stays open (what each
    // opens is tried by Watch), then closes it as cancelled.
    void WalkInside(QDialog* dialog, const QString& name)
    {
        const QPointer<QDialog> walked = dialog;
        for (const QPointer<QAbstractButton>& button : InnerButtons(dialog))
        {
            if (!walked || !walked->isVisible())
                break;
            if (!button || !button->isVisible() || !button->isEnabled())
                continue;
            const QString previous = m_current;
            m_current = name + " > " + button->metaObject()->className() + " \"" +
                        button->text() + "\"";
            ++m_nInner;
            button->click();
            Run(100);
            m_current = previous;
        }
        m_pWalked = nullptr;
        if (walked && walked->isVisible())
            walked->reject();
    }

    // Widgets that offer a right-click menu: those whose policy asks for one, the main window
    // (its docks and toolbars), the first shown text field and spin box (their standard menus),
    // and the lists, whose rows have menus of their own (the light list's).
    void CollectRightClicks()
    {
        bool text = false, spin = false;
        for (QWidget* widget : m_window->findChildren<QWidget*>())
        {
            const Qt::ContextMenuPolicy policy = widget->contextMenuPolicy();
            const bool isText = qobject_cast<QLineEdit*>(widget) ||
                                qobject_cast<QTextEdit*>(widget) ||
                                qobject_cast<QPlainTextEdit*>(widget);
            const bool isSpin = qobject_cast<QAbstractSpinBox*>(widget) != nullptr;
            const bool shown = widget->isVisible();
            if (policy == Qt::CustomContextMenu || policy == Qt::ActionsContextMenu ||
                (isText && shown && !text) || (isSpin && shown && !spin) ||
                qobject_cast<CDynamicListBox*>(widget))
                m_commands.push_back({nullptr, nullptr, nullptr, widget, true});
            text = text || (isText && shown);
            spin = spin || (isSpin && shown);
        }
        m_commands.push_back({nullptr, nullptr, nullptr, m_window, true});
    }

    // Lets the event loop run for ms; false when the application was told to quit (every event
    // loop, a dialog's too, then returns at once until the application's loop is entered again).
    static bool Run(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, [&loop] { loop.exit(0); });
        return loop.exec() == 0;
    }

    // Sets off the commands from the next one on until one ends the program (the application
    // quits) or all were tried.
    void Walk()
    {
        for (; m_next < m_commands.size(); ++m_next)
        {
            const Command& command = m_commands[m_next];
            // A light command needs a light to work on.
            if (!m_controller->GetCurrentNode())
                m_controller->slotMenuCreateNewSuperLight();
            if (QWidget* widget = command.widget)
            {
                m_current = Describe(widget->window()) + " " +
                            (command.rightClick ? "right-click on " : "click on ") +
                            widget->metaObject()->className() + " " + widget->objectName();
                if (!widget->isVisible() || !widget->isEnabled())
                {
                    m_disabled << m_current;
                    continue;
                }
                const QPoint middle = widget->rect().center();
                if (command.rightClick && qobject_cast<CDynamicListBox*>(widget))
                {
                    // On its first row.
                    const QPoint row(widget->width() / 2, 4);
                    QMouseEvent press(QEvent::MouseButtonPress, row, widget->mapToGlobal(row),
                                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
                    QApplication::sendEvent(widget, &press);
                }
                else if (command.rightClick)
                {
                    QContextMenuEvent event(QContextMenuEvent::Mouse, middle,
                                            widget->mapToGlobal(middle));
                    QApplication::sendEvent(widget, &event);
                }
                else if (auto* combo = qobject_cast<QComboBox*>(widget))
                    combo->showPopup();
                else
                {
                    QMouseEvent press(QEvent::MouseButtonPress, middle,
                                      widget->mapToGlobal(middle), Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(widget, &press);
                }
                if (!Run(100) || !Run(0))
                {
                    m_ended << m_current;
                    ++m_next;
                    return;
                }
                continue;
            }
            if (QAbstractButton* button = command.button)
            {
                m_current = Describe(button->window()) + " " + button->metaObject()->className() +
                            " " + button->objectName() + " \"" + button->text() + "\"";
                if (!button->isVisible() || !button->isEnabled())
                {
                    m_disabled << m_current;
                    continue;
                }
                button->click();
                if (!Run(100) || !Run(0))
                {
                    m_ended << m_current;
                    ++m_next;
                    return;
                }
                continue;
            }
            if (!command.action)
                continue;
            QAction* action = command.action;
            m_current = action->text();
            if (command.menu)
                emit command.menu->aboutToShow();
            if (!action->isEnabled())
            {
                m_disabled << m_current;
                continue;
            }
            if (QMenu* menu = action->menu())
                menu->popup(m_window->mapToGlobal(QPoint(20, 20)));
            else
                action->trigger();
            // What the command opens once it returned (a box queued to the event loop) too.
            if (!Run(100) || !Run(0))
            {
                m_ended << m_current;
                ++m_next;
                return;
            }
        }
        QCoreApplication::exit(0);
    }

    struct Command
    {
        QPointer<QAction> action;
        QPointer<QMenu> menu;
        QPointer<QAbstractButton> button;
        // A widget pressed, or right-clicked.
        QPointer<QWidget> widget;
        bool rightClick = false;
    };

    QTemporaryDir m_data;
    QString m_strStartFolder;
    QStringList m_startEntries;
    CUrlLog m_urls;
    std::unique_ptr<CMainUI> m_controller;
    QMainWindow* m_window = nullptr;
    std::vector<Command> m_commands;
    size_t m_next = 0;
    QString m_current;
    std::vector<QPointer<QWidget>> m_tried;
    QStringList m_opened, m_disabled, m_ended;
    // The dialog whose inner buttons are being clicked.
    QPointer<QDialog> m_pWalked;
    int m_nInner = 0;
};

TEST_F(DialogTurnsTest, EveryDialogAndMenuRefusesTheHostsNewProjectAtOnce)
{
    m_controller->slotMenuCreateNewSuperLight();
    m_controller->slotMenuCreateNewSuperLight();
    for (QAction* action : m_window->menuBar()->actions())
        Collect(action, nullptr);
    for (QToolBar* bar : m_window->findChildren<QToolBar*>())
        for (QAction* action : bar->actions())
            Collect(action, nullptr);
    // The panels' buttons (a toolbar's are its commands).
    for (QAbstractButton* button : m_window->findChildren<QAbstractButton*>())
        if (!qobject_cast<QToolBar*>(button->parentWidget()))
            m_commands.push_back({nullptr, nullptr, button, nullptr, false});
    // The drop-downs of the panels.
    for (QWidget* combo : m_window->findChildren<QWidget*>())
        if (qobject_cast<QComboBox*>(combo) || qobject_cast<CZarimComboBox*>(combo))
            m_commands.push_back({nullptr, nullptr, nullptr, combo, false});
    CollectRightClicks();
    ASSERT_FALSE(m_commands.empty());

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [this] { Watch(); });
    watch.start(20);
    // A command that ends the program quits the event loop: the walk goes on in a new one.
    for (int loops = 0; m_next < m_commands.size() && loops < 10; ++loops)
    {
        QTimer::singleShot(0, [this] { Walk(); });
        QCoreApplication::exec();
    }
    watch.stop();
    EXPECT_EQ(m_next, m_commands.size());
    std::fprintf(stderr,
                 "%zu commands, %d buttons inside dialogs; opened:\n  %s\ndisabled:\n  %s\n"
                 "ended the program:\n  %s\n",
                 m_commands.size(), m_nInner, qUtf8Printable(m_opened.join("\n  ")),
                 qUtf8Printable(m_disabled.join("\n  ")), qUtf8Printable(m_ended.join("\n  ")));
    // Menus and dialogs were among them.
    const int menus = m_opened.filter(" -> QMenu ").size();
    EXPECT_GT(menus, 0);
    EXPECT_GT(m_opened.size(), menus);
    // Dialogs opened from inside dialogs and right-click menus too.
    EXPECT_GT(m_opened.filter(QRegularExpression(" > .* -> ")).size(), 0);
    EXPECT_GT(m_opened.filter("right-click on ").size(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // With no one waited for, the same request is carried out and the project changes.
    const std::string before = Saved();
    EXPECT_EQ(NewProject().code, uint32_t(ZARIM_OK));
    EXPECT_TRUE(Saved() != before);
}
} // namespace
