/*
 * Shows and hides a matcher dialog on behalf of its derived classes and keeps its position between
 * showings. Escape and the title bar both end in slotDialogClosed(), which derived classes supply,
 * while the position is saved in ShowDlg(false). With no saved position the dialog goes beside its
 * parent, inside that screen's available area.
 */
#include "colour/CColourMatcherBaseDlg.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <utility>

CColourMatcherBaseDlg::CColourMatcherBaseDlg(std::string windowName, Qt::WindowFlags flags,
                                             QWidget* parent, IZarimSettings& settings)
    : CZarimDlg(parent, flags, std::move(windowName), settings)
{
}

// The base reject() is not called, so hiding is left to whatever answers slotDialogClosed().
void CColourMatcherBaseDlg::reject()
{
    slotDialogClosed();
}

void CColourMatcherBaseDlg::closeEvent(QCloseEvent* event)
{
    CZarimDlg::closeEvent(event);
    slotDialogClosed();
}

Qt::WindowFlags CColourMatcherBaseDlg::MatcherWindowFlags()
{
    return Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

void CColourMatcherBaseDlg::ShowDlg(bool show)
{
    if (show) {
        if (!isVisible()) {
            QPoint position;
            if (ReadSettings(position))
                move(position);
            else
                PlaceBesideParent();
            this->show();
        }
        raise();
        return;
    }
    if (isVisible()) {
        WriteSettings(pos());
        hide();
    }
}

void CColourMatcherBaseDlg::PlaceBesideParent()
{
    const QWidget* parent = parentWidget();
    if (!parent || !parent->isVisible())
        return;
    const QRect owner = parent->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(owner.center());
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize size = frameGeometry().size();
    // QRect::right() is left + width - 1, hence the + 1: an owner at x 100 and 400 wide puts the
    // dialog at 508.
    QPoint position(owner.right() + 1 + scGap, owner.top());
    if (position.x() + size.width() > available.right() + 1)
        position.setX(owner.left() - scGap - size.width());
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires, when the dialog is wider than the screen.
    position.setX(std::clamp(position.x(), available.left(),
                             std::max(available.left(), available.right() + 1 - size.width())));
    position.setY(std::clamp(position.y(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - size.height())));
    move(position);
}
