/*
 * Replaces QLineEdit's own drag handling, which ignores drags when read-only, so that a read-only
 * box takes files too.
 */
#include "kit/CZarimTexturePath.h"

#include "kit/ZarimText.h"

#include <QDragEnterEvent>
#include <QDropEvent>

CZarimTexturePath::CZarimTexturePath(bool readOnly, QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(readOnly);
    setAcceptDrops(true);
}

CZarimTexturePath::CZarimTexturePath(bool readOnly, const char* toolTip, QWidget* parent)
    : CZarimTexturePath(readOnly, parent)
{
    setToolTip(ZarimText(toolTip));
}

void CZarimTexturePath::dragEnterEvent(QDragEnterEvent* event)
{
    if (IsValidDragData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Does not set the text itself: the path goes out by signal, and the receiver decides what the box
// shows. An unusable drop emits nothing.
void CZarimTexturePath::dropEvent(QDropEvent* event)
{
    QString path;
    if (!GetDraggedPresetDetails(event->mimeData(), path)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit itemTexturePathChanged(path);
}
