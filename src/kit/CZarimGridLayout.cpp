/*
 * Replaces the style's default margins and spacing with zero; the second constructor delegates to
 * the first before it places the child.
 */
#include "kit/CZarimGridLayout.h"

CZarimGridLayout::CZarimGridLayout(QWidget* parent)
    : QGridLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

CZarimGridLayout::CZarimGridLayout(QWidget* parent, QWidget* child)
    : CZarimGridLayout(parent)
{
    addWidget(child, 0, 0);
}

CZarimGridLayout::~CZarimGridLayout() = default;
