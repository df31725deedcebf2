#pragma once

#include <QProxyStyle>

// A layout-diagnostic style: outlines every drawn control in white.
class CZarimDiagnosticStyle : public QProxyStyle
{
    Q_OBJECT

public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
