#include "kit/CZarimMenu.h"

#include "kit/ZarimText.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

// QAction falls back to its text for a missing tooltip; that fallback is not shown.
QString StrippedText(QString text)
{
    text.remove(QStringLiteral("..."));
    text.remove(QLatin1Char('&'));
    return text;
}

bool HasOwnToolTip(const QAction& action)
{
    const QString tip = action.toolTip();
    return !tip.isEmpty() && tip != StrippedText(action.text()) &&
           tip != StrippedText(action.iconText());
}

} // namespace

CZarimMenu::CZarimMenu(const char* title, QWidget* parent)
    : QMenu(ZarimText(title), parent)
{
}

bool CZarimMenu::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QMenu::event(event);
    const QAction* action = activeAction();
    if (action && HasOwnToolTip(*action))
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), action->toolTip(), this);
    return true;
}
