#pragma once

#include <QPixmap>
#include <QWidget>

class ICurrentNodeColourChange;
class IDisplayValueScaler;

// A grey-value bar: a black-to-white ramp with a marker at the source's grey level and the level
// written as a number scaled for display. Pressing or dragging in it turns the pointer into an
// opaque grey for the colour source: live steps only with live updating on, and always one final
// change on release. Taller than wide it is vertical (white at the top), else horizontal (white
// at the right).
class CGrayScaleControl : public QWidget
{
    Q_OBJECT

public:
    // The source is not kept: RefreshFromSource sets it.
    CGrayScaleControl(QWidget* parent, const QRect& rect, ICurrentNodeColourChange& source,
                      IDisplayValueScaler& scaler, bool live);

    bool Startup();
    // Takes the source and shows its current grey (the last used peg's in gradient mode).
    void RefreshFromSource(ICurrentNodeColourChange& source);
    // Applies the pointer rule for an event position.
    void UpdateValueFromPos(const QPoint& point);

    bool IsVertical() const { return m_bVertical; }
    // The rectangle of the ramp, inclusive corners.
    QRect GetValueRect() const;
    unsigned long GetCurrentColour() const { return m_nCurrentColour; }
    // The number shown for the current grey.
    QString GetDisplayText() const;

    // The opaque grey of a fraction 0..1.
    static unsigned long GreyColour(float value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintMarker(QPainter& painter, float value) const;

    QPixmap m_pixBackBuffer;
    ICurrentNodeColourChange* m_pSource;
    IDisplayValueScaler* m_pScaler;
    int m_nLeft;
    int m_nTop;
    int m_nRight;
    int m_nBottom;
    bool m_bDragging;
    bool m_bVertical;
    unsigned long m_nCurrentColour;
    bool m_bLive;
};
