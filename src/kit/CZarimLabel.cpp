#include "kit/CZarimLabel.h"

#include "kit/ZarimText.h"

CZarimLabel::CZarimLabel(QWidget* parent)
    : QLabel(parent)
{
}

CZarimLabel::CZarimLabel(const char* text, QWidget* parent)
    : QLabel(parent)
    , m_strText(ZarimText(text))
    , m_colText(255, 255, 255)
{
    setText(m_strText, m_colText);
}

void CZarimLabel::setText(const QString& text, const QColor& colour)
{
    m_colText = colour;
    // Label text may name files or lights: it is escaped so that it never turns into markup.
    QLabel::setText("<span style=\"color:" + colour.name() + "\">" + text.toHtmlEscaped() +
                    "</span>");
}
