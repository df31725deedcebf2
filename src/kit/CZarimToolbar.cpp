#include "kit/CZarimToolbar.h"

#include "kit/ZarimInstanceList.h"
#include "kit/ZarimText.h"

#include <QStyle>
#include <QToolButton>

std::vector<CZarimToolbar*> CZarimToolbar::m_vecToolbarCache;

CZarimToolbar::CZarimToolbar(const char* name, int iconSize)
    : QToolBar(ZarimText(name), nullptr)
{
    setObjectName(ZarimText(name));
    setIconSize(QSize(iconSize, iconSize));
    m_vecToolbarCache.push_back(this);
    // The style sheet draws the extension button's arrow by the toolbar's orientation, which it
    // reads only when it polishes the button.
    connect(this, &QToolBar::orientationChanged, this, [this] {
        for (QToolButton* button : findChildren<QToolButton*>(
                 QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly)) {
            button->style()->unpolish(button);
            button->style()->polish(button);
            button->update();
        }
    });
}

CZarimToolbar::~CZarimToolbar()
{
    ZarimInstanceList::Remove(m_vecToolbarCache, this);
}

void CZarimToolbar::EnableAll(bool enabled)
{
    ZarimInstanceList::EnableAll(m_vecToolbarCache, enabled);
}
