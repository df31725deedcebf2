#pragma once

#include <QColor>
#include <QWidget>

#include <memory>

class ICurrentNodeColourChange;
class IColourPicker;
class QPixmap;

// A small square showing one solid colour of a content panel inside a 2-pixel black frame. A
// left click opens the colour picker with this swatch as the opener and no source, so the
// picker works on the node GUI handler's colour source, which routes by the swatch.
class CStaticColourSwatch : public QWidget
{
    Q_OBJECT

public:
    CStaticColourSwatch(QWidget* parent, const QRect& rect, ICurrentNodeColourChange& source,
                        IColourPicker& picker);
    ~CStaticColourSwatch() override;

    // Creates the back buffer at the widget's size; false when it cannot.
    virtual bool Startup();
    // Opens the picker; the colour is not used.
    virtual void ShowPicker(QColor colour);
    // Stores the colour (0xAARRGGBB, shown opaque); with updatePicker an open picker re-reads
    // its source for this swatch.
    void RefreshFromSource(unsigned long colour, bool updatePicker);
    void SetActive(bool active);
    unsigned long GetColour() const { return m_ulColour; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ICurrentNodeColourChange& m_rSource;
    IColourPicker& m_rPicker;
    std::unique_ptr<QPixmap> m_pPixmap;
    unsigned long m_ulColour = 0;
};
