#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

class QMenu;
class QStringList;

// The kit-drawn drop-down box: a rounded dark field with the current text and an arrow; its
// items are the actions of a popup menu that opens under it. Items are matched by text, so of
// two items with the same text the first is the one chosen.
class CZarimComboBox : public QWidget
{
    Q_OBJECT

public:
    explicit CZarimComboBox(int width);
    CZarimComboBox(const char* tooltip, int width);

    void Initialise(int width, const char* tooltip);
    // Starts a new, empty item list; the first item added next becomes current.
    void CreateRootMenu();
    void addItem(const char* text, const QVariant& data);
    // An item whose text is not Latin-1 (a name read as UTF-8).
    void addItem(const QString& text, const QVariant& data);
    void addItem(const char* text);
    void addItem(const char* text, int data);
    void addItem(const char* text, const char* data);
    void addItems(const QStringList& texts);
    // Appends: the position is not used.
    void insertItem(int index, const char* text, int data);
    void removeItem(int index);
    int count() const;
    QVariant itemData(int index) const;
    int findData(int value);
    int findText(const char* text);
    int findText(const QString& text);
    // Makes the item current without a signal; out-of-range indices change nothing.
    void setCurrentIndex(int index);
    // A fixed width grows until every item's text fits its room; a width that fits is kept.
    void FitItems();

    // The room of the current text, drawn in the kit's control font: from the left padding to
    // the arrow's gap.
    QRect TextRect() const;

    // Text of the current item; empty while none is current.
    QString m_strCurrentText;
    QVariant m_varCurrentData;
    QMenu* m_pMenu;
    QPixmap m_pixArrow;
    int m_nCurrentIndex;
    int m_nWidth;

signals:
    void activated(int nIndex);
    void currentIndexChanged(const QString& text);
    void focusOut(const QString& text);

public slots:
    void slotMenuSelected();

protected:
    void mousePressEvent(QMouseEvent* event) override;

protected slots:
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeCurrent(int index);
    int ArrowLeft() const;
};
