#pragma once

#include <QWidget>

#include <cstdint>

// A widget filled with one opaque colour. Owners write m_nColour (0xAARRGGBB in the low 32
// bits; alpha is ignored) and call update().
class CZarimColourSquare : public QWidget
{
public:
    CZarimColourSquare();

    uint64_t m_nColour;

protected:
    void paintEvent(QPaintEvent* event) override;
};
