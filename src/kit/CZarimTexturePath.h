#pragma once

#include "kit/CZarimFileDropTarget.h"

#include <QLineEdit>

// A line for an image path that takes a file dropped onto it. A drop only reports the path;
// the owner decides whether to show it.
class CZarimTexturePath : public QLineEdit, public CZarimFileDropTarget
{
    Q_OBJECT

public:
    CZarimTexturePath(bool readOnly, QWidget* parent);
    // The tooltip is copied.
    CZarimTexturePath(bool readOnly, const char* toolTip, QWidget* parent);

signals:
    void itemTexturePathChanged(QString rqstrFilename);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
