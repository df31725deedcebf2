/*
 * Fixes both dimensions of an empty widget; a width of 0 and a height of 8 give 23 by 8 pixels.
 */
#include "kit/CZarimGridLayoutPadding.h"

namespace {

const int g_nDefaultPadding = 23;

} // namespace

CZarimGridLayoutPadding::CZarimGridLayoutPadding(QWidget* parent, unsigned width, unsigned height)
    : QWidget(parent)
{
    setFixedWidth(width ? static_cast<int>(width) : g_nDefaultPadding);
    setFixedHeight(height ? static_cast<int>(height) : g_nDefaultPadding);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
