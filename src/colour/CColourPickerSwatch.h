#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

class ICurrentNodeColourChange;
class IColourPicker;

// Paints the current colour of a colour source (the selected peg's colour in gradient mode) and
// opens the colour picker on that source when clicked. The picker is told the dialog instigator
// when one is set, otherwise this swatch, as the widget that opened it.
class CColourPickerSwatch : public QWidget
{
    Q_OBJECT

public:
    CColourPickerSwatch(QWidget* parent, const QRect& rect, ICurrentNodeColourChange& source,
                        IColourPicker& picker);

    // Creates the back buffer; false when it cannot.
    virtual bool Startup();
    // Opens the picker on the source; the colour is not used.
    virtual void ShowPicker(QColor colour);
    // Repaints; with alsoPicker an open picker re-reads the source its owner routes to.
    void RefreshFromSource(bool alsoPicker);
    void SetCurrentDlgInstigator(const QObject* instigator) { m_pDlgInstigator = instigator; }
    void SetActive(bool active);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned long CurrentColour() const;
    const QObject* Instigator() const;

    ICurrentNodeColourChange& m_rSource;
    IColourPicker& m_rPicker;
    QPixmap m_pixmap;
    const QObject* m_pDlgInstigator = nullptr;
};
