#pragma once

#include <QWidget>

#include <cstdint>

// An empty widget that takes the spare room of a grid: always horizontally, vertically on request.
class CZarimGridLayoutSpacer : public QWidget
{
public:
    CZarimGridLayoutSpacer(QWidget* parent, unsigned size, bool expandVertically);

    // The size given at construction; it takes no part in layout.
    uint32_t m_nSize;
};
