#pragma once

#include <Imath/ImathVec.h>

#include <QPixmap>
#include <QWidget>

// Three lines "h: ", "s: " and "v: " with the components of an HSV colour, 3 decimals each.
class CHsvTextCtrl : public QWidget
{
    Q_OBJECT

public:
    CHsvTextCtrl(QWidget* parent, const QRect& rect);

    bool Startup(const Imath::V3f& hsv);
    void UpdateColour(const Imath::V3f& hsv);

    const Imath::V3f& GetColour() const { return m_vHsv; }
    // The line of a component (0 hue, 1 saturation, 2 value) as painted.
    QString LineText(int component) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_pixBackBuffer;
    Imath::V3f m_vHsv;
};
