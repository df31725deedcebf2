#include "kit/CZarimMenu.h"

#include "kit/ZarimText.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

// QAction falls back to its text for a missing tooltip; that fallback is not shown. The text is
// stripped as QAction strips it: "..." removed, each mnemonic '&' dropped ("&&" keeps one '&'),
// then trimmed.
QString StrippedText(QString text)
{
    text.remove(QStringLiteral("..."));
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&'))
            text.remove(i, 1);
    }
    return text.trimmed();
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
    const QAction* action = activeAction();
    const bool ownTip = action && HasOwnToolTip(*action);
    if (event->type() == QEvent::ToolTip) {
        if (ownTip)
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), action->toolTip(),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    const bool handled = QMenu::event(event);
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) {
        action = event->type() == QEvent::Leave ? nullptr : activeAction();
        if (!(action && HasOwnToolTip(*action)) && QToolTip::isVisible())
            QToolTip::hideText();
    }
    return handled;
}
