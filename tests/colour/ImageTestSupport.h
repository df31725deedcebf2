#pragma once

#include "core/CCacheColour.h"
#include "scene/project/CHdrImageSource.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <memory>

// An image of the given size whose pixels the function gives.
inline std::unique_ptr<CHdrImageSource> MakeImage(int width, int height,
                                                  const std::function<CCacheColour(int, int)>& pixel)
{
    auto* pixels = new CCacheColour[static_cast<size_t>(width) * height];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
    }
    auto image = std::make_unique<CHdrImageSource>();
    image->UpdateData(pixels, width, height);
    return image;
}

// Mouse events at a widget position, sent straight to the widget (offscreen widgets never see
// the real cursor). The custom-drawn controls take the event position less (1, 3).
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? Qt::MouseButtons(Qt::NoButton) : buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

// The same with a button held during moves.
inline void SendDragMove(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, button,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}
