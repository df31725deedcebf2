/*
 * Stretches through the size policy alone: Expanding where room is wanted, Fixed for the height
 * otherwise.
 */
#include "kit/CZarimGridLayoutSpacer.h"

CZarimGridLayoutSpacer::CZarimGridLayoutSpacer(QWidget* parent, unsigned size,
                                               bool expandVertically)
    : QWidget(parent)
    , m_nSize(size)
{
    setSizePolicy(QSizePolicy::Expanding,
                  expandVertically ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}
