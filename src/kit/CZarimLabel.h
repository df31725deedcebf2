#pragma once

#include <QColor>
#include <QLabel>

// A label whose text is shown in a chosen colour.
class CZarimLabel : public QLabel
{
    Q_OBJECT

public:
    explicit CZarimLabel(QWidget* parent);
    // White text.
    CZarimLabel(const char* text, QWidget* parent);

    // Shows the text, as it is (markup characters included), in the colour, which it keeps.
    void setText(const QString& text, const QColor& colour);

    // The text given at construction; setText does not change it.
    QString m_strText;
    QColor m_colText;
};
