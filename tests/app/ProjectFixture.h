#pragma once

#include "CleanSettings.h"
#include "app/CMainUI.h"
#include "kit/CErrorDialog.h"
#include "scene/lightnode/CLightNodeBase.h"
#include "scene/project/RUZOrAvaruziVazoridu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// Answers the controller's dialogs as they come up, in order: a message box with one of its
// buttons, a file dialog with a file name (an empty name cancels it). Every message shown is
// kept; a dialog that comes up with no answer left is cancelled and counted as unexpected. One
// script at a time.
class CDialogScript
{
public:
    CDialogScript()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(5);
    }

    void Button(const char* buttonClass) { m_answers.push_back({true, buttonClass, QString()}); }
    void File(const QString& path) { m_answers.push_back({false, "", path}); }

    // Lets the event loop show the boxes queued so far (a project load shows its errors once it
    // is done), each answered as above.
    static void ShowQueuedBoxes()
    {
        QElapsedTimer clock;
        clock.start();
        while (CErrorDialog::QueuedBoxCount() != 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::vector<std::string> m_vecMessages;
    std::vector<QString> m_vecCaptions;
    int m_nUnexpected = 0;

private:
    struct Answer
    {
        bool box;
        std::string button;
        QString file;
    };

    void Poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
        {
            auto* box = qobject_cast<CErrorDialog*>(widget);
            if (box && box->isVisible())
            {
                m_vecMessages.push_back(box->m_strMessage);
                AnswerBox(box);
                return;
            }
        }
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!files || !files->isVisible())
            return;
        m_vecCaptions.push_back(files->windowTitle());
        if (m_answers.empty() || m_answers.front().box)
        {
            ++m_nUnexpected;
            files->reject();
            return;
        }
        const QString name = m_answers.front().file;
        m_answers.pop_front();
        if (name.isEmpty())
            files->reject();
        else
        {
            files->selectFile(name);
            static_cast<QDialog*>(files)->accept();
        }
    }

    void AnswerBox(CErrorDialog* box)
    {
        std::string button = "CButtonsOK";
        if (!m_answers.empty() && m_answers.front().box)
        {
            button = m_answers.front().button;
            m_answers.pop_front();
        }
        else if (box->m_eType != CErrorDialog::ET_ERROR)
        {
            ++m_nUnexpected;
            box->slotCancelButtonPressed();
            return;
        }
        for (QWidget* child : box->findChildren<QWidget*>())
            if (button == child->metaObject()->className())
            {
                QTest::mouseClick(child, Qt::LeftButton);
                return;
            }
        ++m_nUnexpected;
        box->slotCancelButtonPressed();
    }

    QTimer m_timer;
    std::deque<Answer> m_answers;
};

// A started standalone controller over an empty settings store, with private data folders.
class ProjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        ASSERT_TRUE(m_data.isValid());
        ASSERT_TRUE(m_files.isValid());
        UseCleanSettings(m_data.path());
    }

    void TearDown() override
    {
        m_controller.reset();
        QSettings("Tessmoor", "LumerinV5").clear();
    }

    CMainUI& Controller()
    {
        if (!m_controller)
        {
            m_controller = std::make_unique<CMainUI>();
            EXPECT_TRUE(m_controller->Startup(eSUM_Standalone));
        }
        return *m_controller;
    }

    RUZOrAvaruziVazoridu& Project() { return Controller().GetCore().GetProjectSettings(); }

    // The narrow names of the project's nodes in list order.
    std::vector<std::string> NodeNames()
    {
        std::vector<std::string> names;
        for (const CLightNodeBase* node : Project().GetLightNodes())
        {
            std::string name;
            for (const wchar_t* c = node->GetName(); *c; ++c)
                name += static_cast<char>(*c);
            names.push_back(name);
        }
        return names;
    }

    std::string FilePath(const char* name) const
    {
        return QFile::encodeName(m_files.filePath(name)).toStdString();
    }

    QTemporaryDir m_data;
    QTemporaryDir m_files;
    std::unique_ptr<CMainUI> m_controller;
};
