#pragma once

#include <QComboBox>

// A plain combo box with an optional fixed width that reports losing the keyboard focus. Item
// data lives in Qt::UserRole.
class CZarimComboBox2 : public QComboBox
{
    Q_OBJECT

public:
    CZarimComboBox2(QWidget* parent, int width);

signals:
    void focusOut(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
