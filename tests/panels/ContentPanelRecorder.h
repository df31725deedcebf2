#pragma once

#include "NodeGuiHandlerFixture.h"

#include "colour/CColourGradientCtrl.h"
#include "kit/CFloatingPointEditBox.h"
#include "kit/CSingleToggleButtonStrip.h"
#include "kit/CSlider.h"
#include "kit/CSliderSet.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

// Stands in for the light properties panel: the slots the content panels connect to, each
// recording its call and sender.
class CContentPanelRecorder : public QWidget
{
    Q_OBJECT

public:
    std::vector<std::string> m_vecCalls;
    std::vector<const QObject*> m_vecSenders;

public slots:
    void slotHalfSelected() { Record("slotHalfSelected()"); }
    void slotOutsideSelected() { Record("slotOutsideSelected()"); }
    void slotLinearGradientUpdated(CColourGradientCtrl& ramp, bool addToUndo)
    {
        Record("slotLinearGradientUpdated(" + std::string(addToUndo ? "1" : "0") + ")");
        m_vecSenders.back() = &ramp;
    }
    void slotInterpolationSpaceChanged(int value)
    {
        Record("slotInterpolationSpaceChanged(" + std::to_string(value) + ")");
    }
    void slotInterpolationTypeChanged(int value)
    {
        Record("slotInterpolationTypeChanged(" + std::to_string(value) + ")");
    }
    void slotColourTypeChanged(int value)
    {
        Record("slotColourTypeChanged(" + std::to_string(value) + ")");
    }
    void slotEditFalloffClicked() { Record("slotEditFalloffClicked()"); }
    void slotSolarDiskVisibilitySelected() { Record("slotSolarDiskVisibilitySelected()"); }
    void slotAtmosphereVisibilitySelected() { Record("slotAtmosphereVisibilitySelected()"); }

private:
    void Record(const std::string& call)
    {
        m_vecCalls.push_back(call);
        m_vecSenders.push_back(sender());
    }
};

// A started content panel on a parent widget, handed the started node GUI handler of the base
// fixture and the recorder as its properties panel.
template <typename TContent>
class ContentPanelFixture : public NodeGuiHandlerFixture
{
protected:
    void SetUp() override
    {
        NodeGuiHandlerFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_pParent = std::make_unique<QWidget>();
        m_pContent = new TContent(m_pParent.get(), m_Core.m_Core, *m_pHandler);
        ASSERT_TRUE(m_pContent->Startup(&m_Recorder));
        m_pContent->SetActive(true);
        m_pContent->resize(420, m_pContent->sizeHint().height());
        m_pParent->resize(420, m_pContent->sizeHint().height());
        m_pParent->show();
        m_Fake.ClearLog();
        m_Fake.ResetUndo();
    }

    // Whether the widget would show while the panel shows.
    bool Shown(const QWidget* widget) const { return widget->isVisibleTo(m_pContent); }

    CContentPanelRecorder m_Recorder;
    std::unique_ptr<QWidget> m_pParent;
    TContent* m_pContent = nullptr;
};

// Types the value into a row's number field and confirms it.
inline void TypeInto(CSliderSet& set, unsigned row, double value)
{
    set.m_ppEditBoxes[row]->setValue(value);
    QTest::keyClick(set.m_ppEditBoxes[row], Qt::Key_Return);
}

// A double click on the row's label restores its default.
inline void DoubleClickLabel(CSliderSet& set, unsigned row)
{
    QTest::mouseDClick(set.m_ppLabels[row], Qt::LeftButton, Qt::NoModifier, QPoint(20, 7));
}

// Where the row's handle sits along its track, 0 at the start and 1 at the end.
inline double HandleFraction(const CSlider& row)
{
    return double(row.m_nScreenX) / double(row.m_nTrackEnd - row.m_nTrackStart);
}

inline void SendDoubleClick(QWidget* widget, const QPoint& point)
{
    QMouseEvent event(QEvent::MouseButtonDblClick, point, widget->mapToGlobal(point),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Clicks a picture button where its sprite strip takes the press.
inline void ClickPictureButton(QWidget* button)
{
    QTest::mouseClick(button->findChild<CSingleToggleButtonStrip*>(), Qt::LeftButton,
                      Qt::NoModifier, QPoint(11, 13));
}
