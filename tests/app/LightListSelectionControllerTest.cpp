// The light selection dialog as the controller runs it for a light-paint click over several
// lights.
#include "NodeControllerFixture.h"

#include "panels/CLightListSelectionBox.h"
#include "panels/CLightListSelectionDlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace
{
constexpr float g_fPi = 3.1415927f;

// Three lights over the canvas centre, the standard dialogs: the first is off, the other two
// overlap.
class LightListSelectionControllerTest : public NodeControllerTest
{
protected:
    void SetUp() override
    {
        NodeControllerTest::SetUp();
        m_controller->SetNodeDialogs(nullptr);
        CreateLights(3);
        for (CLightNodeBase* node : Nodes()) {
            node->UpdatePosition(g_fPi, g_fPi / 2);
            node->UpdateDimensions(0.4f, 0.4f);
        }
        Nodes()[0]->SetToLightOn(false);
        m_controller->slotMenuEditDeselect();
    }

    // Once the dialog shows, checks what it offers and answers it; polls, so that the modal
    // run has begun. The answer is given through a guard: the run may delete widgets.
    void AnswerDialog(std::function<void(CLightListSelectionDlg&)> answer)
    {
        m_answered = false;
        auto* timer = new QTimer(m_controller.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, answer] {
            QPointer<CLightListSelectionDlg> dialog;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<CLightListSelectionDlg*>(widget))
                    if (found->isVisible())
                        dialog = found;
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            m_title = dialog->windowTitle();
            m_offered = dialog->GetListBox()->GetNodesFromTop();
            m_answered = true;
            answer(*dialog);
        });
        timer->start();
    }

    static void DoubleClickRow(CLightListSelectionDlg& dialog, int row)
    {
        CLightListSelectionBox* list = dialog.GetListBox();
        const QPoint pos(60, 3 + 12 + 25 * row);
        QMouseEvent event(QEvent::MouseButtonDblClick, pos, list->mapToGlobal(pos),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &event);
    }

    bool m_answered = false;
    QString m_title;
    std::vector<CLightNodeBase*> m_offered;
};

} // namespace

TEST_F(LightListSelectionControllerTest, TheChosenLightBecomesCurrentAndCancelTakesTheTopmost)
{
    const std::vector<CLightNodeBase*> nodes = Nodes();
    AnswerDialog([](CLightListSelectionDlg& dialog) { DoubleClickRow(dialog, 1); });
    EXPECT_TRUE(m_controller->SelectCanvasLightUsingLightPaint(g_fPi, g_fPi / 2));
    ASSERT_TRUE(m_answered);
    EXPECT_EQ(m_title, QStringLiteral("Light Selection"));
    EXPECT_EQ(m_offered, (std::vector<CLightNodeBase*>{nodes[2], nodes[1]}));
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[1]);
    EXPECT_EQ(m_list->GetCurrentItemNode(), nodes[1]);
    EXPECT_EQ(PreviewNode(), nodes[1]);

    // The same dialog again, refilled; closing it takes the topmost light.
    m_controller->slotMenuEditDeselect();
    AnswerDialog([](CLightListSelectionDlg& dialog) { dialog.close(); });
    EXPECT_TRUE(m_controller->SelectCanvasLightUsingLightPaint(g_fPi, g_fPi / 2));
    ASSERT_TRUE(m_answered);
    EXPECT_EQ(m_offered, (std::vector<CLightNodeBase*>{nodes[2], nodes[1]}));
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[2]);
    EXPECT_EQ(m_list->GetCurrentItemNode(), nodes[2]);
    int dialogs = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        dialogs += qobject_cast<CLightListSelectionDlg*>(widget) != nullptr ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
}

TEST_F(LightListSelectionControllerTest, AChosenLightRemovedWhileTheDialogRunsFallsBack)
{
    const std::vector<CLightNodeBase*> nodes = Nodes();
    // While the dialog runs, the chosen light is deleted (as a host request could).
    AnswerDialog([this, nodes](CLightListSelectionDlg& dialog) {
        DoubleClickRow(dialog, 1);
        m_controller->DeleteNode(nodes[1]);
    });
    EXPECT_TRUE(m_controller->SelectCanvasLightUsingLightPaint(g_fPi, g_fPi / 2));
    ASSERT_TRUE(m_answered);
    EXPECT_EQ(m_controller->GetCurrentNode(), nodes[2]);
    ExpectListMirrorsProject();
}
