#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

// Sprite images of flat colour cells, written to a private folder, so that a grab tells which
// look a control drew where.
class TestImages
{
public:
    // cells: rectangles of the image and their colours; the rest is black.
    std::string Write(const char* name, QSize size,
                      const std::vector<std::pair<QRect, QColor>>& cells)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        for (const auto& cell : cells) {
            for (int y = cell.first.top(); y <= cell.first.bottom(); ++y) {
                for (int x = cell.first.left(); x <= cell.first.right(); ++x)
                    image.setPixelColor(x, y, cell.second);
            }
        }
        const QString path = m_dir.filePath(name);
        image.save(path);
        return path.toStdString();
    }

private:
    QTemporaryDir m_dir;
};

// A mouse move without buttons: QTest moves the real cursor instead, which offscreen widgets
// never see.
inline void SendMouseMove(QWidget* widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
    int m_nPaints = 0;
};

// The colour a widget shows at a point.
inline QColor ColourAt(QWidget* widget, QPoint point)
{
    return widget->grab().toImage().pixelColor(point);
}

// Whether a shown tooltip goes away: Qt hides it 300 ms after it is told to, and one that is
// never told only after ten seconds.
inline bool ToolTipHides()
{
    return QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000);
}
