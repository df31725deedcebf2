#pragma once

#include "SoakAction.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class CMainUI;
class CSoakDialogs;
class CSuperLightProperties;

// The artist's half of the session: actions on the studio's real widgets, each chosen with the
// random choices it needs written into its text.
class CSoakArtist
{
public:
    CSoakArtist(CMainUI& controller, CSoakDialogs& dialogs, const QString& folder);

    SSoakAction Next(SoakRandom& random);

    // The lights Duplicate has made.
    int Duplicated() const { return m_nDuplicated; }

private:
    SSoakAction Create(SoakRandom& random);
    SSoakAction EditCommand(SoakRandom& random);
    // Duplicate, answering the name it asks for.
    SSoakAction Duplicate(SoakRandom& random);
    SSoakAction SelectOnCanvas(SoakRandom& random);
    SSoakAction DragOnCanvas(SoakRandom& random);
    SSoakAction ZoomOrPan(SoakRandom& random);
    SSoakAction SliderDrag(SoakRandom& random);
    SSoakAction TypeValue(SoakRandom& random);
    SSoakAction ChooseItem(SoakRandom& random);
    SSoakAction Tick(SoakRandom& random);
    SSoakAction Rename(SoakRandom& random);
    SSoakAction Ramp(SoakRandom& random);
    SSoakAction PickColour(SoakRandom& random);
    SSoakAction History(SoakRandom& random);
    SSoakAction Resize(SoakRandom& random);
    SSoakAction ProxyResolution(SoakRandom& random);
    SSoakAction ProductionRender(SoakRandom& random);

    // The Light Properties panel while it shows a light, else null.
    CSuperLightProperties* Panel() const;
    // The panel's shown and enabled widgets of a class.
    template <class T> std::vector<T*> Shown() const;
    // Nothing to do: an action that only says so.
    static SSoakAction Idle(const std::string& why);
    size_t LightCount() const;

    CMainUI& m_rController;
    CSoakDialogs& m_rDialogs;
    QString m_strFolder;
    int m_nDuplicated = 0;
};

// Sends a mouse event to a widget as the pointer would (the left button unless told).
void SoakMouse(QWidget& widget, int type, const QPoint& at,
               Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
