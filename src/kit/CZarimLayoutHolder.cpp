/*
 * Installs a gapless grid on a parentless widget and nests the layout in it.
 */
#include "kit/CZarimLayoutHolder.h"

#include "kit/CZarimGridLayout.h"

CZarimLayoutHolder::CZarimLayoutHolder(QLayout* layout)
    : QWidget(nullptr)
{
    auto* grid = new CZarimGridLayout(this);
    grid->addLayout(layout, 0, 0);
}
