#pragma once

#include "interfaces/ICurrentNodeColourChange.h"
#include "interfaces/ICurrentNodeCustomFalloffChange.h"
#include "interfaces/IDisplayValueScaler.h"
#include "scene/shading/CGradient.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <vector>

// A colour source that records every change it is handed.
class RecordingColourSource final : public ICurrentNodeColourChange
{
public:
    struct Change
    {
        unsigned long m_nColour;
        bool m_bFinal;
    };

    int GetCurrentNodeColourMode() override { return m_nMode; }
    unsigned long GetCurrentNodeSolidColour() override { return m_nSolid; }
    const CGradient& GetCurrentNodeGradient() override { return m_Gradient; }
    unsigned long GetLastUsedGradientPegColour() override { return m_nLastPeg; }
    CGradient& AccessCurrentNodeGradient() override { return m_Gradient; }
    void CurrentNodeSolidColourChange(unsigned long colour, bool final) override
    {
        m_vecChanges.push_back({colour, final});
    }
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) override
    {
        m_vecGradients.push_back(gradient);
        m_vecGradientFinal.push_back(final);
    }

    int m_nMode = 0;
    unsigned long m_nSolid = 0;
    unsigned long m_nLastPeg = 0;
    CGradient m_Gradient;
    std::vector<Change> m_vecChanges;
    std::vector<CGradient> m_vecGradients;
    std::vector<bool> m_vecGradientFinal;
};

// A falloff source that records every falloff it is handed.
class RecordingFalloffSource final : public ICurrentNodeCustomFalloffChange
{
public:
    struct Change
    {
        CGradient m_Gradient;
        bool m_bLog;
        bool m_bUndo;
    };

    CGradient& AccessCurrentNodeFalloffGradient() override { return m_Gradient; }
    const CGradient& GetCurrentNodeFalloffGradient() override { return m_Gradient; }
    void CurrentNodeFalloffChanged(const CGradient& gradient, bool logTransform,
                                   bool addToUndo) override
    {
        m_vecChanges.push_back({gradient, logTransform, addToUndo});
    }
    bool LogTransform() override { return m_bLog; }
    void LogTransformChanged(bool logTransform) override { m_vecLogChanges.push_back(logTransform); }

    CGradient m_Gradient;
    bool m_bLog = false;
    std::vector<Change> m_vecChanges;
    std::vector<bool> m_vecLogChanges;
};

class FixedScaler final : public IDisplayValueScaler
{
public:
    explicit FixedScaler(float factor) : m_fFactor(factor) {}
    float GetDisplayValueScalar() override { return m_fFactor; }
    float m_fFactor;
};

// Mouse events at a point of a custom-drawn control, whose hit tests take the event position less
// (1, 3): these helpers take the point the control works with and add the offset back.
inline QPoint EventPos(const QPoint& controlPoint)
{
    return controlPoint + QPoint(1, 3);
}

inline void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& controlPoint,
                      Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint pos = EventPos(controlPoint);
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, const QPoint& p) { SendMouse(widget, QEvent::MouseButtonPress, p); }
inline void Move(QWidget* widget, const QPoint& p) { SendMouse(widget, QEvent::MouseMove, p); }
inline void Release(QWidget* widget, const QPoint& p)
{
    SendMouse(widget, QEvent::MouseButtonRelease, p);
}
inline void DoubleClick(QWidget* widget, const QPoint& p)
{
    SendMouse(widget, QEvent::MouseButtonDblClick, p);
}

// An opaque grey of level g.
inline unsigned long Grey(unsigned g)
{
    return 0xFF000000ul + g * 0x010101ul;
}

// The pixel a widget shows at a point.
inline QColor Pixel(QWidget* widget, const QPoint& point)
{
    return widget->grab().toImage().pixelColor(point);
}
