/*
 * Holds back the report of a user's edit until it is committed. Typing sets a changed flag; Return
 * or the end of editing leads to ReportChange, which clears the flag and emits one signal. Startup
 * makes these connections, so no edit is reported before it has run. Key presses go to the line
 * edit first and then, if the global data allows it, to the global key handling.
 */
#include "kit/CEditBox.h"

#include "kit/IGlobalData.h"
#include "kit/ZarimLook.h"
#include "kit/ZarimText.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

CEditBox::CEditBox(QWidget* parent, const QPoint& position, const char* toolTip)
    : QLineEdit(parent)
    , m_bChanged(false)
    , m_pszToolTip(toolTip)
{
    move(position);
    resize(70, 20);
}

CEditBox::CEditBox(const char* toolTip)
    : CEditBox(nullptr, QPoint(0, 0), toolTip)
{
}

bool CEditBox::Startup()
{
    QFont boxFont(ZarimLook::FontFamily);
    boxFont.setPixelSize(ZarimLook::ControlFontPixelSize);
    setFont(boxFont);
    const bool connected =
        connect(this, &QLineEdit::textEdited, this, &CEditBox::slotTextEdited) &&
        connect(this, &QLineEdit::returnPressed, this, &CEditBox::slotReturnPressed) &&
        connect(this, &QLineEdit::editingFinished, this, &CEditBox::slotEditingFinished);
    if (!connected)
        return false;
    setAttribute(Qt::WA_MacShowFocusRect, false);
    return true;
}

void CEditBox::SetDisplayString(const QString& text)
{
    // setText does not raise textEdited, so the flag stays clear and text set by the program is
    // never reported as an edit.
    m_bChanged = false;
    setText(text);
}

void CEditBox::SetActive(bool active)
{
    setVisible(active);
}

void CEditBox::ReportChange()
{
    if (!m_bChanged)
        return;
    // Cleared before the signal goes out: Return raises both returnPressed and editingFinished,
    // and the second then finds nothing to report.
    m_bChanged = false;
    emit itemEditBoxUpdated();
}

void CEditBox::slotEditingFinished()
{
    ReportChange();
}

void CEditBox::slotReturnPressed()
{
    ReportChange();
}

void CEditBox::slotTextEdited(const QString&)
{
    m_bChanged = true;
}

bool CEditBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_pszToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ZarimText(m_pszToolTip));
        return true;
    }
    return QLineEdit::event(event);
}

void CEditBox::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
    if (!gpGlobalData)
        return;
    const unsigned modifiers = static_cast<unsigned>(event->modifiers());
    const unsigned key = static_cast<unsigned>(event->key());
    if (gpGlobalData->CanEditBoxProcessGlobalKeyEvent(modifiers, key))
        gpGlobalData->GlobalKeyEvent(modifiers, key);
}
