/*
 * Supplies recording fakes and mouse helpers for tests of the gradient and luminosity tools. The
 * fakes implement the interfaces a tool talks to: they answer reads from public fields that a test
 * sets, and append what the tool sends to vectors that the test inspects. Recorded colour and
 * falloff changes are not written back into the fields, so reads stay as the test left them unless
 * the tool edits a gradient through its access reference. The mouse helpers all go through one
 * function that builds an event and delivers it at once.
 */
#pragma once

#include "interfaces/IColourPicker.h"
#include "interfaces/ICurrentNodeColourChange.h"
#include "interfaces/ICurrentNodeCustomFalloffChange.h"
#include "interfaces/IDisplayValueScaler.h"
#include "interfaces/IGradientSyncHandler.h"
#include "interfaces/ILuminosityPicker.h"
#include "scene/shading/CGradient.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <string>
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
        // Only logged: m_nSolid stays as it was, so a test that wants the tool to see the new
        // colour must set it and refresh.
        m_vecChanges.push_back({colour, final});
    }
    void CurrentNodeGradientColourChange(const CGradient& gradient, bool final) override
    {
        // The gradient and its final flag go into two vectors that grow together, so entry i of
        // one belongs to entry i of the other.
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
    // Logs the request without changing m_bLog, so LogTransform() keeps giving the answer the test
    // chose.
    void LogTransformChanged(bool logTransform) override { m_vecLogChanges.push_back(logTransform); }

    CGradient m_Gradient;
    bool m_bLog = false;
    std::vector<Change> m_vecChanges;
    std::vector<bool> m_vecLogChanges;
};

// The colour and luminosity pickers: a log of the calls with their openers and sources.
class RecordingPickers final : public IColourPicker, public ILuminosityPicker
{
public:
    // One logged picker call. The pointers are borrowed and serve for identity checks; the hide
    // calls store null for both.
    struct Call
    {
        std::string m_strName;
        const QObject* m_pOpener;
        ICurrentNodeColourChange* m_pSource;
    };

    void ShowColourPicker(const QObject* opener, ICurrentNodeColourChange* source) override
    {
        m_vecCalls.push_back({"ShowColourPicker", opener, source});
        m_bColourShown = true;
    }
    void UpdateColourPicker(const QObject* opener, ICurrentNodeColourChange* source) override
    {
        // An update is logged but does not mark the picker as shown; only the show and hide calls
        // change that flag.
        m_vecCalls.push_back({"UpdateColourPicker", opener, source});
    }
    void HideColourPicker() override
    {
        m_vecCalls.push_back({"HideColourPicker", nullptr, nullptr});
        m_bColourShown = false;
    }
    bool IsColourPickerShown() const override { return m_bColourShown; }
    void ShowLuminosityPicker(const QObject* opener, ICurrentNodeColourChange* source) override
    {
        m_vecCalls.push_back({"ShowLuminosityPicker", opener, source});
        // Kept apart from the colour picker's flag, so showing or hiding one picker leaves the
        // other's state alone.
        m_bLuminosityShown = true;
    }
    void UpdateLuminosityPicker(const QObject* opener, ICurrentNodeColourChange* source) override
    {
        m_vecCalls.push_back({"UpdateLuminosityPicker", opener, source});
    }
    void HideLuminosityPicker() override
    {
        m_vecCalls.push_back({"HideLuminosityPicker", nullptr, nullptr});
        m_bLuminosityShown = false;
    }
    bool IsLuminosityPickerShown() const override { return m_bLuminosityShown; }

    // The names of the calls so far, in order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& call : m_vecCalls)
            names.push_back(call.m_strName);
        return names;
    }
    // The last call of that name; null when there is none.
    const Call* Last(const std::string& name) const
    {
        for (auto it = m_vecCalls.rbegin(); it != m_vecCalls.rend(); ++it) {
            if (it->m_strName == name)
                return &*it;
        }
        return nullptr;
    }

    std::vector<Call> m_vecCalls;
    bool m_bColourShown = false;
    bool m_bLuminosityShown = false;
};

// A sync handler that answers a set value and records what it hears.
class RecordingSyncHandler final : public IGradientSyncHandler
{
public:
    bool SetSyncAvailable(CColourGradientCtrl&, bool available) override
    {
        m_vecAvailable.push_back(available);
        // The answer is the same whether available is true or false; set m_bAnswer beforehand to
        // make the handler refuse.
        return m_bAnswer;
    }
    void PerformSync(CColourGradientCtrl&, float position) override
    {
        m_vecSyncs.push_back(position);
    }

    bool m_bAnswer = true;
    std::vector<bool> m_vecAvailable;
    std::vector<float> m_vecSyncs;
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
    // A control point of (50, 20) is sent as (51, 23), and the control's own subtraction brings it
    // back to (50, 20).
    return controlPoint + QPoint(1, 3);
}

inline void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& controlPoint,
                      Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint pos = EventPos(controlPoint);
    // Qt's button state describes the moment after the event, so a release reports no button held,
    // while a press or a move reports the given one.
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button);
    // A move is caused by no button, so its button is NoButton although the held buttons still
    // include the left one; drag code tells the two apart.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    // sendEvent runs the handler before it returns, so the event can live on the stack and a test
    // can check results on the next line.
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
    // Sends the double-click event alone, without the press and release that come before it in
    // real use; a test that needs them must send them itself.
    SendMouse(widget, QEvent::MouseButtonDblClick, p);
}

// An opaque grey of level g.
inline unsigned long Grey(unsigned g)
{
    // Multiplying by 0x010101 copies g into red, green and blue: Grey(200) is 0xFFC8C8C8. g must
    // not exceed 255, or it would carry into the next byte.
    return 0xFF000000ul + g * 0x010101ul;
}

// The pixel a widget shows at a point.
inline QColor Pixel(QWidget* widget, const QPoint& point)
{
    // Renders the whole widget afresh on each call, so it shows the current state. The point is in
    // plain widget coordinates, without the (1, 3) offset of the mouse helpers.
    return widget->grab().toImage().pixelColor(point);
}
